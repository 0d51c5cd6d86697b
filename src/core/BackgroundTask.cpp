#include "BackgroundTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace enarvi {

struct TaskShared
{
    QString name;
    QVariantMap params;
    std::atomic_bool stopRequested{false};

    std::mutex mutex;
    std::condition_variable ended;
    bool workerEnded = false;
    QVariant result;
    std::deque<std::pair<int, QVariant>> messages;
    // Cleared under the mutex when the owner goes away, so no worker posts to a dead object.
    BackgroundTask *owner = nullptr;

    // Messages travel in the queue above, under our own lock; the owner only gets a payload-free wake-up.
    // Nothing crosses threads inside Qt's event objects, which keeps every hand-over visible to checkers.
    void wakeOwner()
    {
        if (owner) {
            QCoreApplication::postEvent(owner, new QEvent(BackgroundTask::wakeEventType()));
        }
    }
};

TaskContext::TaskContext(std::shared_ptr<TaskShared> shared)
    : m_shared(std::move(shared))
{
}

QString TaskContext::name() const
{
    return m_shared->name;
}

QVariant TaskContext::param(const QString &key) const
{
    return m_shared->params.value(key);
}

bool TaskContext::stopRequested() const
{
    return m_shared->stopRequested.load();
}

void TaskContext::postMessage(int id, const QVariant &value) const
{
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->owner) {
        m_shared->messages.emplace_back(id, value);
        m_shared->wakeOwner();
    }
}

void TaskContext::setResult(QVariant result) const
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->result = std::move(result);
}

BackgroundTask::BackgroundTask(QString name, QVariantMap params, Worker worker, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<TaskShared>())
    , m_worker(std::move(worker))
{
    m_shared->name = std::move(name);
    m_shared->params = std::move(params);
    m_shared->owner = this;
    setObjectName(m_shared->name);
}

BackgroundTask::~BackgroundTask()
{
    m_shared->stopRequested = true;
    std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

QString BackgroundTask::name() const
{
    return m_shared->name;
}

QVariant BackgroundTask::param(const QString &key) const
{
    return m_shared->params.value(key);
}

QVariant BackgroundTask::result() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->result;
}

bool BackgroundTask::isRunning() const
{
    if (!m_started) {
        return false;
    }
    std::lock_guard lock(m_shared->mutex);
    return !m_shared->workerEnded;
}

bool BackgroundTask::isFinished() const
{
    return m_finishedDelivered;
}

void BackgroundTask::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    // The thread is detached: an owner that is dropped must not wait for a request that may never end.
    std::thread([shared = m_shared, worker = std::move(m_worker)] {
        const TaskContext context(shared);
        if (worker) {
            worker(context);
        }
        std::lock_guard lock(shared->mutex);
        shared->workerEnded = true;
        shared->ended.notify_all();
        shared->wakeOwner();
    }).detach();
}

void BackgroundTask::stop()
{
    m_shared->stopRequested = true;
}

bool BackgroundTask::terminate(int timeoutMs)
{
    stop();
    return waitFor(timeoutMs);
}

bool BackgroundTask::waitFor(int timeoutMs)
{
    if (!m_started) {
        return true;
    }
    std::unique_lock lock(m_shared->mutex);
    const auto done = [this] { return m_shared->workerEnded; };
    if (timeoutMs < 0) {
        m_shared->ended.wait(lock, done);
        return true;
    }
    return m_shared->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

QEvent::Type BackgroundTask::wakeEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool BackgroundTask::event(QEvent *event)
{
    {
        // Wake-ups are allocated and posted under this lock on the worker's side; taking it here orders
        // the event's creation before our reading of it, also for tools that cannot see inside Qt.
        std::lock_guard lock(m_shared->mutex);
    }
    if (event->type() == QEvent::DeferredDelete && m_deliveryDepth > 0) {
        // A handler further up the stack is still inside one of our signals (its box's loop ran this
        // deletion): it goes ahead once the outermost delivery has returned.
        m_deletionDeferred = true;
        return true;
    }
    if (event->type() != wakeEventType()) {
        return QObject::event(event);
    }
    deliverPending();
    return true;
}

void BackgroundTask::deliverPending()
{
    // Deleted outright by a handler (or with its parent) while a nested loop ran: nothing here may be
    // touched again once `self` is null.
    const QPointer<BackgroundTask> self(this);
    ++m_deliveryDepth;
    const auto leave = [&self] {
        if (!self) {
            return;
        }
        if (--self->m_deliveryDepth == 0 && self->m_deletionDeferred) {
            self->m_deletionDeferred = false;
            self->deleteLater();
        }
    };
    // Take one message at a time: a handler may run a nested event loop (a message box), and the wake-ups
    // delivered inside it then carry on with the next messages in order.
    while (true) {
        std::optional<std::pair<int, QVariant>> next;
        bool ended = false;
        {
            std::lock_guard lock(m_shared->mutex);
            if (!m_shared->messages.empty()) {
                next = std::move(m_shared->messages.front());
                m_shared->messages.pop_front();
            } else {
                ended = m_shared->workerEnded;
            }
        }
        if (next) {
            Q_EMIT message(next->first, next->second);
            if (!self) {
                return;
            }
            continue;
        }
        // The end is told only once every message handler has returned: one still waiting in a box
        // further up the stack delivers it when it comes back.
        if (ended && !m_finishedDelivered && m_deliveryDepth == 1) {
            m_finishedDelivered = true;
            Q_EMIT finished();
        }
        leave();
        return;
    }
}

} // namespace enarvi
