/*
 * Answers the same platform queries on Windows: the roaming application-data known folder with
 * forward slashes, and the serial of the volume holding the Windows directory; the machine
 * fallback serial is always nullopt here.
 */
#include "SystemInfo.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace enarvi::platform {

QString roamingAppDataFolder()
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) {
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    CoTaskMemFree(path);
    return folder;
}

std::optional<std::uint32_t> systemVolumeSerial()
{
    wchar_t windowsDir[MAX_PATH + 1] = {};
    if (GetWindowsDirectoryW(windowsDir, MAX_PATH) == 0) {
        return std::nullopt;
    }
    const wchar_t root[] = {windowsDir[0], L':', L'\\', 0};
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(serial);
}

std::optional<std::uint32_t> machineFallbackSerial()
{
    return std::nullopt;
}

} // namespace enarvi::platform
