#include "WebEngineBrowser.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace enarvi {

WebEngineBrowser::WebEngineBrowser(QWebEngineView &view)
    : m_view(view)
{
    m_loadFinished = QObject::connect(&m_view, &QWebEngineView::loadFinished, &m_view, [this] {
        m_loading = false;
        const QStringList scripts = std::exchange(m_waitingScripts, {});
        for (const QString &script : scripts) {
            m_view.page()->runJavaScript(script);
        }
    });
}

WebEngineBrowser::~WebEngineBrowser()
{
    QObject::disconnect(m_loadFinished);
}

void WebEngineBrowser::load(const QUrl &url)
{
    m_loading = true;
    m_view.load(url);
}

void WebEngineBrowser::reload()
{
    m_loading = true;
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

} // namespace enarvi
