#pragma once

#include "pages/Browser.h"

class QWebEngineView;

namespace enarvi {

// The page writers' view of one embedded browser.
class WebEngineBrowser final : public Browser
{
public:
    explicit WebEngineBrowser(QWebEngineView &view)
        : m_view(view)
    {
    }

    void load(const QUrl &url) override;
    void reload() override;
    void runScript(const QString &script) override;

private:
    QWebEngineView &m_view;
};

} // namespace enarvi
