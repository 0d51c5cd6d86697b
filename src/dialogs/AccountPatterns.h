#pragma once

#include <QString>

namespace enarvi {

// True when `pattern` matches somewhere in `input` with a non-empty match. A pattern that does not
// compile, or a match that runs into the engine's limits, counts as no match.
bool IsMatch(const QString &Input, const QString &Pattern);

// The e-mail address check of the account windows: plain or quoted local part, a domain of labels with a
// last label of two or more letters or an address literal, optionally behind a display name in <>.
bool IsValidEmailRegEx(const QString &EmailAddress);

// At least eight characters, letters and digits only, at least one of each.
bool validatePassword(const QString &Pass);

} // namespace enarvi
