#include "PageTextStore.h"

#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>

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
    detach();
}

void PageTextStore::detach()
{
    {
        std::lock_guard pause(m_pauseMutex);
        m_stopping = true;
    }
    m_pauseEnded.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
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
    PageText read;
    read.text = m_document->getAllText(index).text();
    read.upper = QLocale::system().toUpper(read.text);
    std::lock_guard texts(m_texts);
    m_pages[size_t(index)] = read;
    ++m_read;
    return read;
}

void PageTextStore::holdOff(std::chrono::milliseconds pause)
{
    m_resumeAt = (std::chrono::steady_clock::now() + pause).time_since_epoch().count();
}

void PageTextStore::readAhead()
{
    using namespace std::chrono_literals;
    const auto waiting = [this] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return now < m_resumeAt.load() || (m_yieldTo && m_yieldTo());
    };
    for (int index = 0; index < m_pageCount && !m_stopping; ++index) {
        // Pages to show go first: reading ahead only fills the gaps.
        while (waiting() && !m_stopping) {
            std::unique_lock pause(m_pauseMutex);
            m_pauseEnded.wait_for(pause, 2ms, [this] { return m_stopping.load(); });
        }
        if (m_stopping) {
            break;
        }
        (void)page(index);
    }
}

} // namespace enarvi
