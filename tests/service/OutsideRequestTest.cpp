// The requests made beside the catalogue: book and annotation files, region lists, registration.
#include "RecordingServer.h"
#include "TestEnvironment.h"
#include "service/OrveloLib.h"
#include "service/OutsideRequests.h"
#include "service/ServiceReply.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using test::RecordingServer;
using Names = std::vector<std::string>;

// Wraps the shared test session so that each test can sign in the same way. The wire test's header
// checks show that this session sets a key, a user id and a user level.
MemberSession signedIn()
{
    return test::signedInSession();
}

// Each name goes through downloadBookFile and must arrive as one path segment under /pc/orv/, with
// every character that could open a new segment, a query or a fragment percent-encoded. For
// example, "../../api/wl/bookReturn" arrives with each slash as %2F, so it stays inside /pc/orv/.
// A bare ".." has no slash to encode, so its dots become %2E%2E; otherwise the segment would
// resolve to the parent path.
TEST(OutsideRequests, bookFileNamesStayOnePathSegment)
{
    RecordingServer server;
    // Every pass of the loop expects this same body, so respondWith keeps serving it for each
    // later request, not only the next one.
    server.respondWith({.body = "%PDF-1.4 ..."});
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    // A full session is set so that the empty header list below shows that book downloads leave
    // the session out.
    lib.setSession(signedIn());
    const std::pair<const char *, const char *> cases[] = {
        {"buku-01.pdf", "/pc/orv/buku-01.pdf"},
        {"Buku Satu & Dua.pdf", "/pc/orv/Buku%20Satu%20%26%20Dua.pdf"},
        {"../../api/wl/bookReturn", "/pc/orv/..%2F..%2Fapi%2Fwl%2FbookReturn"},
        {"..", "/pc/orv/%2E%2E"},
        {"a?b#c", "/pc/orv/a%3Fb%23c"},
    };
    for (const auto &[name, path] : cases) {
        SCOPED_TRACE(name);
        const HttpResponse response = downloadBookFile(lib, QString::fromUtf8(name));
        EXPECT_TRUE(response.ok);
        EXPECT_EQ(response.bytes, QByteArray("%PDF-1.4 ..."));
        const test::WireRequest request = server.lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, path);
        EXPECT_EQ(request.customHeaderNames(), Names{}) << "no session headers travel with a book file";
    }
}

// Annotation files take an absolute address. The signed-in headers go only to the service's own
// origin. Any other origin gets a plain GET, and some addresses are refused before any connection
// is made.
TEST(OutsideRequests, annotationFilesCarryTheSessionOnlyToTheService)
{
    RecordingServer server;
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    lib.setSession(signedIn());
    const HttpResponse own = downloadAnnotationFile(lib, QString::fromStdString(server.baseUrl() + "/anotasi/7.json"));
    EXPECT_TRUE(own.ok);
    EXPECT_EQ(server.lastRequest().target, "/anotasi/7.json");
    // customHeaderNames is compared as an ordered list, so the order of the headers is checked as
    // well as the set: client, OS and device first, then key, user id and level.
    EXPECT_EQ(server.lastRequest().customHeaderNames(),
              (Names{"CLIENTID", "OS", "UUID", "KEY", "USERID", "USERLEVEL"}));

    // A file kept on another origin is fetched as anyone would fetch it.
    RecordingServer elsewhere;
    // The second server has its own port. A different port alone makes it another origin, so it
    // gets no session headers.
    const HttpResponse foreign = downloadAnnotationFile(lib, QString::fromStdString(elsewhere.baseUrl() + "/a.json"));
    EXPECT_TRUE(foreign.ok);
    // Exactly one request must reach the other origin. The check would also catch a doubled fetch.
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_EQ(elsewhere.lastRequest().customHeaderNames(), Names{});

    // Both request logs are emptied so that the checks after the loop see only what the refused
    // addresses caused.
    server.clear();
    elsewhere.clear();
    // Three addresses are refused: a local file, a non-web scheme, and an address on the service's
    // own host and port that carries a user name. The last one shows that user info in the address
    // is enough for a refusal, even on the service's own origin.
    for (const std::string &address : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"),
                                       "http://user@127.0.0.1:" + std::to_string(server.port()) + "/x"}) {
        SCOPED_TRACE(address);
        const HttpResponse refused = downloadAnnotationFile(lib, QString::fromStdString(address));
        EXPECT_FALSE(refused.ok);
        // A refusal is not only ok being false: it also carries an error text that can be shown.
        EXPECT_FALSE(refused.error.empty());
    }
    // Neither server saw a request, so the refusals are decided before any connection is opened.
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(server.requests().empty());
}

