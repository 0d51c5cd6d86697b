// Every request as it reaches a real loopback server: method, path, headers in order, body and type.
#include "RecordingServer.h"
#include "TestEnvironment.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <gtest/gtest.h>

#include <functional>

namespace enarvi {
namespace {

using test::RecordingServer;
using Names = std::vector<std::string>;

// Three header lists, each compared in order. Sign-in sends OS before CLIENTID, which reverses the
// client-device order.
const Names kStandardSignedIn = {"CLIENTID", "OS", "UUID", "KEY", "USERID", "USERLEVEL"};
const Names kClientDevice = {"CLIENTID", "OS", "UUID"};
const Names kLoginDevice = {"OS", "CLIENTID", "UUID"};
constexpr char kForm[] = "application/x-www-form-urlencoded";
// The content type is compared as exact text, charset included.
constexpr char kJson[] = "application/json; charset=utf-8";

// One operation as it must appear on the wire. failurePrefix is how the 500 message must begin
// when the service cannot be reached. An empty prefix only requires a non-empty message.
struct WireCase
{
    const char *name;
    std::function<Json(const TOrveloLib &)> send;
    const char *method;
    const char *path;
    Names headers;
    std::string body;        // "{UUID}" stands for the device identifier
    const char *contentType; // empty for a GET
    const char *failurePrefix;
};

// The rows are built anew on each call and shared by both loop tests. The sign-in row traces the
// encoding: é becomes %C3%A9, + becomes %2B, & becomes %26, = becomes %3D, a space becomes %20
// rather than +, and @ becomes %40. An empty password still sends "pass=". The annotation contains
// é and must arrive as the UTF-8 bytes of annotation under kJson.
std::vector<WireCase> wireCases()
{
    const QString annotation = QStringLiteral(R"({"id_konten":"7","data":[{"type":"NOTES","text":"Catatan é"}]})");
    // Some rows fix details that are easy to break. The version check sends no custom headers. The
    // password reset sends only the client-device set, although a session exists. The search body
    // orders page, keyword, field. Each chart name selects its own endpoint.
    return {
        {"version check",
         [](auto &lib) { return lib.checkAppVersionRequest(); },
         "POST",
         "/api/wl/checkAppVersion",
         {},
         "kode=BJN60783y1&os=WIN&versi=4",
         kForm,
         "#301 "},
        {"client settings", [](auto &lib) { return lib.getClientJson(); }, "GET", "/api/wl/mitra", kClientDevice, "",
         "", "#355 "},
        {"sign-in, reserved and non-ASCII characters, empty password",
         [](auto &lib) { return lib.LoginRequest(QStringLiteral("ané+b&c=d e@x.id"), QString()); }, "POST",
         "/api/wl/executeLogin", kLoginDevice, "user=an%C3%A9%2Bb%26c%3Dd%20e%40x.id&pass=&uuid={UUID}", kForm,
         " #387 "},
        {"banners", [](auto &lib) { return lib.BannerRequest(); }, "GET", "/api/wl/listBanner", kStandardSignedIn, "",
         "", "#410 "},
        {"department tree", [](auto &lib) { return lib.CategoryRequest(); }, "GET", "/api/wl/menu", kStandardSignedIn,
         "", "", "#431 "},
        {"home page", [](auto &lib) { return lib.HomeRequest(3); }, "POST", "/api/wl/listHomepage", kStandardSignedIn,
         "page=3&limit=10", kForm, "#457 "},
        {"home section", [](auto &lib) { return lib.HomeDetailRequest(QStringLiteral("12")); }, "POST",
         "/api/wl/listHomepageDetail", kStandardSignedIn, "id_homepage=12&page=1", kForm, "#484 "},
        {"category listing",
         [](auto &lib) { return lib.CategoryContentRequest(QStringLiteral("2"), QStringLiteral("5")); }, "POST",
         "/api/wl/listContentCategory", kStandardSignedIn, "id_dept=2&id_kategori=5", kForm, "#512 "},
        {"sub-category listing",
         [](auto &lib) { return lib.SubCategoryContentRequest(QStringLiteral("2"), QStringLiteral("9")); }, "POST",
         "/api/wl/listContentSubCategory", kStandardSignedIn, "id_dept=2&id_sub_kategori=9", kForm, "#540 "},
        {"top read", [](auto &lib) { return lib.ChartContentRequest(QStringLiteral("topRead"), 1); }, "POST",
         "/api/wl/listTopRead", kStandardSignedIn, "page=1", kForm, "#527 "},
        {"last read", [](auto &lib) { return lib.ChartContentRequest(QStringLiteral("lastRead"), 2); }, "POST",
         "/api/wl/listLastRead", kStandardSignedIn, "page=2", kForm, "#527 "},
        {"last viewed", [](auto &lib) { return lib.ChartContentRequest(QStringLiteral("lastView"), 10); }, "POST",
         "/api/wl/listLastView", kStandardSignedIn, "page=10", kForm, "#527 "},
        {"book detail", [](auto &lib) { return lib.DetailContentRequest(QStringLiteral("123")); }, "POST",
         "/api/wl/detailKonten", kStandardSignedIn, "id_konten=123", kForm, ""},
        {"title search",
         [](auto &lib) { return lib.SearchContentRequest(QStringLiteral("Penulis"), QStringLiteral("Tere Liye"), 2); },
         "POST", "/api/wl/searching", kStandardSignedIn, "page=2&keyword=Tere%20Liye&field=Penulis", kForm, ""},
        {"sentence search", [](auto &lib) { return lib.SearchKalimatRequest(QStringLiteral("hutan"), 1); }, "POST",
         "/api/wl/searchingKalimat", kStandardSignedIn, "page=1&keyword=hutan", kForm, ""},
        {"read permission", [](auto &lib) { return lib.ReadPermissionRequest(QStringLiteral("77")); }, "POST",
         "/api/wl/requestBaca", kStandardSignedIn, "id_konten=77", kForm, ""},
        {"book return sends id_konten first",
         [](auto &lib) {
             // The content id is the second argument, yet it opens the body ahead of the read id.
             return lib.BookReturnRequest(QStringLiteral("B1"), QStringLiteral("K2"), QStringLiteral("41"));
         },
         "POST", "/api/wl/bookReturn", kStandardSignedIn, "id_konten=K2&id_baca=B1&page_index=41", kForm, ""},
        {"annotation save", [annotation](auto &lib) { return lib.SaveAnnotationRequest(annotation); }, "POST",
         "/api/wl/saveAnotasi", kStandardSignedIn, annotation.toStdString(), kJson, ""},
        {"copied text", [](auto &lib) { return lib.SaveCopyText(QStringLiteral("{\"id_konten\":\"7\",\"data\":[]}")); },
         "POST", "/api/wl/copyText", kStandardSignedIn, "{\"id_konten\":\"7\",\"data\":[]}", kJson, ""},
        {"password reset never carries the session",
         [](auto &lib) { return lib.ForgotPasswordRequest(QStringLiteral("a@b.id")); }, "POST",
         "/api/wl/forgotPassword", kClientDevice, "username=a%40b.id", kForm, ""},
        {"read status",
         [](auto &lib) { return lib.UpdateReadStatusRequest(QStringLiteral("B1"), QStringLiteral("1")); }, "POST",
         "/api/wl/updateReadStatus", kStandardSignedIn, "id_baca=B1&status=1", kForm, ""},
        {"sign-out", [](auto &lib) { return lib.Logoutrequest(); }, "POST", "/api/wl/executeLogout", kStandardSignedIn,
         "id_user=U42", kForm, ""},
    };
}

MemberSession signedIn()
{
    return test::signedInSession();
}

// Only the first "{UUID}" is replaced, which is enough because each body holds at most one.
std::string withUuid(std::string text, const TOrveloLib &lib)
{
    const std::string marker = "{UUID}";
    if (const size_t at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), lib.UUID().toStdString());
    }
    return text;
}

