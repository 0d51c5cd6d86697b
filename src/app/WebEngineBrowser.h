#pragma once

#include "pages/Browser.h"

#include <QMetaObject>
#include <QStringList>

class QWebEngineView;

namespace enarvi {

// The page writers' view of one embedded browser.
class WebEngineBrowser final : public Browser
{
public:
    explicit WebEngineBrowser(QWebEngineView &view);
    ~WebEngineBrowser() override;
    WebEngineBrowser(const WebEngineBrowser &) = delete;
    WebEngineBrowser &operator=(const WebEngineBrowser &) = delete;

    void load(const QUrl &url) override;
    void reload() override;
    // Runs in the page on display; while a load or reload is under way, in the page it brings, once loaded.
    void runScript(const QString &script) override;

private:
    QWebEngineView &m_view;
    bool m_loading = false;
    QStringList m_waitingScripts;
    QMetaObject::Connection m_loadFinished;
};

} // namespace enarvi
