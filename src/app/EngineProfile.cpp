#include "EngineProfile.h"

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

std::unique_ptr<QWebEngineProfile> makeProgramProfile()
{
    auto profile = std::make_unique<QWebEngineProfile>(QStringLiteral("eNarvi"));
    profile->setCachePath(
        engineCacheFolder(QDir::currentPath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    return profile;
}

} // namespace enarvi
