/*
 * Talks to the web service and manages the local data folder. Each service request goes through
 * call, which builds an HttpRequest from a ServiceCall with headers chosen by headersFor, sends it
 * with performHttp and turns the reply into Json. The session is guarded by one mutex and the data
 * folder's readiness by another. expectDataFolder marks a rebuild as pending, and
 * rebuildDataFolder clears the mark and wakes any rewriteStylesheet waiting to edit the extracted
 * stylesheet. The destructor deletes the data folder again.
 */
#include "OrveloLib.h"

#include "DataFolder.h"
#include "Outbox.h"
#include "ServiceConfig.h"
#include "ServiceReply.h"
#include "core/MessageBoxes.h"
#include "core/ReplaceFile.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <exception>
#include <stdexcept>

namespace enarvi {

// Delegates to the Options constructor with default-constructed Options.
TOrveloLib::TOrveloLib()
    : TOrveloLib(Options{})
{
}

TOrveloLib::TOrveloLib(Options options)
    : m_baseUrl(options.baseUrl.empty() ? serviceBaseUrl() : std::move(options.baseUrl))
    , m_dataPath(dataFolderPath())
    , m_uuid(GetHardDiskSerial())
{
    while (!m_baseUrl.empty() && m_baseUrl.back() == '/') {
        m_baseUrl.pop_back();
    }
    if (options.prepareDataFolder) {
        checkDataFolder();
    }
}

// Every instance deletes the data folder when it is destroyed, including one that did not prepare
// it.
TOrveloLib::~TOrveloLib()
{
    removeDataFolder();
}

void TOrveloLib::removeDataFolder() const
{
    deleteDirectory(m_dataPath);
}

bool TOrveloLib::isDataFileUrl(const QUrl &url) const
{
    if (!url.isLocalFile()) {
        return false;
    }
    // cleanPath resolves '..' first, so a path that climbs out of the folder does not pass. The
    // appended '/' excludes the folder itself and any sibling whose name only begins with it.
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.startsWith(QDir::cleanPath(m_dataPath) + QLatin1Char('/'));
}

QString TOrveloLib::dataFileUrl(const QString &fileName) const
{
    return QUrl::fromLocalFile(m_dataPath + QLatin1Char('/') + fileName).toString();
}

MemberSession TOrveloLib::session() const
{
    // A copy is returned under the lock, so callers on other threads never see a half-written
    // session.
    std::lock_guard lock(m_sessionMutex);
    return m_session;
}

QString TOrveloLib::outboxPath() const
{
    const QString member = UserId();
    // Empty when UserId gives empty text.
    return member.isEmpty() ? QString() : Outbox::fileFor(QString::fromStdString(m_baseUrl), member);
}

void TOrveloLib::setSession(MemberSession session)
{
    std::lock_guard lock(m_sessionMutex);
    m_session = std::move(session);
}

std::vector<HttpHeader> TOrveloLib::headersFor(HeaderSet set, const MemberSession *as) const
{
    const std::string uuid = toUtf8(m_uuid);
    switch (set) {
    case HeaderSet::None:
        return {};
    case HeaderSet::ClientDevice:
        // The fixed sets send these headers in exactly this order; LoginDevice differs only in
        // putting OS first.
        return {{"CLIENTID", kClientId}, {"OS", kOsCode}, {"UUID", uuid}};
    case HeaderSet::LoginDevice:
        return {{"OS", kOsCode}, {"CLIENTID", kClientId}, {"UUID", uuid}};
    case HeaderSet::ClientOs:
        return {{"CLIENTID", kClientId}, {"OS", kOsCode}};
    case HeaderSet::Standard:
        break;
    }
    // as lets a caller send with a session other than the stored one, without changing the stored
    // one.
    const MemberSession current = as ? *as : session();
    std::vector<HttpHeader> headers;
    const auto add = [&headers](const char *name, const std::string &value) {
        // Empty values are left out, so without a session only the device headers go out.
        if (!value.empty()) {
            headers.push_back({name, value});
        }
    };
    add("CLIENTID", kClientId);
    add("OS", kOsCode);
    add("UUID", uuid);
    add("KEY", toUtf8(current.token));
    add("USERID", toUtf8(current.userId));
    add("USERLEVEL", toUtf8(current.userLevel));
    return headers;
}

void TOrveloLib::setCustomParams(HttpRequest &request) const
{
    // The standard headers are appended after any already in the request.
    for (HttpHeader &header : headersFor(HeaderSet::Standard)) {
        request.headers.push_back(std::move(header));
    }
}

Json TOrveloLib::call(const ServiceCall &call, bool *undelivered) const
{
    HttpRequest request;
    request.method = call.method;
    request.url = m_baseUrl + call.path;
    request.headers = headersFor(call.headers, call.as);
    request.readTimeout = call.readTimeout;
    // A JSON body forces POST whatever call.method says; only a POST without one gets a form body.
    if (call.jsonBody) {
        request.method = HttpRequest::Method::Post;
        request.body = *call.jsonBody;
        request.contentType = "application/json; charset=utf-8";
    } else if (call.method == HttpRequest::Method::Post) {
        request.body = formUrlEncode(call.fields);
        request.contentType = "application/x-www-form-urlencoded";
    }
    const HttpResponse response = performHttp(request);
    if (undelivered) {
        // Undelivered means worth resending: a transport failure, no status, 5xx, 408, 429, or a
        // successful reply whose body is not a JSON object. A 404 counts as delivered; a 503 does
        // not. parse with exceptions off returns a discarded value, never an object, for bad JSON.
        const long status = response.status;
        *undelivered = response.transportFailed || status == 0 || status >= 500 || status == 408 || status == 429 ||
                       (response.ok && !Json::parse(response.body, nullptr, false).is_object());
    }
    if (!response.ok) {
        return failureReply(call.failurePrefix, response.error);
    }
    return parseReply(response.body, call.failurePrefix);
}

Json TOrveloLib::checkAppVersionRequest() const
{
    // Sends no headers at all and uses its own read time-out.
    return call({.method = HttpRequest::Method::Post,
                 .path = "/api/wl/checkAppVersion",
                 .fields = {{"kode", kClientCode}, {"os", kOsCode}, {"versi", kAppVersion}},
                 .headers = HeaderSet::None,
                 .failurePrefix = "#301 ",
                 .readTimeout = m_versionCheckTimeout});
}

Json TOrveloLib::getClientJson() const
{
    constexpr std::string_view prefix = "#355 ";
    Json reply = call({.method = HttpRequest::Method::Get,
                       .path = "/api/wl/mitra",
                       .headers = HeaderSet::ClientDevice,
                       .failurePrefix = prefix});
    // The stylesheet is rewritten only from a reply that is not a failure. A rewrite error
    // replaces the whole reply with a failure under the same prefix.
    if (replyCode(reply) != kCodeFailure) {
        try {
            rewriteStylesheet(reply);
        } catch (const std::exception &error) {
            return failureReply(prefix, error.what());
        }
    }
    return reply;
}

void TOrveloLib::rewriteStylesheet(const Json &settings) const
{
    {
        std::unique_lock lock(m_dataFolderMutex);
        // Blocks until a pending rebuild has finished. If expectDataFolder was called and
        // rebuildDataFolder never runs, this waits forever.
        m_dataFolderReady.wait(lock, [this] { return !m_dataFolderPending; });
    }
    QFile file(m_dataPath + QStringLiteral("/css/style.css"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot open " + toUtf8(file.fileName()) + ": " + toUtf8(file.errorString()));
    }
    const QString original = QString::fromUtf8(file.readAll());
    file.close();

    const Json empty = Json::object();
    // Without a data member, the placeholders are looked up in an empty object.
    const Json &data = settings.contains("data") ? settings["data"] : empty;
    struct Placeholder
    {
        QString marker;
        const char *member;
    };
    const Placeholder placeholders[] = {{QStringLiteral("[WARNA_BUTTON_LOGIN]"), "warna_button_login"},
                                        {QStringLiteral("[WARNA_HOVER_BUTTON_LOGIN]"), "warna_hover_button_login"}};
    // Lines are split and rejoined on '\n' only, so a '\r' at the end of a line stays and CRLF
    // files keep their line breaks.
    QStringList lines = original.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        for (const Placeholder &placeholder : placeholders) {
            if (line.contains(placeholder.marker, Qt::CaseInsensitive)) {
                line.replace(placeholder.marker, replyText(data, placeholder.member));
            }
        }
    }
    // The sign-in page may be loading with this stylesheet right now.
    if (const QString failure = replaceFile(file.fileName(), lines.join(QLatin1Char('\n')).toUtf8());
        !failure.isEmpty()) {
        throw std::runtime_error("Cannot write " + toUtf8(file.fileName()) + ": " + toUtf8(failure));
    }
}

QString TOrveloLib::formatDeviceId(std::uint32_t serial)
{
    // Eight upper-case hex digits, zero-padded: 0x1A2B gives 00001A2B.
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

QString TOrveloLib::GetHardDiskSerial()
{
    std::optional<std::uint32_t> serial = platform::systemVolumeSerial();
    // A zero serial counts as missing; when there is no fallback either, the id becomes 00000000.
    if (!serial || *serial == 0) {
        if (const auto fallback = platform::machineFallbackSerial()) {
            serial = fallback;
        }
    }
    return formatDeviceId(serial.value_or(0));
}

void TOrveloLib::checkDataFolder()
{
    // A failure is shown in a message box, not thrown, so construction still completes.
    const QString failure = rebuildDataFolder();
    if (!failure.isEmpty()) {
        showBox(BoxKind::Error, failure);
    }
}

QString TOrveloLib::rebuildDataFolder() const
{
    QString failure;
    // Exceptions are turned into text so that the pending flag is cleared and waiters are woken
    // whatever the outcome.
    try {
        enarvi::rebuildDataFolder(m_dataPath);
    } catch (const std::exception &error) {
        failure = QStringLiteral("Error Exception #2857: ") + QString::fromUtf8(error.what());
    }
    {
        std::lock_guard lock(m_dataFolderMutex);
        m_dataFolderPending = false;
    }
    // Notified after the lock is released; every waiting rewriteStylesheet wakes and checks the
    // flag again.
    m_dataFolderReady.notify_all();
    return failure;
}

// Must be called before a rebuild that another thread's rewriteStylesheet should wait for; once
// set, only rebuildDataFolder clears the flag.
void TOrveloLib::expectDataFolder()
{
    std::lock_guard lock(m_dataFolderMutex);
    m_dataFolderPending = true;
}

} // namespace enarvi