TEST(RequestWire, everyOperationSendsItsMethodPathHeadersAndBody)
{
    test::TemporaryDataHome home;
    RecordingServer server;
    // With a data folder, so the client settings find the stylesheet they fill in.
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = true});
    lib.setSession(signedIn());
    for (const WireCase &row : wireCases()) {
        SCOPED_TRACE(row.name);
        // The log is cleared on every row so that the count of one covers just this operation.
        server.clear();
        const Json reply = row.send(lib);
        // The server is given no answer, so its default reply must read as code "200" for every
        // operation.
        EXPECT_EQ(replyCode(reply), "200");
        ASSERT_EQ(server.requests().size(), 1u);
        const test::WireRequest request = server.lastRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, row.path);
        EXPECT_EQ(request.version, "HTTP/1.1");
        EXPECT_EQ(request.customHeaderNames(), row.headers);
        EXPECT_EQ(request.body, withUuid(row.body, lib));
        EXPECT_EQ(request.header("Content-Type"), row.contentType);
        // Device values are checked only when custom headers were sent, and session values only
        // for the full signed-in set.
        if (!row.headers.empty()) {
            EXPECT_EQ(request.header("UUID"), lib.UUID().toStdString());
            EXPECT_EQ(request.header("CLIENTID"), "645");
            EXPECT_EQ(request.header("OS"), "WIN");
        }
        if (row.headers == kStandardSignedIn) {
            EXPECT_EQ(request.header("KEY"), "tok-123");
            EXPECT_EQ(request.header("USERID"), "U42");
            EXPECT_EQ(request.header("USERLEVEL"), "3");
        }
    }
}

