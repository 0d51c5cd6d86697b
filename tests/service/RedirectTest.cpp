// Redirects: nothing that carries the member's session or a body leaves the service's own address, and
// nothing goes from https down to plain http.
#include "RecordingServer.h"
#include "service/HttpTransport.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

HttpRequest sessionPost(const std::string &url)
{
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = url;
    request.headers = {{"KEY", "rahasia"}, {"USERID", "501"}};
    request.body = "user=anggota&pass=Baca2026";
    request.contentType = "application/x-www-form-urlencoded";
    return request;
}

HttpRequest bareGet(const std::string &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

TEST(Redirect, theRulesForEachKindOfRequest)
{
    HttpRequest sessionGet = bareGet("");
    sessionGet.headers = {{"KEY", "rahasia"}};
    const struct
    {
        const char *name;
        HttpRequest request;
        const char *from;
        const char *to;
        bool followed;
    } cases[] = {
        {"session: same address", sessionPost(""), "https://layanan.id/api/a", "https://layanan.id:443/api/b", true},
        {"session: another host", sessionPost(""), "https://layanan.id/api/a", "https://lain.id/api/a", false},
        {"session: another port", sessionGet, "http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false},
        {"session: down to http", sessionGet, "https://layanan.id/a", "http://layanan.id/a", false},
        {"session: up to https", sessionGet, "http://layanan.id/a", "https://layanan.id/a", false},
        {"file: another host", bareGet(""), "https://layanan.id/pc/orv/b.pdf", "https://cdn.lain.id/b.pdf", true},
        {"file: down to http", bareGet(""), "https://layanan.id/pc/orv/b.pdf", "http://cdn.lain.id/b.pdf", false},
        {"file: not http at all", bareGet(""), "http://layanan.id/b.pdf", "file:///etc/passwd", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(redirectRefusal(row.request, row.from, row.to).empty(), row.followed);
    }
}

// On the wire: a 302 or 307 to another port ends the request as a failure that says why, and the other
// server never sees the session or the password; the same address is followed.
TEST(Redirect, aSessionRequestNeverReachesAnotherServer)
{
    test::RecordingServer service;
    test::RecordingServer elsewhere;
    for (const int status : {302, 307}) {
        SCOPED_TRACE(status);
        service.clear();
        elsewhere.clear();
        service.respondOnceWith(
            {.status = status, .reason = "Moved", .body = "", .location = elsewhere.baseUrl() + "/x"});
        const HttpResponse refused = performHttp(sessionPost(service.baseUrl() + "/api/wl/executeLogin"));
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.transportFailed);
        EXPECT_NE(refused.error.find("Redirect to another server refused"), std::string::npos) << refused.error;
        EXPECT_TRUE(elsewhere.requests().empty());

        service.respondOnceWith({.status = status, .reason = "Moved", .body = "", .location = "/api/wl/baru"});
        const HttpResponse followed = performHttp(sessionPost(service.baseUrl() + "/api/wl/executeLogin"));
        EXPECT_TRUE(followed.ok) << followed.error;
        ASSERT_EQ(service.requests().size(), 3u);
        EXPECT_EQ(service.requests()[2].target, "/api/wl/baru");
        // 307 repeats the request as it was; 302 fetches the target.
        EXPECT_EQ(service.requests()[2].method, status == 307 ? "POST" : "GET");
    }
    // A file with no session follows wherever the service sends it.
    service.clear();
    service.respondOnceWith({.status = 302, .reason = "Found", .body = "", .location = elsewhere.baseUrl() + "/b.pdf"});
    elsewhere.respondWith({.body = "%PDF-1.4", .contentType = "application/pdf"});
    const HttpResponse file = performHttp(bareGet(service.baseUrl() + "/pc/orv/b.pdf"));
    EXPECT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.body, "%PDF-1.4");
}

} // namespace
} // namespace enarvi
