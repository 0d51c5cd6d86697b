// The e-mail and password patterns of the account windows.
#include "dialogs/AccountPatterns.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// Each address is checked with IsValidEmailRegEx. Quoted local parts, a display name with angle
// brackets and bracketed IPv4 or IPv6 literals are accepted. A domain without a dot, a one-letter
// or digit-bearing last label, doubled dots or at signs, unbalanced brackets, non-ASCII letters
// and surrounding spaces are refused.
TEST(AccountPatterns, emailAddresses)
{
    const std::pair<const char *, bool> cases[] = {
        {"anggota@lembara.id", true},
        {"nama.belakang+tag@perpus.lembara.go.id", true},
        {"a_b-c@sub-domain.example.com", true},
        {"\"nama dengan spasi\"@lembara.id", true},
        {"\"kutip \\\" dalam\"@lembara.id", true},
        {"Sari Wulandari <sari@lembara.id>", true},
        {"<sari@lembara.id>", true},
        {"user@[192.168.1.1]", true},
        {"user@[IPv6:2001:db8::1]", true},
        {"o'neil@lembara.id", true},
        {"x@lembara.museum", true},
        {"", false},
        {"tanpa-at.lembara.id", false},
        {"a@localhost", false},
        {"a@lembara.i", false},
        {"a@lembara.c0m", false},
        {"a@lembara.123", false},
        {".awal@lembara.id", false},
        {"a@-awal.lembara.id", false},
        {"a@akhir-.lembara.id", false},
        {"a@@lembara.id", false},
        {"a b@lembara.id", false},
        {"Sari <sari@lembara.id", false},
        {"sari@lembara.id>", false},
        {"user@[300.1.1.1]", false},
        {"a@lembara..id", false},
        {"a@.lembara.id", false},
        {"ané@lembara.id", false},
        {"a@lembara.id ", false},
        {" a@lembara.id", false},
    };
    // The structured binding yields each address and its expected result, and SCOPED_TRACE names
    // the address in any failure.
    for (const auto &[address, valid] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(IsValidEmailRegEx(QString::fromUtf8(address)), valid);
    }
}

// Three inputs are built to force heavy backtracking: 5000 letters with nothing after the at sign,
// a quote followed by 3000 backslashes, and 3000 "a-" labels ending in a character that cannot
// match. Each must be refused, all within five seconds in total.
TEST(AccountPatterns, pathologicalAddressesEndQuickly)
{
    QElapsedTimer timer;
    timer.start();
    const QString longLocal = QString(5000, QLatin1Char('a')) + QStringLiteral("@");
    const QString quotes = QStringLiteral("\"") + QString(3000, QLatin1Char('\\')) + QStringLiteral("@x");
    const QString labels = QStringLiteral("a@") + QStringLiteral("a-").repeated(3000) + QStringLiteral("!");
    for (const QString &input : {longLocal, quotes, labels}) {
        EXPECT_FALSE(IsValidEmailRegEx(input));
    }
    EXPECT_LT(timer.elapsed(), 5000) << "atomic groups keep the pattern from backtracking without end";
}

// From the cases, a valid password has at least eight characters, all ASCII letters or digits,
// with at least one of each. "abcdefgh" lacks a digit, "12345678" lacks a letter, "abc1234" has
// seven characters, and "!", a space or é makes it fail.
TEST(AccountPatterns, passwords)
{
    const std::pair<const char *, bool> cases[] = {
        {"abcdefgh", false}, {"abcdefg1", true}, {"ABCDEFG1", true},   {"1234567a", true},
        {"abcdef1!", false}, {"abc1234", false}, {"12345678", false},  {"abcd efg1", false},
        {"", false},         {"Baca2026", true}, {"bacaé2026", false},
    };
    for (const auto &[password, valid] : cases) {
        SCOPED_TRACE(password);
        EXPECT_EQ(validatePassword(QString::fromUtf8(password)), valid);
    }
}

// IsMatch is true only for a non-empty match. "x*" matches the empty string at the start of "abc"
// and so gives false, and a pattern that does not compile also gives false.
TEST(AccountPatterns, isMatchNeedsANonEmptyMatch)
{
    EXPECT_TRUE(IsMatch(QStringLiteral("abc"), QStringLiteral("b")));
    EXPECT_FALSE(IsMatch(QStringLiteral("abc"), QStringLiteral("x*")));
    EXPECT_FALSE(IsMatch(QStringLiteral("abc"), QStringLiteral("(unclosed")));
}

} // namespace
} // namespace enarvi
