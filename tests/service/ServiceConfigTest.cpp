// Where the service address and its extra authority come from, and which addresses are refused.
#include "service/ServiceConfig.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace enarvi {
namespace {

// One row: the environment values, the user and system file contents, and what must result. error
// and warning mean only that the matching message is non-empty.
struct SettingsCase
{
    const char *name;
    std::map<std::string, std::string> environment;
    QByteArray userFile; // empty: no file
    QByteArray systemFile;
    std::string url;
    std::string caBundle;
    const char *source; // "env", "user", "system" or "built in"
    bool error = false;
    bool warning = false;
};

TEST(ServiceConfig, eachSettingComesFromTheFirstPlaceThatNamesIt)
{
    const std::string builtIn = "https://layanan.enarvi.id/";
    const SettingsCase cases[] = {
        {"nothing set", {}, {}, {}, "https://layanan.enarvi.id", "", "built in"},
        {"system file",
         {},
         {},
         "[service]\nurl=https://perpus.lembara.go.id/\nca_bundle=/etc/ssl/lembara.pem\n",
         "https://perpus.lembara.go.id",
         "/etc/ssl/lembara.pem",
         "system"},
        {"user file before system file",
         {},
         "[service]\nurl=https://rumah.example/api\n",
         "[service]\nurl=https://perpus.lembara.go.id\nca_bundle=/etc/ssl/lembara.pem\n",
         "https://rumah.example/api",
         "/etc/ssl/lembara.pem",
         "user"},
        {"environment before both",
         {{"ENARVI_SERVICE_URL", "http://127.0.0.1:8080"}, {"ENARVI_CA_BUNDLE", "/tmp/ca.pem"}},
         "[service]\nurl=https://rumah.example\n",
         "[service]\nca_bundle=/etc/ssl/lembara.pem\n",
         "http://127.0.0.1:8080",
         "/tmp/ca.pem",
         "env"},
        {"an empty value is no value",
         {},
         "[service]\nurl=\n",
         "[service]\nurl=https://perpus.lembara.go.id\n",
         "https://perpus.lembara.go.id",
         "",
         "system"},
        {"not an address", {}, "[service]\nurl=perpus lembara\n", {}, "perpus lembara", "", "user", true},
        {"another scheme",
         {},
         "[service]\nurl=ftp://perpus.lembara.go.id\n",
         {},
         "ftp://perpus.lembara.go.id",
         "",
         "user",
         true},
        {"no host", {{"ENARVI_SERVICE_URL", "https://"}}, {}, {}, "https:", "", "env", true},
        {"a password in the address",
         {},
         "[service]\nurl=https://a:b@perpus.lembara.go.id\n",
         {},
         "https://a:b@perpus.lembara.go.id",
         "",
         "user",
         true},
        {"clear text to another machine",
         {},
         "[service]\nurl=http://perpus.lembara.go.id\n",
         {},
         "http://perpus.lembara.go.id",
         "",
         "user",
         false,
         true},
        {"clear text on this machine",
         {{"ENARVI_SERVICE_URL", "http://localhost:9000"}},
         {},
         {},
         "http://localhost:9000",
         "",
         "env"},
        {"clear text on this machine, IPv6",
         {{"ENARVI_SERVICE_URL", "http://[::1]:9000"}},
         {},
         {},
         "http://[::1]:9000",
         "",
         "env"},
        {"a name that only looks like loopback",
         {{"ENARVI_SERVICE_URL", "http://127.0.0.1.example"}},
         {},
         {},
         "http://127.0.0.1.example",
         "",
         "env",
         false,
         true},
    };
    for (const SettingsCase &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, so no file from an earlier row can be picked up.
        QTemporaryDir folder;
        // The first system path is never created, so a missing file in the system list is skipped
        // and the next one is read.
        SettingsFiles files{folder.filePath(QStringLiteral("user/enarvi/enarvi.conf")),
                            {folder.filePath(QStringLiteral("none/enarvi/enarvi.conf")),
                             folder.filePath(QStringLiteral("system/enarvi/enarvi.conf"))}};
        if (!row.userFile.isEmpty()) {
            QDir().mkpath(folder.filePath(QStringLiteral("user/enarvi")));
            test::writeTestFile(files.user, row.userFile);
        }
        if (!row.systemFile.isEmpty()) {
            QDir().mkpath(folder.filePath(QStringLiteral("system/enarvi")));
            test::writeTestFile(files.system.last(), row.systemFile);
        }
        // An unset variable reads as an empty string. Empty counts as no value, so lookup moves on
        // to the files.
        const auto environment = [&](const char *name) {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? std::string() : found->second;
        };
        const ServiceSettings settings = readServiceSettings(environment, files, builtIn);
        EXPECT_EQ(settings.baseUrl, row.url);
        EXPECT_EQ(settings.caBundle, row.caBundle);
        // The source is reported as the variable's name, the file's path, or a fixed text for the
        // built-in value.
        const std::map<std::string, QString> sources = {{"env", QStringLiteral("ENARVI_SERVICE_URL")},
                                                        {"user", files.user},
                                                        {"system", files.system.last()},
                                                        {"built in", QStringLiteral("alamat bawaan program")}};
        EXPECT_EQ(settings.baseUrlSource, sources.at(row.source));
        EXPECT_EQ(!settings.error.isEmpty(), row.error) << settings.error.toStdString();
        EXPECT_EQ(!settings.warning.isEmpty(), row.warning) << settings.warning.toStdString();
        if (row.error) {
            // Each error message must name the place the bad value came from.
            EXPECT_TRUE(settings.error.contains(settings.baseUrlSource)) << "the message says where to look";
        }
    }
}

// The settings read at start-up serve every later request, while the environment still comes first.
TEST(ServiceConfig, theSettingsInUseGiveWayToTheEnvironment)
{
    ServiceSettings settings;
    settings.baseUrl = "https://perpus.lembara.go.id";
    settings.caBundle = "/etc/ssl/lembara.pem";
    // The installed settings are kept for later calls to serviceBaseUrl and serviceCaBundle.
    useServiceSettings(settings);
    // Both variables are cleared so that a value left in the environment cannot override the
    // installed settings.
    qunsetenv("ENARVI_SERVICE_URL");
    qunsetenv("ENARVI_CA_BUNDLE");
    EXPECT_EQ(serviceBaseUrl(), "https://perpus.lembara.go.id");
    EXPECT_EQ(serviceCaBundle(), "/etc/ssl/lembara.pem");
    {
        // While the override object lives, the base URL follows it, trimmed of its trailing slash.
        // Once it goes out of scope, the installed setting is read again.
        test::ServiceUrlOverride url("http://127.0.0.1:1/");
        EXPECT_EQ(serviceBaseUrl(), "http://127.0.0.1:1");
    }
    EXPECT_EQ(serviceBaseUrl(), "https://perpus.lembara.go.id");
}

} // namespace
} // namespace enarvi
