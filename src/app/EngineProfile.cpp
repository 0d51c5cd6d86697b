#include "EngineProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace enarvi {

QString engineCacheFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/cache"));
}

QWebEngineProfile &programProfile()
{
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("eNarvi"));
        profile->setCachePath(engineCacheFolder());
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
