/*
 * Decides where the service is and which extra certificate bundle to trust. readServiceSettings
 * takes each value from the environment, then the user's file, then the system files, and, for the
 * address only, the built-in address; it then checks the address. useServiceSettings stores a
 * result under a mutex. serviceBaseUrl and serviceCaBundle read the environment again on every
 * call. When it names nothing, they fall back to the stored settings, or to the built-in address
 * before any settings are stored.
 */
#include "ServiceConfig.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>
#include <mutex>

namespace enarvi {
namespace {

const QString kFolder = QStringLiteral("enarvi");
const QString kFile = QStringLiteral("enarvi.conf");
const QString kUrlKey = QStringLiteral("service/url");
const QString kCaKey = QStringLiteral("service/ca_bundle");

// Guards g_inUse and g_haveSettings, which useServiceSettings writes and the accessors read.
std::mutex g_mutex;
ServiceSettings g_inUse;
bool g_haveSettings = false;

std::string environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

struct Found
{
    std::string value;
    QString source;
};

// The first non-empty value of `key` in the files, in order.
Found fromFiles(const QStringList &paths, const QString &key)
{
    for (const QString &path : paths) {
        // Missing paths are skipped before QSettings opens them. A value that is blank after
        // trimming counts as unset, and the search goes on to the next file.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            continue;
        }
        const QSettings file(path, QSettings::IniFormat);
        const QString value = file.value(key).toString().trimmed();
        if (!value.isEmpty()) {
            return {value.toStdString(), path};
        }
    }
    return {};
}

bool isLoopback(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (host == QLatin1String("::1")) {
        return true;
    }
    // 127.0.0.0/8, written as four numbers.
    const QStringList parts = host.split(QLatin1Char('.'));
    bool numbers = parts.size() == 4;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        numbers = numbers && ok && value >= 0 && value <= 255;
    }
    return numbers && parts.first() == QLatin1String("127");
}

// Empty when the address can be used; otherwise why not.
QString addressProblem(const std::string &text)
{
    // The checks run in order, and the first that fails gives the reason; user info, a query or a
    // fragment are all refused.
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (text.empty() || !url.isValid()) {
        return QStringLiteral("bukan alamat web");
    }
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        return QStringLiteral("harus diawali https:// (http:// hanya untuk komputer ini sendiri)");
    }
    if (url.host().isEmpty()) {
        return QStringLiteral("tidak menyebut nama server");
    }
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return QStringLiteral("hanya boleh berisi skema, server, port dan path");
    }
    return {};
}

} // namespace

SettingsFiles standardSettingsFiles()
{
    SettingsFiles files;
    const QString relative = kFolder + QLatin1Char('/') + kFile;
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!userFolder.isEmpty()) {
        files.user = userFolder + QLatin1Char('/') + relative;
    }
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // The writable folder is left out of the system list, so the user's own file is not read
        // twice.
        if (folder != userFolder) {
            files.system.append(folder + QLatin1Char('/') + relative);
        }
    }
    return files;
}

ServiceSettings readServiceSettings(const EnvironmentLookup &environment, const SettingsFiles &files,
                                    const std::string &builtIn)
{
    // The user's file comes first; when there is no user folder its path is empty, and fromFiles
    // skips it.
    const QStringList paths = QStringList{files.user} + files.system;
    ServiceSettings settings;

    std::string url = environment("ENARVI_SERVICE_URL");
    // The environment name is recorded first and replaced when the environment gives nothing; a
    // file hit records that file's path.
    settings.baseUrlSource = QStringLiteral("ENARVI_SERVICE_URL");
    if (url.empty()) {
        const Found found = fromFiles(paths, kUrlKey);
        url = found.value;
        settings.baseUrlSource = found.source;
    }
    if (url.empty()) {
        url = builtIn;
        settings.baseUrlSource = QStringLiteral("alamat bawaan program");
    }
    settings.baseUrl = withoutTrailingSlashes(url);

    settings.caBundle = environment("ENARVI_CA_BUNDLE");
    if (settings.caBundle.empty()) {
        // The bundle follows the same order but has no built-in value, so it stays empty when
        // nothing names one.
        settings.caBundle = fromFiles(paths, kCaKey).value;
    }

    if (const QString problem = addressProblem(settings.baseUrl); !problem.isEmpty()) {
        settings.error = QStringLiteral("Alamat layanan \"%1\" dari %2 tidak dapat dipakai: %3.")
                             .arg(QString::fromStdString(url), settings.baseUrlSource, problem);
    } else if (const QUrl parsed(QString::fromStdString(settings.baseUrl));
               parsed.scheme() == QLatin1String("http") && !isLoopback(parsed.host())) {
        settings.warning = QStringLiteral("Alamat layanan %1 (dari %2) tidak terenkripsi: kata sandi dan sesi "
                                          "anggota terkirim tanpa sandi. Gunakan https://.")
                               .arg(QString::fromStdString(settings.baseUrl), settings.baseUrlSource);
    }
    return settings;
}

ServiceSettings readServiceSettings()
{
    return readServiceSettings(environmentValue, standardSettingsFiles(), ENARVI_DEFAULT_SERVICE_URL);
}

void useServiceSettings(const ServiceSettings &settings)
{
    const std::lock_guard lock(g_mutex);
    g_inUse = settings;
    g_haveSettings = true;
}

std::string serviceBaseUrl()
{
    // The environment wins on every call, even after useServiceSettings, and its trailing slashes
    // are stripped here too.
    if (std::string url = environmentValue("ENARVI_SERVICE_URL"); !url.empty()) {
        return withoutTrailingSlashes(std::move(url));
    }
    const std::lock_guard lock(g_mutex);
    // Until settings are stored, the built-in address is used, with its trailing slashes stripped.
    return g_haveSettings ? g_inUse.baseUrl : withoutTrailingSlashes(ENARVI_DEFAULT_SERVICE_URL);
}

std::string serviceCaBundle()
{
    if (std::string bundle = environmentValue("ENARVI_CA_BUNDLE"); !bundle.empty()) {
        return bundle;
    }
    const std::lock_guard lock(g_mutex);
    return g_haveSettings ? g_inUse.caBundle : std::string();
}

} // namespace enarvi
