// The `app` functions' argument rules and the messages they send.
#include "core/BridgeRules.h"

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// Each row calls translateAppCall with a function name and its arguments and compares the optional
// message it returns. An empty expectation means the call is refused and nothing is sent.
TEST(BridgeRules, callsBecomeTheirMessages)
{
    using Args = QVariantList;
    struct Case
    {
        const char *function;
        Args arguments;
        std::optional<BridgeMessage> expected;
    };
    // These are the shared search arguments. "searching" with just these two gets 1 appended as a
    // third argument, while "searchResult" passes its own number through as an integer.
    const QString k = QStringLiteral("kata");
    const QString f = QStringLiteral("Semua");
    // Among the rows: a whole double such as 3.0 is taken like qlonglong 3, true becomes 1, and
    // both category calls move their third argument to the front of the message.
    const Case cases[] = {
        {"executeLogin",
         {QStringLiteral("a@b.id"), QStringLiteral("pw")},
         BridgeMessage{QStringLiteral("login"), {QStringLiteral("a@b.id"), QStringLiteral("pw")}}},
        {"registerPage", {}, BridgeMessage{QStringLiteral("register"), {}}},
        {"forgotPass", {}, BridgeMessage{QStringLiteral("forgotPass"), {QStringLiteral("forgotPass")}}},
        {"searching", {k, f}, BridgeMessage{QStringLiteral("searching"), {k, f, 1}}},
        {"searchResult", {k, f, qlonglong(3)}, BridgeMessage{QStringLiteral("searching"), {k, f, 3}}},
        {"searchResult", {k, f, 3.0}, BridgeMessage{QStringLiteral("searching"), {k, f, 3}}},
        {"loadMoreChart", {true}, BridgeMessage{QStringLiteral("loadMoreChart"), {1}}},
        {"kategoriKonten",
         {QStringLiteral("kat"), QStringLiteral("1"), QStringLiteral("dept"), QStringLiteral("Nama")},
         BridgeMessage{QStringLiteral("kategoriKonten"),
                       {QStringLiteral("dept"), QStringLiteral("kat"), QStringLiteral("1"), QStringLiteral("Nama")}}},
        {"subKategoriKonten",
         {QStringLiteral("sub"), QStringLiteral("1"), QStringLiteral("dept"), QStringLiteral("Nama")},
         BridgeMessage{QStringLiteral("subKategoriKonten"),
                       {QStringLiteral("dept"), QStringLiteral("sub"), QStringLiteral("1"), QStringLiteral("Nama")}}},
        {"forgotPassRequest",
         {QStringLiteral("x")},
         BridgeMessage{QStringLiteral("forgotPassRequest"), {QStringLiteral("x")}}},
        // Wrong count or kind: nothing is sent.
        {"loadMoreChart", {QStringLiteral("2")}, std::nullopt},
        {"loadMoreChart", {2.5}, std::nullopt},
        {"detail", {}, std::nullopt},
        {"detail", {qlonglong(12)}, std::nullopt},
        {"detail", {QStringLiteral("1"), QStringLiteral("2")}, std::nullopt},
        {"back", {QStringLiteral("x")}, std::nullopt},
        {"noSuchFunction", {}, std::nullopt},
        {"baca", {QVariant()}, std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.function);
        // The function name is given as Latin-1 text, and the whole optional is compared, so a
        // message sent where none is expected also fails.
        EXPECT_EQ(translateAppCall(QString::fromLatin1(row.function), row.arguments), row.expected);
    }
    // This is the number of names in the table of app functions, so adding or removing a function
    // changes it.
    EXPECT_EQ(appFunctionNames().size(), 35);
}

} // namespace
} // namespace enarvi
