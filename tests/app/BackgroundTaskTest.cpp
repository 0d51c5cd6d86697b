// The named-task facility: work on a worker thread, messages and completion on the owner's thread.
#include "app/core/BackgroundTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace enarvi {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundTask, messagesArriveInOrderOnTheMainThreadBeforeTheCompletion)
{
    const QVariantMap params{{QStringLiteral("count"), 50}};
    BackgroundTask task(QStringLiteral("counter"), params, [](const TaskContext &context) {
        EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(context.name(), QStringLiteral("counter"));
        const int count = context.param(QStringLiteral("count")).toInt();
        for (int i = 0; i < count; ++i) {
            // Fifty messages with id 1 and values 0 to 49, posted from the worker thread.
            context.postMessage(1, i);
        }
        context.setResult(QStringLiteral("done"));
    });
    std::vector<int> received;
    bool finishedAfterMessages = false;
    QObject::connect(&task, &BackgroundTask::message, [&](int id, const QVariant &value) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(id, 1);
        received.push_back(value.toInt());
    });
    // The finished slot records whether all 50 messages arrived before it ran.
    QObject::connect(&task, &BackgroundTask::finished, [&] { finishedAfterMessages = received.size() == 50; });
    QSignalSpy finished(&task, &BackgroundTask::finished);
    task.start();
    // The spy's wait runs the event loop for up to 5 s, which delivers the queued messages and the
    // completion.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finishedAfterMessages);
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(task.result().toString(), QStringLiteral("done"));
    EXPECT_TRUE(task.isFinished());
    EXPECT_FALSE(task.isRunning());
}

TEST(BackgroundTask, terminateStopsACooperativeWorkerAndWaits)
{
    std::atomic_bool sawStop{false};
    BackgroundTask task(QStringLiteral("loop"), {}, [&](const TaskContext &context) {
        while (!context.stopRequested()) {
            std::this_thread::sleep_for(1ms);
        }
        sawStop = true;
    });
    task.start();
    EXPECT_TRUE(task.isRunning());
    // waitFor gives false after 20 ms because the worker only stops when asked.
    EXPECT_FALSE(task.waitFor(20));
    // terminate asks the worker to stop and waits up to 5 s; true means the worker returned, so
    // sawStop is set.
    EXPECT_TRUE(task.terminate(5000));
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(task.isRunning());
}

TEST(BackgroundTask, aDroppedTaskDeliversNothingAndItsWorkerRunsToItsEnd)
{
    std::atomic_bool release{false};
    std::atomic_bool workerEnded{false};
    auto *task = new BackgroundTask(QStringLiteral("dropped"), {}, [&](const TaskContext &context) {
        while (!release) {
            std::this_thread::sleep_for(1ms);
        }
        context.postMessage(7, QStringLiteral("late"));
        workerEnded = true;
    });
    int delivered = 0;
    QObject::connect(task, &BackgroundTask::message, [&] { ++delivered; });
    QObject::connect(task, &BackgroundTask::finished, [&] { ++delivered; });
    task->start();
    // The task is deleted while its worker is still held in the loop; the worker only posts after
    // that.
    delete task;
    release = true;
    // The worker uses these locals by reference, so the test waits for it to finish before they go
    // out of scope.
    while (!workerEnded) {
        std::this_thread::sleep_for(1ms);
    }
    // Two passes flush any message or completion the worker queued, and none may be delivered.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(BackgroundTask, manyTasksAtOnceEachCompleteOnce)
{
    constexpr int kTasks = 16;
    std::vector<std::unique_ptr<BackgroundTask>> tasks;
    int completions = 0;
    for (int i = 0; i < kTasks; ++i) {
        tasks.push_back(
            std::make_unique<BackgroundTask>(QStringLiteral("t%1").arg(i), QVariantMap{},
                                             [i](const TaskContext &context) { context.setResult(i * i); }));
        QObject::connect(tasks.back().get(), &BackgroundTask::finished, [&] { ++completions; });
        tasks.back()->start();
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The main thread pumps events until all 16 completions arrive or 5 s pass; counting each
    // finished signal shows every task completes exactly once.
    while (completions < kTasks && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(completions, kTasks);
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_EQ(tasks[size_t(i)]->result().toInt(), i * i);
    }
}

} // namespace
} // namespace enarvi
