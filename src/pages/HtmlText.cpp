#include "HtmlText.h"

namespace enarvi {

namespace {

template<typename NeedsEscape>
bool anyOf(const QString &text, NeedsEscape needsEscape)
{
    for (const QChar c : text) {
        if (needsEscape(c.unicode())) {
            return true;
        }
    }
    return false;
}

bool htmlSpecial(char16_t u)
{
    return u == u'&' || u == u'"' || u == u'<' || u == u'>';
}

bool scriptSpecial(char16_t u)
{
    return u == u'\\' || u == u'\'' || u == u'"' || u == u'&' || u == u'<' || u == u'>' || u < 0x20 || u == 0x2028 ||
           u == 0x2029;
}

} // namespace

QString htmlEscape(const QString &text)
{
    // Most values hold nothing to escape: hand them back without building a copy.
    if (!anyOf(text, htmlSpecial)) {
        return text;
    }
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString jsStringArgument(const QString &text)
{
    if (!anyOf(text, scriptSpecial)) {
        return text;
    }
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // JavaScript escapes first, then nothing in the result may close the attribute or open markup:
        // the browser decodes the attribute before the script sees it, so HTML-special characters
        // travel as \u escapes, which survive the decoding untouched.
        if (u == u'\\' || u == u'\'' || u == u'"' || u == u'&' || u == u'<' || u == u'>' || u < 0x20 || u == 0x2028 ||
            u == 0x2029) {
            escaped += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace enarvi
