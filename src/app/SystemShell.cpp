/*
 * Routes program starts and the opening of external addresses through replaceable functions. When
 * none is set, it falls back to QProcess::startDetached and QDesktopServices::openUrl.
 * openWebAddress lets through only http and https addresses that have a host.
 */
#include "SystemShell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace enarvi {
namespace {

ProgramLauncher &launcher()
{
    // A function-local static, created on first use and empty until a replacement is set; while it
    // is empty, the real launcher is used.
    static ProgramLauncher current;
    return current;
}

UrlOpener &urlOpener()
{
    static UrlOpener current;
    return current;
}

} // namespace

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool openUrlExternally(const QUrl &url)
{
    if (urlOpener()) {
        return urlOpener()(url);
    }
    return QDesktopServices::openUrl(url);
}

bool openWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return false;
    }
    return openUrlExternally(url);
}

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
