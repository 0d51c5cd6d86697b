/*
 * Runs one blocking HTTP exchange over libcurl and builds form and path encodings. performHttp
 * configures an easy handle and points the body, header and progress callbacks at a Transfer on
 * its stack. It then performs the request in a loop that checks each redirect with redirectRefusal
 * before following it by hand. The callbacks record running out of memory, read time-outs and the
 * status line in Transfer, and performHttp reads these afterwards to choose the error text.
 * curl_global_init runs once per process, before the first handle is made.
 */
#include "HttpTransport.h"

#include "ServiceConfig.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <QByteArray>
#include <QUrl>

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>

namespace enarvi {
namespace {

// call_once makes the global libcurl setup thread-safe and ensures it runs before any handle is
// created.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Per-request state shared by the libcurl callbacks and performHttp. It lives on performHttp's
// stack for the whole exchange, so the callbacks' user pointers stay valid.
struct Transfer
{
    const HttpRequest *request = nullptr;
    std::string body;
    QByteArray bytes;
    std::string statusLine;
    bool readTimedOut = false;
    bool outOfMemory = false;
    // Both start at -1 so the first progress call always counts as activity and reports progress.
    curl_off_t lastReceived = -1;
    curl_off_t lastSent = -1;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
};

// A buffer of many megabytes is filled once from start to end: large pages spare most of the page
// faults that writing it would otherwise cost.
void adviseLargeBuffer([[maybe_unused]] char *data, [[maybe_unused]] size_t length)
{
#ifdef __linux__
    // Only whole 2 MiB pages inside the buffer are advised. Data at 1 MiB with length 10 MiB
    // rounds start up to 2 MiB and end down to 10 MiB, advising 8 MiB. Buffers under 8 MiB are
    // skipped.
    constexpr uintptr_t kLargePage = 2u * 1024u * 1024u;
    if (length < 4 * kLargePage) {
        return;
    }
    const auto start = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + length) & ~(kLargePage - 1);
    if (end > start) {
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    }
#endif
}

// Write callback: appends each chunk to bytes or to body, as the request chose. Returning anything
// other than size * count makes libcurl abort the transfer with an error.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    // Nothing may be thrown through libcurl: a reply too large for memory ends this request only.
    try {
        if (transfer->request->bodyAsBytes) {
            transfer->bytes.append(data, qsizetype(size * count));
        } else {
            transfer->body.append(data, size * count);
        }
    } catch (const std::bad_alloc &) {
        transfer->outOfMemory = true;
        return 0;
    }
    return size * count;
}

// Header callback, called once per header line including its CRLF. It keeps the latest status line
// and sizes the reply buffer from Content-Length.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line starts a new response (redirects, 100 Continue).
        transfer->statusLine.assign(line.substr(0, line.find_first_of("\r\n")));
    } else if (line.size() > 15 && (line[0] == 'C' || line[0] == 'c')) {
        // Size the body once from Content-Length: growing a string by appends costs page faults and copies.
        const std::string_view name = line.substr(0, 15);
        // Only these three spellings are matched. Any other casing skips the reserve, and onBody
        // still collects the body as it arrives.
        if (name == "Content-Length:" || name == "content-length:" || name == "Content-length:") {
            auto digits = line.substr(15);
            while (!digits.empty() && digits.front() == ' ') {
                digits.remove_prefix(1);
            }
            unsigned long long length = 0;
            // Parsing stops at the trailing CRLF; the check end != data requires at least one
            // digit.
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
            // A reply is sized up to what a reply can plausibly be; past that it grows as bytes arrive,
            // so a claimed length alone never takes the memory. A book file may be large.
            constexpr unsigned long long kMaxFileReserve = 1ULL << 31;
            constexpr unsigned long long kMaxReplyReserve = 16ULL << 20;
            if (ec == std::errc() && end != digits.data()) {
                try {
                    // A text reply claiming 100 MiB reserves 16 MiB; a byte reply of 2 GiB or more
                    // reserves nothing.
                    if (transfer->request->bodyAsBytes && length < kMaxFileReserve) {
                        transfer->bytes.reserve(qsizetype(length));
                        adviseLargeBuffer(transfer->bytes.data(), size_t(length));
                    } else if (!transfer->request->bodyAsBytes) {
                        transfer->body.reserve(static_cast<size_t>(std::min(length, kMaxReplyReserve)));
                    }
                } catch (const std::bad_alloc &) {
                    transfer->outOfMemory = true;
                    // Returning zero aborts the transfer, and performHttp reports outOfMemory
                    // ahead of every other cause.
                    return 0;
                }
            }
        }
    }
    return size * count;
}

