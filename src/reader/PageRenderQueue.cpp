#include "PageRenderQueue.h"

#include "PaperImage.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

namespace enarvi {

QImage renderPage(QPdfDocument &document, int page, QSize size, QRect part)
{
    if (part.isNull()) {
        return document.render(page, size);
    }
    QPdfDocumentRenderOptions options;
    options.setScaledSize(size);
    // The engine scales by the clip's inclusive extent over the image's: a clip one pixel larger than
    // the image keeps the scale of the whole page, so a part matches the whole page pixel for pixel.
    options.setScaledClipRect(QRect(part.topLeft(), part.size() + QSize(1, 1)));
    return document.render(page, part.size(), options);
}

PageRenderQueue::PageRenderQueue(QObject *parent)
    : QObject(parent)
    , m_thread([this] { work(); })
{
}

PageRenderQueue::~PageRenderQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void PageRenderQueue::setDocument(QPdfDocument *document)
{
    std::unique_lock lock(m_mutex);
    m_waiting.clear();
    m_idle.wait(lock, [this] { return !m_running; });
    m_busy = false;
    m_document = document;
    ++m_generation;
}

bool PageRenderQueue::isKnown(const Job &job) const
{
    return m_running == job || std::find(m_waiting.begin(), m_waiting.end(), job) != m_waiting.end();
}

void PageRenderQueue::renderNow(int page, QSize size, QRect part)
{
    const Job job{page, size, part, m_generation};
    {
        std::lock_guard lock(m_mutex);
        if (m_running == job) {
            return;
        }
        m_waiting.clear();
        m_waiting.push_back(job);
        m_busy = true;
    }
    m_wake.notify_one();
}

void PageRenderQueue::renderAhead(int page, QSize size)
{
    const Job job{page, size, {}, m_generation};
    {
        std::lock_guard lock(m_mutex);
        if (isKnown(job)) {
            return;
        }
        m_waiting.push_back(job);
        m_busy = true;
    }
    m_wake.notify_one();
}

void PageRenderQueue::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || (!m_waiting.empty() && m_document); });
        if (m_stopping) {
            return;
        }
        const Job job = m_waiting.front();
        m_waiting.pop_front();
        m_running = job;
        QPdfDocument *document = m_document;
        lock.unlock();

        // The engine serialises its own calls; the document stays until setDocument() has seen us idle.
        QImage page = onWhitePaper(renderPage(*document, job.page, job.size, job.part));
        // Emitted on the owner's thread, whatever its listeners connected with.
        QMetaObject::invokeMethod(
            this, [this, job, page] { Q_EMIT rendered(job.page, job.size, job.part, page, job.generation); },
            Qt::QueuedConnection);

        lock.lock();
        m_running.reset();
        m_busy = !m_waiting.empty();
        m_idle.notify_all();
    }
}

} // namespace enarvi
