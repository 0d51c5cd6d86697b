#pragma once

#include <QLoggingCategory>

namespace enarvi {

// The steps of start-up with the milliseconds since the process began (the kernel's start time, to its
// 10 ms tick, then a precise clock), for finding where start-up time goes:
// QT_LOGGING_RULES="enarvi.startup.debug=true".
Q_DECLARE_LOGGING_CATEGORY(startupTrace)
void traceStartup(const char *step);

} // namespace enarvi
