// The named-task facility: work on a worker thread, messages and completion on the owner's thread.
#include "core/BackgroundTask.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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
    QObject::connect(&task, &BackgroundTask::finished, [&] { finishedAfterMessages = received.size() == 50; });
    QSignalSpy finished(&task, &BackgroundTask::finished);
    task.start();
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
    EXPECT_FALSE(task.waitFor(20));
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
    delete task;
    release = true;
    while (!workerEnded) {
        std::this_thread::sleep_for(1ms);
    }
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
    while (completions < kTasks && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(completions, kTasks);
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_EQ(tasks[size_t(i)]->result().toInt(), i * i);
    }
}

// What a modal box does inside a handler: a loop level of its own, running for a while.
void runNestedLoop(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// A handler that opens a box while the worker ends: whatever the box's loop does to the task
// (deleteLater() from the completion or from a timer, or delete), the handler waiting in the box and the
// delivery under it must not touch a freed task, and the end is told only after the box has closed.
TEST(BackgroundTask, aHandlerWaitingInANestedLoopOutlivesWhatTheLoopDoesToItsTask)
{
    enum class Disposal { CompletionDeletesLater, TimerDeletesLater, TimerDeletes };
    const struct
    {
        Disposal disposal;
        // A task deleted outright under the box gets 4 only if 4's wake-up reached the box's loop before the
        // deletion, which depends on when the worker posted it; it never tells its end.
        std::vector<std::vector<int>> outcomes;
    } cases[] = {
        {Disposal::CompletionDeletesLater, {{3, 4, 0}}},
        {Disposal::TimerDeletesLater, {{3, 4, 0}}},
        {Disposal::TimerDeletes, {{3}, {3, 4}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(int(row.disposal));
        bool boxClosed = false;
        QPointer<BackgroundTask> task =
            new BackgroundTask(QStringLiteral("search"), {}, [](const TaskContext &context) {
                context.postMessage(3, QStringLiteral("Tidak Ditemukan"));
                context.postMessage(4);
            });
        std::vector<int> delivered;
        QObject::connect(task, &BackgroundTask::message, [&, disposal = row.disposal](int id, const QVariant &) {
            delivered.push_back(id);
            if (id != 3) {
                return;
            }
            if (disposal == Disposal::TimerDeletesLater) {
                QTimer::singleShot(50ms, [&task] { task->deleteLater(); });
            } else if (disposal == Disposal::TimerDeletes) {
                QTimer::singleShot(50ms, [&task] { delete task.data(); });
            }
            // The worker has ended long before the box closes.
            runNestedLoop(150ms);
            boxClosed = true;
        });
        QObject::connect(task, &BackgroundTask::finished, [&, disposal = row.disposal] {
            delivered.push_back(0);
            EXPECT_TRUE(boxClosed);
            if (disposal == Disposal::CompletionDeletesLater) {
                task->deleteLater();
                runNestedLoop(20ms);
            }
        });
        task->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return task.isNull(); }, 5000));
        EXPECT_TRUE(boxClosed);
        EXPECT_NE(std::find(row.outcomes.begin(), row.outcomes.end(), delivered), row.outcomes.end())
            << ::testing::PrintToString(delivered);
    }
}

} // namespace
} // namespace enarvi
