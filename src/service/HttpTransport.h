#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enarvi {

struct HttpHeader
{
    std::string name;
    std::string value;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data body: inline data, or a file sent under its own name.
struct MultipartPart
{
    std::string name;
    std::string data;
    std::string filePath;
    std::string contentType;
};

struct HttpRequest
{
    enum class Method { Get, Post };

    Method method = Method::Get;
    std::string url;
    // Sent in this order, after the transport's own.
    std::vector<HttpHeader> headers;
    std::string body;
    std::string contentType;
    // When set, the body is multipart/form-data made of these parts, in this order.
    std::vector<MultipartPart> parts;
    // Longest silence allowed while waiting for the reply; zero waits without limit.
    std::chrono::milliseconds readTimeout{0};
    std::chrono::milliseconds connectTimeout{0};
    // Polled while the transfer runs; returning true abandons it.
    std::function<bool()> cancelled;
    // Called as the body arrives (received, expected or -1 when unknown).
    std::function<void(long long, long long)> progress;
    // The body goes into HttpResponse::bytes instead of `body`, for a caller that keeps it as a byte array:
    // a large file is then written once, into memory sized from Content-Length, and never copied.
    bool bodyAsBytes = false;
    // Cookies the server sets are sent back on later hops of this transfer (redirects).
    bool keepsCookies = false;
};

struct HttpResponse
{
    // False for any transport failure or an HTTP error status; error then says why.
    bool ok = false;
    // The exchange itself broke (no connection, time-out, cut off, cancelled), whatever status came first.
    bool transportFailed = false;
    long status = 0;
    std::string body;
    QByteArray bytes;
    std::string error;
};

// One blocking HTTP exchange on its own connection, in HTTP/1.1 (header names go out as written).
// Certificates are always verified; only http and https are spoken. A request that carries headers or a
// body follows a redirect only to the same scheme, host and port, so no session header or password goes
// anywhere else; any other request follows up to 10 redirects, but never from https to http. A redirect
// refused ends the request as a transport failure that says why.
HttpResponse performHttp(const HttpRequest &request);
// Why performHttp does not follow this request's redirect from `from` to `to`; empty when it does.
std::string redirectRefusal(const HttpRequest &request, const std::string &from, const std::string &to);

// application/x-www-form-urlencoded in UTF-8, fields in the given order; empty values are still sent.
std::string formUrlEncode(const FormFields &fields);

// Percent-encodes one URL path segment, so a value can never change the path it is appended to.
std::string encodePathSegment(const std::string &segment);

} // namespace enarvi
