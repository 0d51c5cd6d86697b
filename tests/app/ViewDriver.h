#pragma once

#include "EventWait.h"

#include <QString>
#include <QVariant>

class QWebEngineView;

namespace enarvi::test {

// Drives a real view the way a member would: runs script in its page, clicks, waits for pages.
class ViewDriver final
{
public:
    explicit ViewDriver(QWebEngineView &view)
        : m_view(view)
    {
    }

    QVariant eval(const QString &script, int timeoutMs = 10000);
    // Clicks the first element matching `selector`; false when there is none.
    bool click(const QString &selector);
    // Waits until the view shows the data-folder file `fileName` and it has finished loading.
    bool waitForPage(const QString &fileName, int timeoutMs = 60000);
    bool waitForScript(const QString &script, int timeoutMs = 30000);
    [[nodiscard]] QString fileName() const;

private:
    QWebEngineView &m_view;
};

} // namespace enarvi::test
