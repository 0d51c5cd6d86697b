/*
 * Sends the requests made beside the catalogue calls: the book file download, the saved-annotation
 * fetch, the region lists and the multipart registration. Caller values go into the path as one
 * encoded segment each. Only the annotation fetch takes a whole address, so it checks that address
 * first and adds the library's custom parameters only when it points at the service;
 * fetchSavedAnnotations then sorts the outcome into the SavedAnnotations states.
 */
#include "OutsideRequests.h"

#include "OrveloLib.h"
#include "ServiceReply.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace enarvi {

using namespace std::chrono_literals;

std::string bookFileUrl(const TOrveloLib &lib, const QString &fileName)
{
    return lib.baseUrl() + "/pc/orv/" + encodePathSegment(toUtf8(fileName));
}

HttpResponse downloadBookFile(const TOrveloLib &lib, const QString &fileName,
                              std::function<void(long long, long long)> progress, std::function<bool()> cancelled)
{
    HttpRequest request;
    request.url = bookFileUrl(lib, fileName);
    request.connectTimeout = 60s;
    request.readTimeout = 60s;
    request.progress = std::move(progress);
    request.cancelled = std::move(cancelled);
    request.bodyAsBytes = true;
    // Cookies are kept for this transfer, but no custom parameters from the library are added.
    request.keepsCookies = true;
    return performHttp(request);
}

bool isServiceAddress(const TOrveloLib &lib, const QString &address)
{
    // The service address is parsed leniently and the candidate strictly; a candidate with user
    // info never matches.
    const QUrl service(fromUtf8(lib.baseUrl()));
    const QUrl target(address, QUrl::StrictMode);
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return target.isValid() && target.scheme() == service.scheme() && target.host() == service.host() &&
           port(target) == port(service) && target.userInfo().isEmpty();
}

HttpResponse downloadAnnotationFile(const TOrveloLib &lib, const QString &address)
{
    const QUrl target(address, QUrl::StrictMode);
    const bool web = target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
    // Only absolute http or https addresses with a host and no user info go out; anything else
    // gets a response holding just the error text, and no request is made.
    if (!target.isValid() || !web || target.host().isEmpty() || !target.userInfo().isEmpty()) {
        HttpResponse refused;
        refused.error = "The annotation address is not a web address";
        return refused;
    }
    HttpRequest request;
    request.url = toUtf8(address);
    // The session goes to the service alone; a file kept elsewhere is fetched as anyone would.
    if (isServiceAddress(lib, address)) {
        lib.setCustomParams(request);
    }
    return performHttp(request);
}

SavedAnnotations fetchSavedAnnotations(const TOrveloLib &lib, const QString &address)
{
    SavedAnnotations saved;
    // An empty address or "0" means nothing is saved: the state stays None and no request is made.
    if (address.isEmpty() || address == QLatin1String("0")) {
        return saved;
    }
    const HttpResponse response = downloadAnnotationFile(lib, address);
    if (response.ok && response.status == 200) {
        saved.state = SavedAnnotations::State::Fetched;
        saved.bytes = QByteArray::fromStdString(response.body);
        return saved;
    }
    saved.reason = QString::fromStdString(response.error);
    const long status = response.status;
    // 404 and 410 also read as None, but the error text stays in `reason`.
    if (!response.transportFailed && (status == 404 || status == 410)) {
        // The service keeps no marks of this member for this book.
        return saved;
    }
    // Failures worth trying later are Unavailable: a broken exchange, any 5xx, 408 or 429. Every
    // other outcome, such as 403 or a 204 without a file, is Unreadable.
    const bool passing = response.transportFailed || status >= 500 || status == 408 || status == 429;
    saved.state = passing ? SavedAnnotations::State::Unavailable : SavedAnnotations::State::Unreadable;
    return saved;
}

Json regionListRequest(const TOrveloLib &lib, RegionLevel level, const QString &parentId)
{
    std::string path;
    switch (level) {
    case RegionLevel::Province:
        path = "/api/generic/provinsi";
        break;
    case RegionLevel::City:
        path = "/api/generic/kota/" + encodePathSegment(toUtf8(parentId));
        break;
    case RegionLevel::District:
        path = "/api/generic/kecamatan/" + encodePathSegment(toUtf8(parentId));
        break;
    case RegionLevel::Village:
        path = "/api/generic/kelurahan/" + encodePathSegment(toUtf8(parentId));
        break;
    }
    return lib.call({.method = HttpRequest::Method::Get, .path = path, .headers = HeaderSet::None});
}

std::string imageContentType(const QString &path)
{
    // Only the last suffix counts, in any case: "scan.JPG" gives "image/jpeg", "scan.tar.png"
    // gives "image/png", and "scan.gif" gives the generic byte type.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return "image/jpeg";
    }
    if (suffix == QLatin1String("png")) {
        return "image/png";
    }
    return "application/octet-stream";
}

Json registrationRequest(const TOrveloLib &lib, const QString &record, const QString &identityPhoto,
                         const QString &profilePhoto)
{
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = lib.baseUrl() + "/api/wl/executeRegistration";
    request.headers = lib.headersFor(HeaderSet::ClientOs);
    request.parts = {
        {.name = "data", .data = toUtf8(record), .contentType = "application/json; charset=utf-8"},
        {.name = "foto_identitas",
         .filePath = QFile::encodeName(identityPhoto).toStdString(),
         .contentType = imageContentType(identityPhoto)},
        {.name = "photo",
         .filePath = QFile::encodeName(profilePhoto).toStdString(),
         .contentType = imageContentType(profilePhoto)},
    };
    const HttpResponse response = performHttp(request);
    // The prefix is empty, so the reply is code "500" with the bare error text.
    if (!response.ok) {
        return failureReply("", response.error);
    }
    // The HTTP status is not checked: a body that parses as an object is returned as it is, and
    // any other body becomes an empty object, which isSuccess reads as no success.
    Json reply = Json::parse(response.body, nullptr, /*allow_exceptions=*/false);
    return reply.is_object() ? reply : Json::object();
}

} // namespace enarvi
