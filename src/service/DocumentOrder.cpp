/*
 * Serialises sends per document key and drops any version older than one already started.
 */
#include "DocumentOrder.h"

namespace enarvi {

bool DocumentOrder::sendInOrder(const QString &key, qint64 version, const std::function<void()> &send)
{
    std::shared_ptr<Book> book;
    {
        std::lock_guard lock(m_mutex);
        auto &slot = m_books[key];
        if (!slot) {
            slot = std::make_shared<Book>();
        }
        book = slot;
    }
    std::lock_guard sending(book->sending);
    // An equal version is sent again; after version 5, version 3 returns false.
    if (version < book->newestStarted) {
        return false;
    }
    book->newestStarted = version;
    send();
    return true;
}

} // namespace enarvi
