/*
 * Checks pages written by the page writers: the script count must equal a baseline, tags must nest
 * and close, and every event attribute must be a double-quoted onClick that calls an app method
 * with plain arguments. checkPage walks the tags with a regex and passes each start tag's
 * attribute text to checkAttributes. checkAttributes splits that text with readAttributes the way
 * a browser would, then tests each handler with wellFormedCall. The text inside script and style
 * elements is skipped up to its closing tag, and void elements are never pushed onto the open-tag
 * stack.
 */
#include "PageOracle.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace enarvi::fuzz {
namespace {

// Elements that take no closing tag, so they never go onto the open stack.
const QSet<QString> kVoid = {QStringLiteral("area"), QStringLiteral("base"),   QStringLiteral("br"),
                             QStringLiteral("col"),  QStringLiteral("embed"),  QStringLiteral("hr"),
                             QStringLiteral("img"),  QStringLiteral("input"),  QStringLiteral("link"),
                             QStringLiteral("meta"), QStringLiteral("source"), QStringLiteral("wbr")};

// app.name('text','text',12) with optional semicolon; text holds no quote, angle bracket, ampersand or
// backslash other than \uXXXX escapes.
bool wellFormedCall(const QString &handler)
{
    static const QRegularExpression call(QStringLiteral(
        R"re(^app\.[A-Za-z]+\(((('([^'"<>&\\\r\n]|\\u[0-9a-f]{4})*')|-?[0-9]+)(,(('([^'"<>&\\\r\n]|\\u[0-9a-f]{4})*')|-?[0-9]+))*)?\);?$)re"));
    // The one handler allowed outside the app.name form, compared exactly.
    return call.match(handler).hasMatch() || handler == QLatin1String("$('#submitSearch').submit()");
}

struct Attribute
{
    QString name;
    QString value;
    // Left as a null QChar for an unquoted value or an attribute with no value.
    QChar quote; // '"', '\'' or none
};

// The attributes of a start tag as a browser reads them: a name, then perhaps "=" and a value in double
// quotes, single quotes or none. Text inside a quoted value is never a name, whatever it looks like.
QList<Attribute> readAttributes(const QString &text)
{
    QList<Attribute> attributes;
    qsizetype i = 0;
    const qsizetype size = text.size();
    const auto skipSpace = [&] {
        while (i < size && (text.at(i).isSpace() || text.at(i) == QLatin1Char('/'))) {
            ++i;
        }
    };
    while (true) {
        skipSpace();
        if (i >= size) {
            return attributes;
        }
        Attribute attribute;
        const qsizetype nameStart = i;
        // A name may start with "=" (a browser keeps it as part of the name), never with space or "/".
        ++i;
        while (i < size && !text.at(i).isSpace() && text.at(i) != QLatin1Char('/') && text.at(i) != QLatin1Char('=')) {
            ++i;
        }
        attribute.name = text.mid(nameStart, i - nameStart);
        qsizetype afterName = i;
        while (afterName < size && text.at(afterName).isSpace()) {
            ++afterName;
        }
        // Space is allowed on both sides of "=", as a browser allows it.
        if (afterName < size && text.at(afterName) == QLatin1Char('=')) {
            i = afterName + 1;
            while (i < size && text.at(i).isSpace()) {
                ++i;
            }
            if (i < size && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
                attribute.quote = text.at(i);
                const qsizetype end = text.indexOf(attribute.quote, i + 1);
                // A quote with no match runs the value to the end of the text.
                const qsizetype stop = end < 0 ? size : end;
                attribute.value = text.mid(i + 1, stop - i - 1);
                i = end < 0 ? size : end + 1;
            } else {
                const qsizetype valueStart = i;
                // An unquoted value runs to the next space, so a "/" or quote inside it stays part
                // of the value.
                while (i < size && !text.at(i).isSpace()) {
                    ++i;
                }
                attribute.value = text.mid(valueStart, i - valueStart);
            }
        }
        attributes.append(attribute);
    }
}

} // namespace

QString checkAttributes(const QString &attributes)
{
    for (const Attribute &attribute : readAttributes(attributes)) {
        // Only names beginning with "on", in any case, are checked.
        if (!attribute.name.startsWith(QLatin1String("on"), Qt::CaseInsensitive)) {
            continue;
        }
        // Only the exact name onClick passes, so onclick or onmouseover fails even with a
        // well-formed call.
        if (attribute.name != QLatin1String("onClick") || attribute.quote != QLatin1Char('"') ||
            !wellFormedCall(attribute.value)) {
            const QString quote = attribute.quote.isNull() ? QString() : QString(attribute.quote);
            return QStringLiteral("bad handler ") + attribute.name + QLatin1Char('=') + quote + attribute.value + quote;
        }
    }
    return {};
}

int countScripts(const QString &html)
{
    // Counts every case-insensitive "<script", so the text "<scripts" inside a value counts too.
    return int(html.count(QStringLiteral("<script"), Qt::CaseInsensitive));
}

QString checkPage(const QString &html, int expectedScripts)
{
    if (countScripts(html) != expectedScripts) {
        return QStringLiteral("script count %1 instead of %2").arg(countScripts(html)).arg(expectedScripts);
    }
    // Comments and the doctype match with an empty name and are passed over.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>|<!--.*?-->|<!DOCTYPE[^>]*>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList open;
    qsizetype position = 0;
    while (position < html.size()) {
        const QRegularExpressionMatch match = tag.match(html, position);
        if (!match.hasMatch()) {
            break;
        }
        position = match.capturedEnd();
        const QString name = match.captured(2).toLower();
        if (name.isEmpty()) {
            continue;
        }
        const bool closing = !match.captured(1).isEmpty();
        if (!closing) {
            if (const QString problem = checkAttributes(match.captured(3)); !problem.isEmpty()) {
                return problem;
            }
            if (name == QLatin1String("script") || name == QLatin1String("style")) {
                // Jumps to the closing tag, so that tag is read next and pops the script or style
                // that was just pushed.
                const qsizetype end = html.indexOf(QStringLiteral("</") + name, position, Qt::CaseInsensitive);
                if (end < 0) {
                    return QStringLiteral("unclosed <%1>").arg(name);
                }
                position = end;
                open.append(name);
                continue;
            }
            if (!kVoid.contains(name)) {
                open.append(name);
            }
            continue;
        }
        // A closing tag must match the most recently opened one; "</b>" with nothing open names an
        // empty opener.
        if (open.isEmpty() || open.last() != name) {
            return QStringLiteral("</%1> closes <%2>").arg(name, open.isEmpty() ? QString() : open.last());
        }
        open.removeLast();
    }
    if (!open.isEmpty()) {
        return QStringLiteral("left open: %1").arg(open.join(QLatin1Char(',')));
    }
    return {};
}

} // namespace enarvi::fuzz
