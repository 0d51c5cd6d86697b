#include "PageOracle.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace enarvi::fuzz {
namespace {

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
    return call.match(handler).hasMatch() || handler == QLatin1String("$('#submitSearch').submit()");
}

} // namespace

int countScripts(const QString &html)
{
    return int(html.count(QStringLiteral("<script"), Qt::CaseInsensitive));
}

QString checkPage(const QString &html, int expectedScripts)
{
    if (countScripts(html) != expectedScripts) {
        return QStringLiteral("script count %1 instead of %2").arg(countScripts(html)).arg(expectedScripts);
    }
    static const QRegularExpression tag(
        QStringLiteral(R"re(<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>|<!--.*?-->|<!DOCTYPE[^>]*>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression handler(QStringLiteral(R"re(\s(on[A-Za-z]+)\s*=\s*"([^"]*)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyHandler(QStringLiteral(R"re(\son[A-Za-z]+\s*=)re"),
                                               QRegularExpression::CaseInsensitiveOption);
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
            const QString attributes = match.captured(3);
            int handlers = 0;
            auto it = handler.globalMatch(attributes);
            while (it.hasNext()) {
                const QRegularExpressionMatch h = it.next();
                ++handlers;
                if (h.captured(1) != QLatin1String("onClick") || !wellFormedCall(h.captured(2))) {
                    return QStringLiteral("bad handler %1=\"%2\"").arg(h.captured(1), h.captured(2));
                }
            }
            // Handler names are counted outside the quoted values, where text merely looks like one.
            QString names = attributes;
            static const QRegularExpression quoted(QStringLiteral(R"re("[^"]*")re"));
            names.replace(quoted, QStringLiteral("\"\""));
            if (int(names.count(anyHandler)) != handlers) {
                return QStringLiteral("unquoted handler in <%1%2>").arg(name, attributes);
            }
            if (name == QLatin1String("script") || name == QLatin1String("style")) {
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
