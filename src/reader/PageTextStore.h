#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QPdfDocument;

namespace enarvi {

// The text of every page of one open book, read once: a background thread reads the pages from the
// moment the book opens, and anyone (the search worker included) may ask for a page before its turn.
// Each text is also kept upper-cased by the member's locale, ready for the case-blind page test.
// Thread-safe; the engine itself serialises the reading.
class PageTextStore final
{
public:
    struct PageText
    {
        QString text;
        QString upper;
    };

    // `yieldTo` tells the reading ahead to wait: the engine is wanted for a page the member waits for.
    PageTextStore(QPdfDocument *document, int pageCount, std::function<bool()> yieldTo = {});
    ~PageTextStore();
    PageTextStore(const PageTextStore &) = delete;
    PageTextStore &operator=(const PageTextStore &) = delete;

    [[nodiscard]] int pageCount() const { return m_pageCount; }
    // The page's text, read now if it has not been read yet; nothing once the book was closed.
    std::optional<PageText> page(int index);
    // Pages read so far (benchmarks and tests).
    [[nodiscard]] int pagesRead() const { return m_read.load(); }

    // The member is turning pages: reading ahead waits until they have stayed on one for a moment.
    void holdOff(std::chrono::milliseconds pause);

    // Has a helper process do the reading ahead, from the last page backwards: the engine serialises all
    // reading within one process, so this process keeps it for the pages the member waits for and for
    // searches, which read forwards here meanwhile. It starts with the first page asked for, so it waits,
    // as the reading ahead does, while the member turns pages; what it leaves unread (it failed, or
    // talked nonsense) is read here after it. `book` is the document's bytes, handed over through a pipe.
    // Without the helper program, every page is read here.
    void shareWithHelper(const QByteArray &book, const QString &program = helperProgram());
    // The helper next to this program, or the one in the build tree; empty when neither exists.
    static QString helperProgram();
    // Pages the helper has handed over so far (benchmarks and tests).
    [[nodiscard]] int pagesFromHelper() const { return m_fromHelper.load(); }

    // The book is being closed: stops the reading and waits for a page being read. Texts already read stay.
    void detach();

private:
    void readAhead();
    void startHelper();
    void readFromHelper(QByteArray book, QString program);
    // Keeps a page's text unless it is there already; true when it was new.
    bool keep(int index, QString text);
    [[nodiscard]] bool complete() const;

    const int m_pageCount;
    QPdfDocument *m_document;
    std::mutex m_engine;
    std::mutex m_texts;
    std::vector<std::optional<PageText>> m_pages;
    std::atomic<int> m_read = 0;
    std::atomic<int> m_fromHelper = 0;
    std::atomic<bool> m_stopping = false;
    // Lets a close end the pause between two looks at once, instead of after it.
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseEnded;
    std::function<bool()> m_yieldTo;
    std::atomic<std::chrono::steady_clock::rep> m_resumeAt = 0;
    // The helper's book and program until it starts, and its thread after.
    std::mutex m_helperMutex;
    QByteArray m_helperBook;
    QString m_helperProgram;
    std::thread m_helperThread;
    std::atomic<bool> m_helperReading = false;
    // Last: the reading ahead starts in the constructor and uses every member above.
    std::thread m_thread;
};

} // namespace enarvi
