#include "ViewDriver.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace enarvi::test {

QVariant ViewDriver::eval(const QString &script, int timeoutMs)
{
    // The answer may come after we gave up waiting: it lands in state of its own, never on our stack.
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    m_view.page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    processUntil([&answer] { return answer->done; }, std::chrono::milliseconds(timeoutMs));
    return answer->value;
}

bool ViewDriver::click(const QString &selector)
{
    const QString quoted =
        QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return eval(QStringLiteral("(function(){var e=document.querySelector(%1);if(e){e.click();}return !!e;})()")
                    .arg(quoted))
        .toBool();
}

QString ViewDriver::fileName() const
{
    return m_view.url().fileName();
}

bool ViewDriver::waitForPage(const QString &fileName, int timeoutMs)
{
    return processUntil(
        [&] {
            // Asked of the document itself: the view's address changes before the new document is there.
            return eval(QStringLiteral("location.pathname.endsWith('/%1') && document.readyState === 'complete'")
                            .arg(fileName),
                        2000)
                .toBool();
        },
        std::chrono::milliseconds(timeoutMs));
}

bool ViewDriver::waitForScript(const QString &script, int timeoutMs)
{
    return processUntil([&] { return eval(script, 2000).toBool(); }, std::chrono::milliseconds(timeoutMs));
}

} // namespace enarvi::test
