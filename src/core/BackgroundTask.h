#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace enarvi {

struct TaskShared;

// What a worker sees of its task: its parameters, a way to talk to the main thread and
// whether it has been asked to stop. Lives on the worker thread only.
class TaskContext final
{
public:
    explicit TaskContext(std::shared_ptr<TaskShared> shared);

    [[nodiscard]] QString name() const;
    [[nodiscard]] QVariant param(const QString &key) const;
    [[nodiscard]] bool stopRequested() const;
    // Queued to the task's owner on the main thread, in the order sent.
    void postMessage(int id, const QVariant &value = {}) const;
    // Handed to the completion handler; written by the worker before it returns.
    void setResult(QVariant result) const;

private:
    std::shared_ptr<TaskShared> m_shared;
};

// A named unit of background work: the worker runs once on its own thread, its messages and its
// completion arrive on the thread that owns this object (the main thread). Dropping the object
// without waiting is allowed: the worker runs to its end unobserved and nothing is delivered.
// A handler may run a nested event loop (a message box, a dialog): a deleteLater() that reaches the
// task meanwhile waits until the outermost delivery has returned, and a task deleted outright meanwhile
// is never touched again.
class BackgroundTask final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundTask)

public:
    using Worker = std::function<void(const TaskContext &)>;

    BackgroundTask(QString name, QVariantMap params, Worker worker, QObject *parent = nullptr);
    ~BackgroundTask() override;

    [[nodiscard]] QString name() const;
    [[nodiscard]] QVariant param(const QString &key) const;
    [[nodiscard]] QVariant result() const;
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] bool isFinished() const;

    void start();
    // Asks the worker to stop at its next check; does not wait.
    void stop();
    // Asks the worker to stop and waits for its end (without limit when timeoutMs < 0).
    // Returns false when the worker is still running after the time-out.
    bool terminate(int timeoutMs = -1);
    // Waits for the worker's end without stopping it.
    bool waitFor(int timeoutMs = -1);

    // The event type with which a worker wakes its owner on the main thread.
    static QEvent::Type wakeEventType();

Q_SIGNALS:
    void message(int id, const QVariant &value);
    void finished();

protected:
    bool event(QEvent *event) override;

private:
    void deliverPending();

    std::shared_ptr<TaskShared> m_shared;
    Worker m_worker;
    bool m_started = false;
    bool m_finishedDelivered = false;
    int m_deliveryDepth = 0;
    bool m_deletionDeferred = false;
};

} // namespace enarvi
