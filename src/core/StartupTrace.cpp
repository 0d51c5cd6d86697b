#include "StartupTrace.h"

#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <ctime>

namespace enarvi {

Q_LOGGING_CATEGORY(startupTrace, "enarvi.startup", QtWarningMsg)

namespace {

// Milliseconds since the process was started, from the kernel's own record of its start.
double sinceProcessStart()
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTime = 19; // field 22 of the whole line
    if (fields.size() <= kStartTime) {
        return -1;
    }
    const double startSeconds = fields.at(kStartTime).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
#else
    return -1;
#endif
}

} // namespace

void traceStartup(const char *step)
{
    if (startupTrace().isDebugEnabled()) {
        static const double first = sinceProcessStart();
        static QElapsedTimer clock;
        if (!clock.isValid()) {
            clock.start();
        }
        const double since = first + double(clock.nsecsElapsed()) / 1e6;
        qCDebug(startupTrace).noquote() << QString::number(since, 'f', 1) << "ms" << step;
    }
}

} // namespace enarvi
