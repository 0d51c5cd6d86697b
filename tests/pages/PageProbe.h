#pragma once

#include "pages/Browser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class QWebEngineView;

namespace enarvi::test {

// A real browser view for page tests: loads page files, runs script in them and records every `app`
// call a page makes (a stand-in `app` that keeps the function name and the arguments as given).
class PageProbe final : public Browser
{
public:
    PageProbe();
    ~PageProbe() override;

    void load(const QUrl &url) override;
    void reload() override;
    void runScript(const QString &script) override;

    // Waits for the page in flight to finish loading; false after the time-out.
    bool waitForLoad(int timeoutMs = 20000);
    // Runs script in the page and returns its value (JSON-like types).
    QVariant eval(const QString &script, int timeoutMs = 10000);
    // The `app` calls recorded since the last clear: [{"name": …, "args": […]}].
    QJsonArray calls();
    void clearCalls();
    QString url() const;
    int loads() const { return m_loads; }
    QWebEngineView &view() { return *m_view; }

private:
    std::unique_ptr<QWebEngineView> m_view;
    void expect(const QUrl &url);

    int m_loads = 0;
    bool m_loading = false;
    // The navigation waitForLoad waits for: the end of another one (a same-page "#" link clicked just
    // before, a load the page made itself) must not end the wait.
    QUrl m_expected;
    bool m_expectedStarted = false;
};

} // namespace enarvi::test
