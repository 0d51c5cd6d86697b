#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class QPdfDocument;

namespace enarvi {

// The page at `size` pixels, or only its rectangle `part` of it (a null part: the whole page), as the
// engine draws it: transparent where nothing is drawn.
QImage renderPage(QPdfDocument &document, int page, QSize size, QRect part = {});

// Renders pages on one worker thread, the page the member waits for first. A new urgent page drops
// every page still waiting (they were wanted for a page no longer shown); pages for later wait behind.
// Finished pages come back on the owner's thread, already on white paper. A page too large to render
// whole is rendered in part: `part` is the rectangle of the page at `size` wanted, or null for all of it.
class PageRenderQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRenderQueue)

public:
    explicit PageRenderQueue(QObject *parent = nullptr);
    ~PageRenderQueue() override;

    // Drops waiting pages and waits for one being rendered, so the document can be closed or replaced.
    void setDocument(QPdfDocument *document);
    void renderNow(int page, QSize size, QRect part = {});
    void renderAhead(int page, QSize size);
    // A page is being rendered or waits: other readers of the engine should hold back. Any thread.
    [[nodiscard]] bool isBusy() const { return m_busy.load(); }
    // Changes with every setDocument(): a page of an earlier document that is still on its way is dropped.
    [[nodiscard]] quint64 generation() const { return m_generation; }

Q_SIGNALS:
    // A null image: the engine could not render the page (or its part) at that size.
    void rendered(int page, QSize size, QRect part, const QImage &image, quint64 generation);

private:
    struct Job
    {
        int page;
        QSize size;
        QRect part;
        quint64 generation;
        bool operator==(const Job &) const = default;
    };
    bool isKnown(const Job &job) const;
    void work();

    QPdfDocument *m_document = nullptr;
    std::atomic<quint64> m_generation = 0;
    std::atomic<bool> m_busy = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_waiting;
    std::optional<Job> m_running;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace enarvi
