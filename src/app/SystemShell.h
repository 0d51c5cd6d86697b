#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace enarvi {

// Starting other programs goes through here, so tests can see what would have been started.
using ProgramLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

void setProgramLauncher(ProgramLauncher launcher);
bool startProgram(const QString &program, const QStringList &arguments);

// Opening an address with the system's default program goes through here as well.
using UrlOpener = std::function<bool(const QUrl &url)>;
void setUrlOpener(UrlOpener opener);
bool openUrlExternally(const QUrl &url);
// Only web addresses leave the program: anything else (file:, javascript:, a path, a command) is refused.
bool openWebAddress(const QString &address);

// The updater beside this program ("updater", or "updater.exe" on Windows).
QString updaterProgramPath();

} // namespace enarvi