// Without a session, the standard set drops to client, OS and device. With a session holding only
// a token, KEY is added but no user id or level.
TEST(RequestWire, beforeSignInTheStandardSetCarriesOnlyClientOsAndDevice)
{
    RecordingServer server;
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    (void)lib.BannerRequest();
    EXPECT_EQ(server.lastRequest().customHeaderNames(), kClientDevice);

    MemberSession partial;
    partial.token = QStringLiteral("t");
    lib.setSession(partial);
    (void)lib.BannerRequest();
    EXPECT_EQ(server.lastRequest().customHeaderNames(), (Names{"CLIENTID", "OS", "UUID", "KEY"}));
}

// When the connection fails, each operation gives code "500" and a message made of its prefix
// followed by the error text, with no data member.
TEST(RequestWire, eachOperationFailsWithItsOwnPrefixWhenTheServiceIsDown)
{
    TOrveloLib lib({.baseUrl = "http://127.0.0.1:" + std::to_string(test::closedPort()), .prepareDataFolder = false});
    lib.setSession(signedIn());
    for (const WireCase &row : wireCases()) {
        SCOPED_TRACE(row.name);
        const Json reply = row.send(lib);
        EXPECT_EQ(replyCode(reply), "500");
        const std::string msg = replyString(reply, "msg");
        EXPECT_TRUE(msg.starts_with(row.failurePrefix)) << msg;
        EXPECT_GT(msg.size(), std::string_view(row.failurePrefix).size()) << "the error text follows the prefix";
        EXPECT_FALSE(reply.contains("data"));
    }
}

// An unknown chart name is rejected before anything is sent. It still gets a #527 failure reply,
// not an empty one.
TEST(RequestWire, unknownChartTypeSendsNothingButStillReplies)
{
    RecordingServer server;
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    const Json reply = lib.ChartContentRequest(QStringLiteral("topSecret"), 1);
    EXPECT_EQ(replyCode(reply), "500");
    EXPECT_TRUE(replyString(reply, "msg").starts_with("#527 "));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace enarvi
