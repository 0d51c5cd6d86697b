#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace enarvi {

// Starting other programs goes through here, so tests can see what would have been started.
using ProgramLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

void setProgramLauncher(ProgramLauncher launcher);
bool startProgram(const QString &program, const QStringList &arguments);

// The updater beside this program ("updater", or "updater.exe" on Windows).
QString updaterProgramPath();

} // namespace enarvi
