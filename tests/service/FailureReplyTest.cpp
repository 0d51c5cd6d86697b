// What a request returns when the transfer or the reply goes wrong: always a reply object.
#include "RecordingServer.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using namespace std::chrono_literals;
using test::RecordingServer;
using test::WireResponse;

// Each row gives the wire reply the server sends and the exact message the banner request must
// turn it into.
struct FailureCase
{
    const char *name;
    WireResponse response;
    std::string expectedMsg; // exact, or empty to check only the prefix
};

TEST(FailureReply, badRepliesBecomeTheRequestsFailureReply)
{
    // Every message starts with "#410 ", the banner request's prefix. A non-2xx status fails even
    // when its body is valid JSON with code "200".
    const FailureCase cases[] = {
        {"HTTP 500 is a transport failure, not the service's body",
         {.status = 500, .reason = "Internal Server Error", .body = R"({"code":"200","data":[]})"},
         "#410 HTTP/1.1 500 Internal Server Error"},
        {"empty body", {.body = ""}, "#410 The service sent an empty reply"},
        {"white-space body", {.body = " \r\n\t "}, "#410 The service sent an empty reply"},
        {"not JSON", {.body = "<html>gateway</html>"}, "#410 The service's reply is not valid JSON"},
        {"truncated JSON", {.body = R"({"code":"200","data":[)"}, "#410 The service's reply is not valid JSON"},
        {"JSON array", {.body = R"([{"code":"200"}])"}, "#410 The service's reply is not a JSON object"},
        {"JSON text", {.body = R"("200")"}, "#410 The service's reply is not a JSON object"},
    };
    RecordingServer server;
    // One library and one server serve all rows; respondWith changes only the reply to the next
    // request.
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    for (const FailureCase &row : cases) {
        SCOPED_TRACE(row.name);
        server.respondWith(row.response);
        const Json reply = lib.BannerRequest();
        // Every row must produce the failure shape: code "500", a message, and no "data" key at
        // all.
        EXPECT_EQ(replyCode(reply), "500");
        EXPECT_EQ(replyString(reply, "msg"), row.expectedMsg);
        EXPECT_FALSE(reply.contains("data"));
    }
}

TEST(FailureReply, connectionRefusedCarriesTheTransportError)
{
    TOrveloLib lib({.baseUrl = "http://127.0.0.1:" + std::to_string(test::closedPort()), .prepareDataFolder = false});
    // No server listens at closedPort, so the transfer itself fails. Searching for "onnect" below
    // matches both "Connect" and "connect".
    const Json reply = lib.DetailContentRequest(QStringLiteral("1"));
    EXPECT_EQ(replyCode(reply), "500");
    // The detail request has no prefix: the message is the bare error text.
    EXPECT_NE(replyString(reply, "msg").find("onnect"), std::string::npos) << replyString(reply, "msg");
}

TEST(FailureReply, versionCheckGivesUpAfterItsReadTimeOut)
{
    RecordingServer server;
    // The server accepts the connection but never answers, so only the version check's own read
    // timeout can end the request.
    server.respondWith({.silent = true});
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    lib.setVersionCheckTimeout(300ms);
    const auto started = std::chrono::steady_clock::now();
    const Json reply = lib.checkAppVersionRequest();
    // With a 300 ms timeout, the call must return well under the 5 s bound. A fixed deadline
    // confirms the timeout was actually applied.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(replyCode(reply), "500");
    EXPECT_EQ(replyString(reply, "msg"), "#301 Read timed out.");
}

TEST(FailureReply, serviceRefusalsKeepTheirOwnMessage)
{
    RecordingServer server;
    // A reply whose own code is "500" comes from the service, not a failed transfer, so its
    // message is kept and isAuthFailed recognises it.
    server.respondWith({.body = R"({"code":"500","msg":"Auth Failed"})"});
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    const Json reply = lib.HomeRequest(1);
    EXPECT_TRUE(isAuthFailed(reply));
}

} // namespace
} // namespace enarvi
