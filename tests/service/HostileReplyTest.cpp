// Every request of the client against every kind of bad reply: always a reply object, never a crash or hang.
#include "RecordingServer.h"
#include "TestEnvironment.h"
#include "service/OrveloLib.h"
#include "service/OutsideRequests.h"
#include "service/ServiceReply.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace enarvi {
namespace {

using namespace std::chrono_literals;
using test::RecordingServer;
using test::WireResponse;

// Each entry holds a name for the trace, the call to make, and the prefix its failure message must
// start with. An empty prefix checks only that some message text is present.
struct Request
{
    const char *name;
    std::function<Json(const TOrveloLib &)> send;
    const char *prefix;
};

// The list is rebuilt for each fault. The registration row captures the photo path and sends that
// one file as both photos.
std::vector<Request> requests(const QString &photo)
{
    // A minimal annotation document, captured by value by the two rows that send one.
    const QString doc = QStringLiteral(R"({"id_konten":"1","data":[]})");
    // The sign-in prefix " #387 " begins with a space, and its failure message is checked with
    // that leading space included.
    return {
        {"version", [](auto &l) { return l.checkAppVersionRequest(); }, "#301 "},
        {"settings", [](auto &l) { return l.getClientJson(); }, "#355 "},
        {"sign-in", [](auto &l) { return l.LoginRequest(QStringLiteral("a"), QStringLiteral("b")); }, " #387 "},
        {"banners", [](auto &l) { return l.BannerRequest(); }, "#410 "},
        {"menu", [](auto &l) { return l.CategoryRequest(); }, "#431 "},
        {"home", [](auto &l) { return l.HomeRequest(1); }, "#457 "},
        {"section", [](auto &l) { return l.HomeDetailRequest(QStringLiteral("1")); }, "#484 "},
        {"category", [](auto &l) { return l.CategoryContentRequest(QStringLiteral("1"), QStringLiteral("2")); },
         "#512 "},
        {"sub-category", [](auto &l) { return l.SubCategoryContentRequest(QStringLiteral("1"), QStringLiteral("2")); },
         "#540 "},
        {"chart", [](auto &l) { return l.ChartContentRequest(QStringLiteral("topRead"), 1); }, "#527 "},
        {"detail", [](auto &l) { return l.DetailContentRequest(QStringLiteral("1")); }, ""},
        {"search", [](auto &l) { return l.SearchContentRequest(QStringLiteral("Semua"), QStringLiteral("a"), 1); }, ""},
        {"sentence", [](auto &l) { return l.SearchKalimatRequest(QStringLiteral("abc"), 1); }, ""},
        {"permission", [](auto &l) { return l.ReadPermissionRequest(QStringLiteral("1")); }, ""},
        {"return",
         [](auto &l) { return l.BookReturnRequest(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")); },
         ""},
        {"annotations", [doc](auto &l) { return l.SaveAnnotationRequest(doc); }, ""},
        {"copy", [doc](auto &l) { return l.SaveCopyText(doc); }, ""},
        {"password", [](auto &l) { return l.ForgotPasswordRequest(QStringLiteral("a@b.id")); }, ""},
        {"status", [](auto &l) { return l.UpdateReadStatusRequest(QStringLiteral("1"), QStringLiteral("1")); }, ""},
        {"sign-out", [](auto &l) { return l.Logoutrequest(); }, ""},
        {"region", [](auto &l) { return regionListRequest(l, RegionLevel::City, QStringLiteral("31")); }, ""},
        {"registration", [photo](auto &l) { return registrationRequest(l, QStringLiteral("{}"), photo, photo); }, ""},
    };
}

// Failure means the request's own failure reply; AsSent means the service's body is handed on
// unchanged; AuthFailed means the service's refusal is kept.
enum class Outcome { Failure, AsSent, AuthFailed };

struct Fault
{
    const char *name;
    WireResponse response;
    Outcome outcome;
};

std::vector<Fault> faults()
{
    // 50u << 20 is 52,428,800 'x' characters placed inside the data string, so the body is valid
    // JSON of about 50 MiB. The "claims 2 GiB" row uses 2,147,483,647 as its declared length,
    // longer than what is actually sent, so the transfer ends short and counts as a Failure.
    std::string big = R"({"code":"200","msg":"OK","data":")";
    big.append(50u << 20, 'x');
    big += "\"}";
    return {
        {"empty body", {.body = ""}, Outcome::Failure},
        {"white-space body", {.body = "  \r\n\t"}, Outcome::Failure},
        {"not JSON", {.body = "<html>502 Bad Gateway</html>"}, Outcome::Failure},
        {"JSON array", {.body = R"([{"code":"200"}])"}, Outcome::Failure},
        {"code absent", {.body = R"({"msg":"tanpa kode","data":[]})"}, Outcome::AsSent},
        {"code a number", {.body = R"({"code":200,"msg":"OK","data":[]})"}, Outcome::AsSent},
        {"nulls where text is read",
         {.body = R"({"code":"200","msg":null,"data":{"judul":null},"total":null})"},
         Outcome::AsSent},
        {"50 MB body", {.body = big}, Outcome::AsSent},
        {"slow drip", {.body = R"({"code":"200"})", .drip = 20ms}, Outcome::AsSent},
        // Only what arrives is ever held: a claimed length takes no memory of its own.
        {"claims 2 GiB, sends a little",
         {.body = R"({"code":"200"})", .claimedLength = (1ULL << 31) - 1},
         Outcome::Failure},
        // A length past what a length can be is no length at all: the body is read to the end.
        {"claims the largest length", {.body = R"({"code":"200"})", .claimedLength = ~0ULL}, Outcome::AsSent},
        {"reset mid-body", {.body = R"({"code":"200","msg":"OK","data":[1,2,3]})", .resetAfter = 10}, Outcome::Failure},
        {"HTTP 500 with a JSON body",
         {.status = 500, .reason = "Internal Server Error", .body = R"({"code":"200"})"},
         Outcome::Failure},
        {"account in use elsewhere", {.body = R"({"code":"500","msg":"Auth Failed"})"}, Outcome::AuthFailed},
    };
}

TEST(HostileReplies, everyRequestEndsInAReplyOfItsShape)
{
    test::TemporaryDataHome home;
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("p.png"));
    test::writeTestFile(photo, "png");

    RecordingServer server;
    // The data folder is prepared because the settings request writes the stylesheet into it.
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = true});
    MemberSession session;
    session.userId = QStringLiteral("1");
    session.token = QStringLiteral("t");
    // A session with a member id and token is set, so requests that need a signed-in member are
    // actually sent.
    lib.setSession(session);

    for (const Fault &fault : faults()) {
        server.respondWith(fault.response);
        // For AsSent rows the body is parsed once per fault, which includes the 50 MiB body, and
        // compared against every request's reply. The other outcomes leave this value unused.
        const Json sent = fault.outcome == Outcome::AsSent ? Json::parse(fault.response.body) : Json();
        for (const Request &request : requests(photo)) {
            SCOPED_TRACE(std::string(fault.name) + " / " + request.name);
            const Json reply = request.send(lib);
            // Whatever arrives, each request must return a JSON object, never throw, and never
            // return another JSON type.
            ASSERT_TRUE(reply.is_object());
            const bool registration = std::string_view(request.name) == "registration";
            switch (fault.outcome) {
            case Outcome::Failure:
                // For registration, an empty object also counts as a Failure outcome, and its code
                // and prefix checks are skipped.
                if (registration && reply.empty()) {
                    break; // a registration reply that is not an object reads as one without "code"
                }
                EXPECT_EQ(replyCode(reply), "500");
                EXPECT_TRUE(replyString(reply, "msg").starts_with(request.prefix)) << replyString(reply, "msg");
                // The message must carry text beyond the prefix. For the rows with an empty
                // prefix, this means the message is not empty. The cast only matches the size type
                // of the Qt string.
                EXPECT_GT(replyMessage(reply).size(), qsizetype(std::string_view(request.prefix).size()));
                break;
            case Outcome::AsSent:
                // The reply must equal the parsed body exactly, including an absent code, a
                // numeric code or null fields.
                EXPECT_TRUE(reply == sent) << "the service's own reply is handed on";
                break;
            case Outcome::AuthFailed:
                EXPECT_TRUE(isAuthFailed(reply));
                break;
            }
            // Reading what callers read never throws.
            EXPECT_NO_THROW((void)replyCode(reply));
            // Callers read the code and message from any reply, so neither read may throw,
            // whatever the body held.
            EXPECT_NO_THROW((void)replyMessage(reply));
        }
    }
}

} // namespace
} // namespace enarvi
