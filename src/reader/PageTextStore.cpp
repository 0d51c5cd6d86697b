/*
 * Keeps the text of each page of one book, filled from three sources: the reading-ahead thread,
 * callers of page(), and a thread that pipes the book to a helper process and reads its frames
 * back. Every text lands through keep(), where the first text for a page wins and is counted
 * towards complete(). m_engine serialises this process's own engine reads, and m_texts guards the
 * slots. detach() stops the reading ahead first, then the helper thread, and only then drops the
 * document under the engine lock.
 */
#include "PageTextStore.h"

#include "PageTextFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>

#include <utility>

namespace enarvi {

PageTextStore::PageTextStore(QPdfDocument *document, int pageCount, std::function<bool()> yieldTo)
    : m_pageCount(pageCount)
    , m_document(document)
    , m_pages(size_t(std::max(0, pageCount)))
    , m_yieldTo(std::move(yieldTo))
    , m_thread([this] { readAhead(); })
{
}

PageTextStore::~PageTextStore()
{
    // A second call after an explicit detach() joins nothing: both threads are no longer joinable.
    detach();
}

void PageTextStore::detach()
{
    {
        std::lock_guard pause(m_pauseMutex);
        // Set under m_pauseMutex so the pause in readAhead() cannot check its predicate, miss
        // this, and sleep through the notify.
        m_stopping = true;
    }
    m_pauseEnded.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::thread helper;
    {
        std::lock_guard started(m_helperMutex);
        // Taken under m_helperMutex, and the book cleared, so a startHelper() racing with this
        // finds nothing left to start.
        helper = std::move(m_helperThread);
        m_helperBook.clear();
    }
    if (helper.joinable()) {
        helper.join();
    }
    // Waits for a page() read under way on another thread, such as a search, before the document
    // is dropped.
    std::lock_guard engine(m_engine);
    m_document = nullptr;
}

std::optional<PageTextStore::PageText> PageTextStore::page(int index)
{
    if (index < 0 || index >= m_pageCount) {
        return std::nullopt;
    }
    {
        std::lock_guard texts(m_texts);
        // Already read: returned without queueing for the engine behind another read.
        if (m_pages[size_t(index)]) {
            return m_pages[size_t(index)];
        }
    }
    std::lock_guard engine(m_engine);
    {
        // Read meanwhile by the other reader?
        std::lock_guard texts(m_texts);
        if (m_pages[size_t(index)]) {
            return m_pages[size_t(index)];
        }
    }
    if (!m_document) {
        return std::nullopt;
    }
    // Starts the helper on the first page asked for, if a book was shared and no helper has
    // started yet.
    startHelper();
    keep(index, m_document->getAllText(index).text());
    std::lock_guard texts(m_texts);
    return m_pages[size_t(index)];
}

bool PageTextStore::keep(int index, QString text)
{
    PageText read;
    // Upper-cased before m_texts is taken, so the lock is held only for the slot check.
    read.upper = QLocale::system().toUpper(text);
    read.text = std::move(text);
    std::lock_guard texts(m_texts);
    std::optional<PageText> &slot = m_pages[size_t(index)];
    if (slot) {
        return false;
    }
    slot = std::move(read);
    // Counts new pages only: a duplicate from the helper and this process adds nothing, so
    // complete() means every slot is filled.
    ++m_read;
    return true;
}

bool PageTextStore::complete() const
{
    return m_read.load() >= m_pageCount;
}

void PageTextStore::holdOff(std::chrono::milliseconds pause)
{
    // Stored as raw steady_clock ticks so it fits in an atomic; each call replaces the previous
    // deadline.
    m_resumeAt = (std::chrono::steady_clock::now() + pause).time_since_epoch().count();
}

void PageTextStore::readAhead()
{
    using namespace std::chrono_literals;
    const auto memberFirst = [this] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return now < m_resumeAt.load() || (m_yieldTo && m_yieldTo());
    };
    int index = 0;
    while (index < m_pageCount && !m_stopping && !complete()) {
        // Pages to show go first: reading ahead only fills the gaps. While the helper reads, this
        // process leaves the engine to the pages the member waits for, and reads only what the helper
        // left when it is gone.
        bool pause = memberFirst();
        if (!pause) {
            startHelper();
            pause = m_helperReading.load();
        }
        // Polls every 2 ms; a stop ends the wait at once through m_pauseEnded.
        if (pause) {
            std::unique_lock paused(m_pauseMutex);
            m_pauseEnded.wait_for(paused, 2ms, [this] { return m_stopping.load(); });
            continue;
        }
        (void)page(index++);
    }
}

QString PageTextStore::helperProgram()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot follow a fork from a multi-threaded process: under it, pages are read here.
    return {};
#endif
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("enarvi-pagetext.exe");
#else
    const QString name = QStringLiteral("enarvi-pagetext");
#endif
    if (const QString named = qEnvironmentVariable("ENARVI_PAGETEXT_HELPER");
        !named.isEmpty() && QFileInfo(named).isExecutable()) {
        return named;
    }
    if (QCoreApplication::instance()) {
        const QDir programFolder(QCoreApplication::applicationDirPath());
        for (const QString &folder : {QStringLiteral("."), QStringLiteral(ENARVI_PAGETEXT_INSTALLED_FOLDER)}) {
            const QString installed = QDir::cleanPath(programFolder.filePath(folder + QLatin1Char('/') + name));
            if (QFileInfo(installed).isExecutable()) {
                return installed;
            }
        }
    }
    return {};
}

void PageTextStore::shareWithHelper(const QByteArray &book, const QString &program)
{
    // A book of zero or one page gets no helper: its page is read here.
    if (program.isEmpty() || m_pageCount < 2) {
        return;
    }
    std::lock_guard started(m_helperMutex);
    m_helperBook = book;
    m_helperProgram = program;
}

void PageTextStore::startHelper()
{
    std::lock_guard started(m_helperMutex);
    if (m_helperBook.isEmpty() || m_stopping) {
        return;
    }
    m_helperReading = true;
    // Exchanging the book out leaves m_helperBook empty, so later calls return early and the
    // helper starts at most once.
    m_helperThread = std::thread([this, book = std::exchange(m_helperBook, {}), program = m_helperProgram] {
        readFromHelper(book, program);
        m_helperReading = false;
    });
}

void PageTextStore::readFromHelper(QByteArray book, QString program)
{
    using namespace std::chrono_literals;
    // Used without an event loop: this thread only waits on the helper's pipes.
    QProcess helper;
    helper.setStandardErrorFile(QProcess::nullDevice());
    // Asks for every page, from 0 up to the page count.
    helper.start(program, {QStringLiteral("0"), QString::number(m_pageCount)});
    if (!helper.waitForStarted(5000)) {
        return;
    }
    helper.write(book);
    book.clear();
    helper.closeWriteChannel();

    PageTextFrameReader frames(m_pageCount);
    while (!m_stopping && !complete() && !frames.failed()) {
        const bool arrived = helper.waitForReadyRead(20);
        frames.append(helper.readAllStandardOutput());
        while (const auto frame = frames.next()) {
            // keep() returns false for a page already read here, so only new pages are counted.
            m_fromHelper += keep(frame->page, frame->text) ? 1 : 0;
        }
        // Leaves only after the data already buffered has been parsed and the process has ended.
        if (!arrived && helper.state() == QProcess::NotRunning) {
            break;
        }
    }
    // Done, closed, or talking nonsense: whatever is missing is read in this process.
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished(1000);
    }
}

} // namespace enarvi
