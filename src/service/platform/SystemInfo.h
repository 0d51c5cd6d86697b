#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace enarvi::platform {

// The current user's roaming application-data folder (Linux: $XDG_DATA_HOME or ~/.local/share),
// created when missing; empty when the system cannot give one.
QString roamingAppDataFolder();

// The 32-bit serial of the volume that holds the operating system (Windows: the Windows drive;
// Linux: the file-system id of "/"). Empty when it cannot be read.
std::optional<std::uint32_t> systemVolumeSerial();

// Fallback for machines whose volume serial is 0 or unreadable: a stable 32-bit machine value
// (Linux: the first eight hex digits of /etc/machine-id). Empty when there is none.
std::optional<std::uint32_t> machineFallbackSerial();

} // namespace enarvi::platform