// Progress callback, which libcurl calls repeatedly while the transfer runs, also when no bytes
// move. A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK; this is how both
// cancellation and the read time-out end a request.
int onProgress(void *user, curl_off_t totalDown, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *transfer = static_cast<Transfer *>(user);
    const HttpRequest &request = *transfer->request;
    if (request.cancelled && request.cancelled()) {
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    // Any change in the received or sent count resets the silence clock. Progress is reported only
    // for received bytes, and a total of 0 or less is passed as -1.
    if (down != transfer->lastReceived || up != transfer->lastSent) {
        if (down != transfer->lastReceived && request.progress) {
            request.progress(down, totalDown > 0 ? totalDown : -1);
        }
        transfer->lastReceived = down;
        transfer->lastSent = up;
        transfer->lastActivity = now;
    } else if (request.readTimeout.count() > 0 && now - transfer->lastActivity >= request.readTimeout) {
        // The flag tells performHttp that this abort was the time-out and not a cancellation.
        transfer->readTimedOut = true;
        return 1;
    }
    return 0;
}

// These deleters let unique_ptr free the handle, the header list and the MIME body on every return
// path.
struct CurlDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
struct MimeDeleter
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};

// With no status line, status 404 gives "HTTP error 404"; otherwise the server's own line, such as
// "HTTP/1.1 404 Not Found", is used.
std::string statusText(const std::string &statusLine, long status)
{
    return statusLine.empty() ? "HTTP error " + std::to_string(status) : statusLine;
}

// 300 and 304 are not followed; such a reply is returned as it is, with ok set.
bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

std::string redirectRefusal(const HttpRequest &request, const std::string &from, const std::string &to)
{
    const QUrl origin(QString::fromStdString(from));
    const QUrl target(QString::fromStdString(to));
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return "Redirect to an address that is not http or https refused";
    }
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
    };
    const bool carriesSecrets = !request.headers.empty() || request.method == HttpRequest::Method::Post ||
                                !request.parts.empty() || !request.body.empty();
    if (carriesSecrets) {
        // Scheme and host are compared case-insensitively.
        if (scheme != origin.scheme().toLower() || target.host().toLower() != origin.host().toLower() ||
            port(target) != port(origin)) {
            return "Redirect to another server refused (" + target.host().toStdString() + ")";
        }
    } else if (origin.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http")) {
        return "Redirect from https to plain http refused";
    }
    return {};
}

