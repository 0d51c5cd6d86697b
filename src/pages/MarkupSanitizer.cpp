/*
 * Filters service markup for display and checks colour values. sanitizeMarkup scans the input with
 * one tag pattern and copies the text between tags with "<" and ">" escaped. It drops comments and
 * some elements together with their content, and rebuilds allow-listed tags from their lowercase
 * name and the attributes cleanAttributes keeps. It also tracks open elements, so a closing tag
 * never reaches outside the value and every element is closed at the end. Disallowed elements lose
 * their tags but keep their text.
 */
#include "MarkupSanitizer.h"

#include "HtmlText.h"

#include <QRegularExpression>
#include <QSet>

namespace enarvi {
namespace {

const QSet<QString> &allowedElements()
{
    static const QSet<QString> names = {
        QStringLiteral("a"),     QStringLiteral("abbr"),  QStringLiteral("b"),      QStringLiteral("blockquote"),
        QStringLiteral("br"),    QStringLiteral("cite"),  QStringLiteral("code"),   QStringLiteral("dd"),
        QStringLiteral("div"),   QStringLiteral("dl"),    QStringLiteral("dt"),     QStringLiteral("em"),
        QStringLiteral("h1"),    QStringLiteral("h2"),    QStringLiteral("h3"),     QStringLiteral("h4"),
        QStringLiteral("h5"),    QStringLiteral("h6"),    QStringLiteral("hr"),     QStringLiteral("i"),
        QStringLiteral("img"),   QStringLiteral("li"),    QStringLiteral("mark"),   QStringLiteral("ol"),
        QStringLiteral("p"),     QStringLiteral("pre"),   QStringLiteral("q"),      QStringLiteral("s"),
        QStringLiteral("small"), QStringLiteral("span"),  QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"),   QStringLiteral("table"), QStringLiteral("tbody"),  QStringLiteral("td"),
        QStringLiteral("th"),    QStringLiteral("thead"), QStringLiteral("tr"),     QStringLiteral("u"),
        QStringLiteral("ul"),
    };
    return names;
}

// Elements whose content is code or a document of its own: dropped together with everything inside.
const QSet<QString> &droppedWithContent()
{
    static const QSet<QString> names = {
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("iframe"),   QStringLiteral("object"),
        QStringLiteral("embed"),    QStringLiteral("template"), QStringLiteral("noscript"), QStringLiteral("svg"),
        QStringLiteral("math"),     QStringLiteral("textarea"), QStringLiteral("title"),    QStringLiteral("xmp"),
        QStringLiteral("frameset"), QStringLiteral("frame"),    QStringLiteral("noembed"),  QStringLiteral("plaintext"),
    };
    return names;
}

// Void elements are never pushed on the open stack, so a closing tag like </br> finds nothing and
// is dropped.
bool isVoidElement(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img");
}

bool safeAddress(const QString &address)
{
    const QString trimmed = address.trimmed().toLower();
    return trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")) ||
           trimmed.startsWith(QLatin1String("mailto:")) || trimmed.startsWith(QLatin1Char('#'));
}

// "&amp;" is decoded last, so each value is decoded only once: "&amp;lt;" becomes "&lt;", not "<".
// Other entities stay as text, and their "&" is escaped again on output.
QString decodeAttribute(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

QString cleanAttributes(const QString &element, const QString &attributes)
{
    // A name, then an optional value in double quotes, single quotes or bare. Only one of groups 2
    // to 4 can match, so joining them gives the value, which is empty when there is none.
    static const QRegularExpression attribute(
        QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?)re"));
    QString kept;
    auto it = attribute.globalMatch(attributes);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).toLower();
        const QString value = decodeAttribute(match.captured(2) + match.captured(3) + match.captured(4));
        bool keep = false;
        if (name == QLatin1String("href")) {
            keep = element == QLatin1String("a") && safeAddress(value);
        } else if (name == QLatin1String("src")) {
            keep =
                element == QLatin1String("img") && safeAddress(value) && !value.trimmed().startsWith(QLatin1Char('#'));
        } else {
            // Every other attribute is dropped, event handlers and style among them.
            keep = name == QLatin1String("class") || name == QLatin1String("title") || name == QLatin1String("alt") ||
                   name == QLatin1String("width") || name == QLatin1String("height") ||
                   name == QLatin1String("colspan") || name == QLatin1String("rowspan");
        }
        if (keep) {
            // Each kept attribute is rewritten in double quotes with its value escaped, so it
            // cannot end its quote; a repeated attribute is written once per occurrence.
            kept += QLatin1Char(' ') + name + QStringLiteral("=\"") + htmlEscape(value) + QLatin1Char('"');
        }
    }
    if (element == QLatin1String("a") && kept.contains(QLatin1String(" href="))) {
        kept += QStringLiteral(" rel=\"noopener noreferrer\"");
    }
    return kept;
}

} // namespace

