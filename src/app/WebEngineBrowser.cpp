#include "WebEngineBrowser.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace enarvi {

void WebEngineBrowser::load(const QUrl &url)
{
    m_view.load(url);
}

void WebEngineBrowser::reload()
{
    m_view.reload();
}

void WebEngineBrowser::runScript(const QString &script)
{
    m_view.page()->runJavaScript(script);
}

} // namespace enarvi
