#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace enarvi {

// Where the library's service is and which extra authority vouches for it. Each setting is taken from
// the first of: the environment (ENARVI_SERVICE_URL, ENARVI_CA_BUNDLE), the member's own settings file,
// the system-wide settings files, and what the program was built with.
struct ServiceSettings
{
    std::string baseUrl;   // never ends with "/"
    std::string caBundle;  // empty: the system's trust store only
    QString baseUrlSource; // where the address came from, for messages
    QString error;         // set when the address cannot be used; the program must not start
    QString warning;       // set when the address sends the session in clear text to another machine
};

// The settings files, as "[service]" groups with "url" and "ca_bundle" keys.
struct SettingsFiles
{
    QString user;       // $XDG_CONFIG_HOME/enarvi/enarvi.conf
    QStringList system; // each of $XDG_CONFIG_DIRS (/etc/xdg) + /enarvi/enarvi.conf, first wins
};
SettingsFiles standardSettingsFiles();

using EnvironmentLookup = std::function<std::string(const char *name)>;
ServiceSettings readServiceSettings(const EnvironmentLookup &environment, const SettingsFiles &files,
                                    const std::string &builtIn);
// The process environment, the standard files and the built-in address.
ServiceSettings readServiceSettings();

// What the program uses from now on when the environment names nothing (read once at start-up).
void useServiceSettings(const ServiceSettings &settings);

// The service base address: ENARVI_SERVICE_URL when set, otherwise the settings in use, otherwise the
// address built in. Never ends with a "/".
std::string serviceBaseUrl();
// The extra trust anchor: ENARVI_CA_BUNDLE when set, otherwise the settings in use; empty for none.
std::string serviceCaBundle();

} // namespace enarvi
