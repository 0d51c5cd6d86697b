#include "EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace enarvi::test {

bool processUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the wait now and then: a condition may be set by another thread without an event, and the
    // time limit must be seen.
    QTimer wakeUp;
    wakeUp.start(5);
    while (!done()) {
        if (elapsed.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace enarvi::test
