#include "SystemShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace enarvi {
namespace {

ProgramLauncher &launcher()
{
    static ProgramLauncher current;
    return current;
}

} // namespace

void setProgramLauncher(ProgramLauncher replacement)
{
    launcher() = std::move(replacement);
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (launcher()) {
        return launcher()(program, arguments);
    }
    return QProcess::startDetached(program, arguments);
}

QString updaterProgramPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("updater.exe");
#else
    const QString name = QStringLiteral("updater");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace enarvi
