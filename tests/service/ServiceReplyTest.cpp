/*
 * Checks how service replies are read and built. replyString turns any scalar into text and
 * returns empty for an absent member, while replyText throws ReplyError on null or structured
 * values. isSuccess compares the code by its text, and isAuthFailed needs the exact message
 * together with a code other than 200. failureReply must survive a dump and reparse with its code
 * member first. The device id is always eight upper-case hex digits.
 */
#include "service/ServiceReply.h"

#include "service/OrveloLib.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

TEST(ServiceReply, valuesReadAsText)
{
    const Json holder = Json::parse(R"({"t":"Buku & <b>","i":42,"n":-7,"f":4.5,"yes":true,"no":false,"e":""})");
    const std::pair<const char *, const char *> cases[] = {
        {"t", "Buku & <b>"}, {"i", "42"},     {"n", "-7"}, {"f", "4.5"},
        {"yes", "true"},     {"no", "false"}, {"e", ""},   {"absent", ""},
    };
    for (const auto &[key, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(replyString(holder, key), expected);
    }
}

TEST(ServiceReply, nullOrStructuredMemberIsAnErrorOfTheReader)
{
    const Json holder = Json::parse(R"({"judul":null,"data":[1]})");
    EXPECT_THROW((void)replyText(holder, "judul"), ReplyError);
    EXPECT_THROW((void)replyText(holder, "data"), ReplyError);
}

TEST(ServiceReply, codeAndAuthFailure)
{
    EXPECT_TRUE(isSuccess(Json::parse(R"({"code":"200"})")));
    EXPECT_TRUE(isSuccess(Json::parse(R"({"code":200})"))) << "a numeric code compares by its decimal text";
    EXPECT_FALSE(isSuccess(Json::parse(R"({"code":null})")));
    EXPECT_FALSE(isSuccess(Json::parse(R"({"msg":"no code"})")));
    EXPECT_TRUE(isAuthFailed(Json::parse(R"({"code":"500","msg":"Auth Failed"})")));
    // The message must match exactly, so a trailing period is enough to miss.
    EXPECT_FALSE(isAuthFailed(Json::parse(R"({"code":"500","msg":"Auth Failed."})")));
    EXPECT_FALSE(isAuthFailed(Json::parse(R"({"code":"200","msg":"Auth Failed"})")));
}

TEST(ServiceReply, failureReplyKeepsErrorTextThatNeedsJsonEscaping)
{
    const Json reply = failureReply("#410 ", "bad \"quote\" \\ and\nline");
    const Json reparsed = Json::parse(reply.dump());
    EXPECT_EQ(replyString(reparsed, "msg"), "#410 bad \"quote\" \\ and\nline");
    EXPECT_EQ(reparsed.begin().key(), "code") << "members keep their order";
}

TEST(DeviceIdentifier, eightUpperCaseHexDigits)
{
    // Values are zero-padded to eight digits, so 0xABCD becomes "0000ABCD".
    EXPECT_EQ(TOrveloLib::formatDeviceId(0xABCD), "0000ABCD");
    EXPECT_EQ(TOrveloLib::formatDeviceId(0), "00000000");
    EXPECT_EQ(TOrveloLib::formatDeviceId(0xDEADBEEF), "DEADBEEF");
    // Only the format of the machine's real id is checked, not its value.
    const QString uuid = TOrveloLib::GetHardDiskSerial();
    EXPECT_EQ(uuid.size(), 8);
    EXPECT_EQ(uuid, uuid.toUpper());
    bool hex = false;
    uuid.toUInt(&hex, 16);
    EXPECT_TRUE(hex) << uuid.toStdString();
}

} // namespace
} // namespace enarvi