// What a loan's saved-annotation address comes to: nothing to fetch, a file, a file that cannot be had as
// it stands (the book still opens), or one that cannot be had just now (the opening waits for a later try).
TEST(OutsideRequests, savedAnnotationsFromEveryKindOfAnswer)
{
    using State = SavedAnnotations::State;
    RecordingServer server;
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    lib.setSession(signedIn());
    const std::string file = server.baseUrl() + "/api/wl/fileAnotasi/501-1001.json";
    // Each row pairs an address and the server's answer with the expected state. An empty address
    // and "0" both mean nothing to fetch. 404 and 410 also count as None. 403 and a non-web
    // address give Unreadable. 503, 429 and a body cut off by a reset give Unavailable. A partly
    // received file is therefore never treated as Fetched.
    const struct
    {
        const char *name;
        std::string address;
        test::WireResponse answer;
        State state;
    } cases[] = {
        {"no address", "", {}, State::None},
        {"the service's no-file mark", "0", {}, State::None},
        {"a file", file, {.body = R"({"data":[]})"}, State::Fetched},
        {"gone", file, {.status = 404, .reason = "Not Found"}, State::None},
        {"gone for good", file, {.status = 410, .reason = "Gone"}, State::None},
        {"forbidden", file, {.status = 403, .reason = "Forbidden"}, State::Unreadable},
        {"not a web address", "file:///etc/passwd", {}, State::Unreadable},
        {"service down", file, {.status = 503, .reason = "Service Unavailable"}, State::Unavailable},
        {"too many requests", file, {.status = 429, .reason = "Too Many Requests"}, State::Unavailable},
        {"cut off", file, {.body = R"({"data":[1,2,3]})", .resetAfter = 3}, State::Unavailable},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row replaces the server's answer. Rows whose address never reaches the server leave
        // it unused.
        server.respondWith(row.answer);
        const SavedAnnotations saved = fetchSavedAnnotations(lib, QString::fromStdString(row.address));
        EXPECT_EQ(saved.state, row.state);
        // Bytes are compared only for a fetched file. For the other states nothing is required of
        // them.
        if (row.state == State::Fetched) {
            EXPECT_EQ(saved.bytes.toStdString(), row.answer.body);
        }
    }
}

// Each level maps to its own path under /api/generic/. The id is appended as one percent-encoded
// segment, and Province takes none. So "31/../x" becomes "31%2F..%2Fx" and cannot climb out of the
// kelurahan path. No custom headers travel, even with a session set.
TEST(OutsideRequests, regionListsAreGetsWithoutCustomHeaders)
{
    RecordingServer server;
    // The code is the string "200", which isSuccess accepts.
    server.respondWith({.body = R"({"code":"200","data":[{"id":"31","nama":"DKI Jakarta"}]})"});
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    lib.setSession(signedIn());
    const std::tuple<RegionLevel, const char *, const char *> cases[] = {
        {RegionLevel::Province, "", "/api/generic/provinsi"},
        {RegionLevel::City, "31", "/api/generic/kota/31"},
        {RegionLevel::District, "3171", "/api/generic/kecamatan/3171"},
        {RegionLevel::Village, "31/../x", "/api/generic/kelurahan/31%2F..%2Fx"},
    };
    for (const auto &[level, id, path] : cases) {
        SCOPED_TRACE(path);
        const Json reply = regionListRequest(lib, level, QString::fromUtf8(id));
        EXPECT_TRUE(isSuccess(reply));
        EXPECT_EQ(server.lastRequest().method, "GET");
        EXPECT_EQ(server.lastRequest().target, path);
        EXPECT_EQ(server.lastRequest().customHeaderNames(), Names{});
    }
}

