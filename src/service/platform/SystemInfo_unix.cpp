/*
 * Answers the platform queries on Unix: a per-user data folder created on demand, a 32-bit id from
 * the root filesystem's statvfs, and one parsed from a machine-id file; a failing source gives an
 * empty string or nullopt.
 */
#include "SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/statvfs.h>

namespace enarvi::platform {

QString roamingAppDataFolder()
{
    // Linux has no roaming profile; the per-user data folder plays its part.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    return folder;
}

std::optional<std::uint32_t> systemVolumeSerial()
{
    struct statvfs info = {};
    if (statvfs("/", &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(info.f_fsid);
}

std::optional<std::uint32_t> machineFallbackSerial()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        bool ok = false;
        // Reads the first 8 characters as hex, so a file beginning 1a2b3c4d gives 0x1a2b3c4d; a
        // failed parse or a zero moves on to the next path.
        const std::uint32_t value = file.read(8).toUInt(&ok, 16);
        if (ok && value != 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace enarvi::platform
