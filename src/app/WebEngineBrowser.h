#pragma once

#include "pages/Browser.h"

#include <QMetaObject>
#include <QStringList>

#include <memory>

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
    // Runs in the page on display; while a load or reload is under way, in the page the latest one brings,
    // once loaded.
    void runScript(const QString &script) override;

private:
    void beginLoad();
    void onLoadFinished();
    void runWaitingScripts();

    QWebEngineView &m_view;
    // Counts our loads; each document learns the count of the load that brought it, so the end of a
    // load we have since replaced is never taken for the end of the latest one.
    int m_loadNumber = 0;
    bool m_loading = false;
    QStringList m_waitingScripts;
    QMetaObject::Connection m_loadFinished;
    // Held only here: answers from the page reach this browser through weak references to it.
    std::shared_ptr<WebEngineBrowser *> m_self;
};

} // namespace enarvi
