#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace enarvi {

// Keeps the sends of one book's annotation document in the order the documents were made, across the
// reader's saves and the outbox: a send holds its book while it is on the wire, and a document older than
// one already sent (or being sent) is not sent at all. Safe from any thread.
class DocumentOrder final
{
public:
    // Runs `send` unless a document of `key` newer than `version` has been sent or is being sent; false
    // when it was superseded and nothing went out.
    bool sendInOrder(const QString &key, qint64 version, const std::function<void()> &send);

private:
    struct Book
    {
        std::mutex sending;
        qint64 newestStarted = 0;
    };

    std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Book>> m_books;
};

// The key of one member's document of one book: the member's outbox and the book.
inline QString documentKey(const QString &outboxPath, const QString &contentId)
{
    return outboxPath + QLatin1Char('\n') + contentId;
}

} // namespace enarvi
