#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class QPdfDocument;

namespace enarvi {

// Renders pages on one worker thread, the page the member waits for first. A new urgent page drops
// every page still waiting (they were wanted for a page no longer shown); pages for later wait behind.
// Finished pages come back on the owner's thread, already on white paper.
class PageRenderQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRenderQueue)

public:
    explicit PageRenderQueue(QObject *parent = nullptr);
    ~PageRenderQueue() override;

    // Drops waiting pages and waits for one being rendered, so the document can be closed or replaced.
    void setDocument(QPdfDocument *document);
    void renderNow(int page, QSize size);
    void renderAhead(int page, QSize size);
    // A page is being rendered or waits: other readers of the engine should hold back. Any thread.
    [[nodiscard]] bool isBusy() const { return m_busy.load(); }
    // Changes with every setDocument(): a page of an earlier document that is still on its way is dropped.
    [[nodiscard]] quint64 generation() const { return m_generation; }

Q_SIGNALS:
    void rendered(int page, QSize size, const QImage &image, quint64 generation);

private:
    struct Job
    {
        int page;
        QSize size;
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
