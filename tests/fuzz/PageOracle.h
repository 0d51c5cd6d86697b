#pragma once

#include <QString>

namespace enarvi::fuzz {

// What must hold for every page a writer produces, whatever the replies held: every element opened is
// closed, the page has exactly its own scripts, and every click handler is a well-formed `app` call whose
// text arguments hold nothing that could end their string or the attribute. Returns the first problem.
QString checkPage(const QString &html, int expectedScripts);

int countScripts(const QString &html);

// The attribute text of one start tag: every event handler in it is an onClick with a well-formed call.
QString checkAttributes(const QString &attributes);

} // namespace enarvi::fuzz
