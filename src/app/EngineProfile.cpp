#include "EngineProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace enarvi {

QString engineCacheFolder(const QString &workingDirectory, const QString &fallbackRoot)
{
    const QString folder = QStringLiteral("cache");
    const QDir working(workingDirectory);
    if (working.mkpath(folder) && QFileInfo(working.filePath(folder)).isWritable()) {
        return QDir::cleanPath(working.absoluteFilePath(folder));
    }
    return QDir::cleanPath(QDir(fallbackRoot).absoluteFilePath(folder));
}

QWebEngineProfile &programProfile()
{
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("eNarvi"));
        profile->setCachePath(
            engineCacheFolder(QDir::currentPath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        // Clean-up routines run in the reverse order of their registration: this one before the engine's,
        // which was registered when the engine started for this profile.
        qAddPostRoutine([] {
            delete profile;
            profile = nullptr;
        });
    }
    return *profile;
}

} // namespace enarvi
