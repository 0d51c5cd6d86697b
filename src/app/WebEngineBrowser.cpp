#include "WebEngineBrowser.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace enarvi {

namespace {

const QString kLoadNumberScript = QStringLiteral("load number");

} // namespace

WebEngineBrowser::WebEngineBrowser(QWebEngineView &view)
    : m_view(view)
    , m_self(std::make_shared<WebEngineBrowser *>(this))
{
    m_loadFinished = QObject::connect(&m_view, &QWebEngineView::loadFinished, &m_view, [this] { onLoadFinished(); });
}

WebEngineBrowser::~WebEngineBrowser()
{
    QObject::disconnect(m_loadFinished);
}

void WebEngineBrowser::load(const QUrl &url)
{
    beginLoad();
    m_view.load(url);
}

void WebEngineBrowser::reload()
{
    beginLoad();
    m_view.reload();
}

void WebEngineBrowser::runScript(const QString &script)
{
    // A script meant for a page that is being (re)loaded would otherwise run in the old one and be lost.
    if (m_loading) {
        m_waitingScripts.append(script);
        return;
    }
    m_view.page()->runJavaScript(script);
}

void WebEngineBrowser::beginLoad()
{
    ++m_loadNumber;
    m_loading = true;
    // Kept out of the page's own world: the page's scripts neither see nor change it.
    QWebEngineScriptCollection &scripts = m_view.page()->scripts();
    for (const QWebEngineScript &old : scripts.find(kLoadNumberScript)) {
        scripts.remove(old);
    }
    QWebEngineScript number;
    number.setName(kLoadNumberScript);
    number.setInjectionPoint(QWebEngineScript::DocumentCreation);
    number.setWorldId(QWebEngineScript::ApplicationWorld);
    number.setRunsOnSubFrames(false);
    number.setSourceCode(QStringLiteral("window.enarviLoadNumber = %1;").arg(m_loadNumber));
    scripts.insert(number);
}

void WebEngineBrowser::onLoadFinished()
{
    if (!m_loading) {
        return;
    }
    // A reload asked for while an earlier load still ran ends that load first; the scripts wait for
    // the document of the latest one.
    const std::weak_ptr<WebEngineBrowser *> self = m_self;
    const int expected = m_loadNumber;
    m_view.page()->runJavaScript(QStringLiteral("window.enarviLoadNumber"), QWebEngineScript::ApplicationWorld,
                                 [self, expected](const QVariant &number) {
                                     // The answer may come after this browser is gone.
                                     const auto alive = self.lock();
                                     if (!alive) {
                                         return;
                                     }
                                     WebEngineBrowser &browser = **alive;
                                     // A document without a number is an error page of the latest load.
                                     const bool latest = !number.isValid() || number.toInt() == expected;
                                     if (browser.m_loading && expected == browser.m_loadNumber && latest) {
                                         browser.runWaitingScripts();
                                     }
                                 });
}

void WebEngineBrowser::runWaitingScripts()
{
    m_loading = false;
    const QStringList scripts = std::exchange(m_waitingScripts, {});
    for (const QString &script : scripts) {
        m_view.page()->runJavaScript(script);
    }
}

} // namespace enarvi
