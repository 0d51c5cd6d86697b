#include "LibraryPage.h"

#include "AppBridge.h"
#include "app/SystemShell.h"

#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace enarvi {

LibraryPage::LibraryPage(OwnPageTest isOwnPage, QWebEngineProfile &profile, QObject *parent)
    : QWebEnginePage(&profile, parent)
    , m_isOwnPage(std::move(isOwnPage))
    , m_bridge(new AppBridge(*this))
{
    auto *channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("bridge"), m_bridge);
    setWebChannel(channel);

    QWebEngineScript script;
    script.setName(QStringLiteral("app"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(AppBridge::injectedScript());
    scripts().insert(script);
}

bool LibraryPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Our pages hand every form to `app`. A form the browser sends itself (Enter pressed before the page's
    // script took the form over) would put what was typed, a password too, into an address and reload.
    if (type == NavigationTypeFormSubmitted) {
        return false;
    }
    if (url == QUrl(QStringLiteral("about:blank")) || m_isOwnPage(url)) {
        return true;
    }
    // A link in a synopsis or a banner target: the member's own browser shows it, never this view.
    if (isMainFrame && type == NavigationTypeLinkClicked) {
        openWebAddress(url.toString());
    }
    return false;
}

QWebEnginePage *LibraryPage::createWindow(WebWindowType)
{
    return nullptr;
}

} // namespace enarvi