TEST(OutsideRequests, registrationIsAMultipartPostOfRecordAndTwoPhotos)
{
    QTemporaryDir folder;
    const QString identity = folder.filePath(QStringLiteral("ktp.JPG"));
    const QString profile = folder.filePath(QStringLiteral("saya.png"));
    // Two small files are written for the photo parts. The upper-case .JPG name must still be sent
    // as image/jpeg, and the file name must be sent as written.
    for (const auto &[path, bytes] :
         {std::pair{identity, QByteArray("\xff\xd8jpeg-bytes")}, std::pair{profile, QByteArray("\x89PNG-bytes")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    RecordingServer server;
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    lib.setSession(signedIn());
    // In the raw string the backslash escapes stay as text. The record is therefore valid JSON
    // that must reach the server byte for byte inside the data part.
    const QString record = QStringLiteral(R"({"id_mitra":"645","alamat":"Jl. Mawar\r\nRT 01"})");
    const Json reply = registrationRequest(lib, record, identity, profile);
    EXPECT_TRUE(isSuccess(reply));

    const test::WireRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/wl/executeRegistration");
    // Only the client and OS headers are sent. There is no device id and no session header,
    // although a session is set.
    EXPECT_EQ(request.customHeaderNames(), (Names{"CLIENTID", "OS"}));
    EXPECT_TRUE(request.header("Content-Type").starts_with("multipart/form-data; boundary="));
    const std::string &body = request.body;
    // Each search covers a part's disposition, its content type and the start of its payload. A
    // match proves all three at once, and its position is used below to check the order of the
    // parts.
    const size_t data = body.find("Content-Disposition: form-data; name=\"data\"\r\n"
                                  "Content-Type: application/json; charset=utf-8\r\n\r\n" +
                                  record.toStdString());
    const size_t idPhoto = body.find("Content-Disposition: form-data; name=\"foto_identitas\"; filename=\"ktp.JPG\"\r\n"
                                     "Content-Type: image/jpeg\r\n\r\n\xff\xd8jpeg-bytes");
    const size_t photo = body.find("Content-Disposition: form-data; name=\"photo\"; filename=\"saya.png\"\r\n"
                                   "Content-Type: image/png\r\n\r\n\x89PNG-bytes");
    ASSERT_NE(data, std::string::npos) << body;
    ASSERT_NE(idPhoto, std::string::npos) << body;
    ASSERT_NE(photo, std::string::npos) << body;
    // The parts must come in the order record, identity photo, then profile photo.
    EXPECT_LT(data, idPhoto);
    EXPECT_LT(idPhoto, photo);
    // No part declares a transfer encoding, so the file bytes travel raw.
    EXPECT_EQ(body.find("Content-Transfer-Encoding"), std::string::npos);
}

// Registration always answers with a JSON object. A connection failure and an unreadable photo
// file give code "500". A reply that is not an object gives an object with no code.
TEST(OutsideRequests, registrationRepliesForTransportFailureAndNonObjects)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("p.png"));
    test::writeTestFile(photo, "png");

    // This base URL points at a port where the connection is expected to fail.
    TOrveloLib down({.baseUrl = "http://127.0.0.1:" + std::to_string(test::closedPort()), .prepareDataFolder = false});
    const Json failed = registrationRequest(down, QStringLiteral("{}"), photo, photo);
    EXPECT_EQ(replyCode(failed), "500");
    EXPECT_FALSE(replyString(failed, "msg").empty());

    RecordingServer server;
    server.respondWith({.body = R"(["not","an","object"])"});
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    const Json odd = registrationRequest(lib, QStringLiteral("{}"), photo, photo);
    // An array reply becomes an object without "code", so isSuccess on it is false.
    EXPECT_TRUE(odd.is_object());
    EXPECT_FALSE(odd.contains("code"));

    const Json missingFile =
        registrationRequest(lib, QStringLiteral("{}"), folder.filePath(QStringLiteral("gone.jpg")), photo);
    EXPECT_EQ(replyCode(missingFile), "500");
}

} // namespace
} // namespace enarvi
