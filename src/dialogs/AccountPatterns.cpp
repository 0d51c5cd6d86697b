/*
 * Holds the regular-expression checks of the account windows. IsMatch compiles its pattern again
 * on every call. The e-mail and password checks each compile their expression once, into a static,
 * and reuse it. Each check counts a match only when it is found and is not empty.
 */
#include "AccountPatterns.h"

#include <QRegularExpression>

namespace enarvi {
namespace {

const QString kEmailPattern = QStringLiteral(
    R"re(^((?>[a-zA-Z\d!#$%&'*+\-/=?^_`{|}~]+\x20*|"((?=[\x01-\x7f])[^"\\]|\\[\x01-\x7f])*"\x20*)*(?<angle><))?((?!\.)(?>\.?[a-zA-Z\d!#$%&'*+\-/=?^_`{|}~]+)+|"((?=[\x01-\x7f])[^"\\]|\\[\x01-\x7f])*")@(((?!-)[a-zA-Z\d\-]+(?<!-)\.)+[a-zA-Z]{2,}|\[(((?(?<!\[)\.)(25[0-5]|2[0-4]\d|[01]?\d?\d)){4}|[a-zA-Z\d\-]*[a-zA-Z\d]:((?=[\x01-\x7f])[^\\\[\]]|\\[\x01-\x7f])+)\])(?(angle)>)$)re");

} // namespace

bool IsMatch(const QString &Input, const QString &Pattern)
{
    // Compiled on every call, so a caller that checks often pays for compiling each time.
    const QRegularExpression expression(Pattern);
    if (!expression.isValid()) {
        return false;
    }
    const QRegularExpressionMatch match = expression.match(Input);
    // A pattern that can only match the empty string, such as "x*" against "abc" at position 0,
    // counts as no match.
    return match.hasMatch() && match.capturedLength() > 0;
}

bool IsValidEmailRegEx(const QString &EmailAddress)
{
    // Compiled once on first use and shared by later calls.
    static const QRegularExpression email(kEmailPattern);
    const QRegularExpressionMatch match = email.match(EmailAddress);
    return match.hasMatch() && match.capturedLength() > 0;
}

bool validatePassword(const QString &Pass)
{
    // Compiled once, on first use, like the e-mail expression.
    static const QRegularExpression password(QStringLiteral(R"(^(?=.*[A-Za-z])(?=.*\d)[A-Za-z\d]{8,}$)"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = password.match(Pass);
    return match.hasMatch() && match.capturedLength() > 0;
}

} // namespace enarvi