HttpResponse performHttp(const HttpRequest &request)
{
    initialiseCurlOnce();
    HttpResponse response;
    // Owned by a unique_ptr so every early return cleans up the handle.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        response.error = "Could not create an HTTP client";
        return response;
    }
    CURL *handle = curl.get();
    Transfer transfer;
    transfer.request = &request;
    // libcurl writes its detailed message here. The buffer must outlive curl_easy_perform, and it
    // does because it lives for the whole function.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which is needed when exchanges run on
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, hop by hop, where each target can be checked.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    if (request.keepsCookies) {
        // An empty file name turns on libcurl's cookie engine without reading any file, so cookies
        // live only in this handle.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    }
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const std::string caBundle = serviceCaBundle(); !caBundle.empty()) {
        // An extra trust anchor (a private deployment's own authority); verification itself stays on.
        curl_easy_setopt(handle, CURLOPT_CAINFO, caBundle.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (request.bodyAsBytes) {
        // Files are large: fewer, bigger reads from the socket.
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 512L * 1024L);
    }
    if (request.connectTimeout.count() > 0) {
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    }

    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    // curl_slist_append returns the list head, which is new on the first call. release keeps the
    // old head from being freed when it is part of the returned list. A failed append leaves the
    // list as it was and that header unsent.
    const auto addHeader = [&headerList](const std::string &line) {
        curl_slist *extended = curl_slist_append(headerList.get(), line.c_str());
        if (extended) {
            headerList.release();
            headerList.reset(extended);
        }
    };
    for (const HttpHeader &header : request.headers) {
        addHeader(header.name + ": " + header.value);
    }
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (!request.parts.empty()) {
        mime.reset(curl_mime_init(handle));
        for (const MultipartPart &part : request.parts) {
            curl_mimepart *field = curl_mime_addpart(mime.get());
            curl_mime_name(field, part.name.c_str());
            if (part.filePath.empty()) {
                // curl_mime_data copies the bytes into the part.
                curl_mime_data(field, part.data.data(), part.data.size());
            } else if (curl_mime_filedata(field, part.filePath.c_str()) != CURLE_OK) {
                response.error = "Cannot read " + part.filePath;
                return response;
            }
            if (!part.contentType.empty()) {
                curl_mime_type(field, part.contentType.c_str());
            }
        }
        // An empty Expect header stops libcurl from adding Expect: 100-continue for the multipart
        // body.
        addHeader("Expect:");
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());
    } else if (request.method == HttpRequest::Method::Post) {
        if (!request.contentType.empty()) {
            addHeader("Content-Type: " + request.contentType);
        }
        // No "Expect: 100-continue" round trip before larger bodies.
        addHeader("Expect:");
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl does not copy POSTFIELDS; request.body stays valid because request outlives this
        // call.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    // Set once for every hop; headerList and mime both live until the function returns.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());

    std::string url = request.url;
    CURLcode result = CURLE_OK;
    constexpr int kMostRedirects = 10;
    // Each pass performs one hop. The loop ends on a transport error, on a status that is not a
    // redirect, or on a redirect with no target. Hops 0 to 9 may follow, so at most ten redirects
    // are followed and the eleventh is refused.
    for (int hop = 0;; ++hop) {
        result = curl_easy_perform(handle);
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
        char *location = nullptr;
        if (result != CURLE_OK || !isRedirect(response.status) ||
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr) {
            break;
        }
        const std::string target = location;
        std::string refusal =
            hop >= kMostRedirects ? std::string("Too many redirects") : redirectRefusal(request, url, target);
        if (!refusal.empty()) {
            // A refused redirect counts as a transport failure even though a 3xx status came back.
            response.transportFailed = true;
            response.error = std::move(refusal);
            return response;
        }
        url = target;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        // As browsers do: 307 and 308 repeat the request as it was, the others fetch the target.
        if (response.status != 307 && response.status != 308 && request.method == HttpRequest::Method::Post) {
            // For 301, 302 and 303, a POST becomes a GET on the target and its body is not sent
            // again.
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        }
        // The redirect's own body and status line must not end up in front of the next hop's.
        transfer.body.clear();
        transfer.bytes.clear();
        transfer.statusLine.clear();
    }

    if (result != CURLE_OK) {
        response.transportFailed = true;
        // A time-out and a cancellation both end as CURLE_ABORTED_BY_CALLBACK, and a zero from the
        // write or header callback also ends as an error. The flags are checked first to tell
        // these cases apart.
        if (transfer.outOfMemory) {
            response.error = "The reply is too large for the memory available.";
        } else if (transfer.readTimedOut) {
            response.error = "Read timed out.";
        } else if (result == CURLE_ABORTED_BY_CALLBACK) {
            response.error = "The request was cancelled.";
        } else {
            // The error buffer usually holds more detail than the generic text for the code.
            response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        }
        return response;
    }
    // An HTTP error is not a transport failure: transportFailed stays false and status carries the
    // code.
    if (response.status >= 400) {
        response.error = statusText(transfer.statusLine, response.status);
        return response;
    }
    response.ok = true;
    // Moved rather than copied, so a large file body is not duplicated.
    response.body = std::move(transfer.body);
    response.bytes = std::move(transfer.bytes);
    return response;
}

// toPercentEncoding keeps only A-Z, a-z, 0-9, '-', '.', '_' and '~', and writes a space as %20,
// not '+'. For example, {{"a", "x y"}, {"b", ""}} gives a=x%20y&b=.
std::string formUrlEncode(const FormFields &fields)
{
    std::string encoded;
    for (const auto &[name, value] : fields) {
        if (!encoded.empty()) {
            encoded += '&';
        }
        encoded += QByteArray::fromStdString(name).toPercentEncoding().toStdString();
        encoded += '=';
        encoded += QByteArray::fromStdString(value).toPercentEncoding().toStdString();
    }
    return encoded;
}

// ".." becomes %2E%2E and "a/b" becomes a%2Fb; an empty segment stays empty.
std::string encodePathSegment(const std::string &segment)
{
    // "." and ".." are unreserved characters but would still move the path up when left as they are.
    if (!segment.empty() && segment.find_first_not_of('.') == std::string::npos) {
        std::string dots;
        for (size_t i = 0; i < segment.size(); ++i) {
            dots += "%2E";
        }
        return dots;
    }
    return QByteArray::fromStdString(segment).toPercentEncoding().toStdString();
}

} // namespace enarvi