QString sanitizeMarkup(const QString &markup)
{
    // Group 1 is the closing slash, 2 the name, 3 the attribute text and 4 a self-closing slash; a
    // comment matches with all of them empty. Text like "< b" or "<1" is no tag and is escaped as
    // text.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<(/?)([A-Za-z][A-Za-z0-9]*)((?:\s+[^>]*?)?)\s*(/?)>|<!--.*?-->)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QString result;
    result.reserve(markup.size());
    qsizetype position = 0;
    // Holds the name of a dropped element whose closing tag is awaited; it is empty while not
    // skipping.
    QString skippingUntil;
    // Elements opened and not yet closed: a value can neither close the page's own elements nor leave
    // its own open.
    QStringList open;
    auto it = tag.globalMatch(markup);
    // Only "<" and ">" are escaped, so entities already in the text stay intact.
    const auto appendText = [&result](QStringView text) {
        for (const QChar c : text) {
            if (c == QLatin1Char('<')) {
                result += QLatin1String("&lt;");
            } else if (c == QLatin1Char('>')) {
                result += QLatin1String("&gt;");
            } else {
                result += c;
            }
        }
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (skippingUntil.isEmpty()) {
            appendText(QStringView(markup).mid(position, match.capturedStart() - position));
        }
        position = match.capturedEnd();
        if (match.captured(2).isEmpty()) {
            continue; // a comment
        }
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        // Nesting is not counted. In "<script><script></script>x</script>" the first closing tag
        // ends the skip, "x" is kept as text and the last tag is dropped.
        if (!skippingUntil.isEmpty()) {
            if (closing && name == skippingUntil) {
                skippingUntil.clear();
            }
            continue;
        }
        if (droppedWithContent().contains(name)) {
            if (!closing && match.captured(4).isEmpty()) {
                skippingUntil = name;
            }
            continue;
        }
        if (!allowedElements().contains(name)) {
            continue;
        }
        if (!closing) {
            result += QLatin1Char('<') + name + cleanAttributes(name, match.captured(3)) + QLatin1Char('>');
            if (!isVoidElement(name)) {
                open.append(name);
            }
            continue;
        }
        // Finds the innermost open element of that name and closes everything opened after it
        // first. "<b><i>x</b>" becomes "<b><i>x</i></b>", and a later "</i>" is dropped.
        const qsizetype at = open.lastIndexOf(name);
        if (at < 0) {
            continue; // closes nothing of its own
        }
        while (open.size() > at) {
            result += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
        }
    }
    if (skippingUntil.isEmpty()) {
        appendText(QStringView(markup).mid(position));
    }
    while (!open.isEmpty()) {
        result += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    }
    return result;
}

QString cssColour(const QString &value)
{
    // Accepts up to 64 characters of letters, digits, "#", "(", ")", ",", ".", "%", "-" and
    // spaces. "#ff0000" and "rgb(0, 0, 0)" are kept trimmed; anything with ";", "{", "}" or ":"
    // yields an empty string.
    static const QRegularExpression plain(QStringLiteral(R"re(^\s*[#A-Za-z0-9(),.%\s-]{1,64}\s*$)re"));
    return plain.match(value).hasMatch() ? value.trimmed() : QString();
}

} // namespace enarvi
