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
        // On Linux the engine keeps web content from screen readers unless asked: a member who listens could
        // not even reach the sign-in form. Asked for, its content is built for them only while one runs.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) {
            qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
        }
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
