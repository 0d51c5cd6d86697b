#pragma once

#include <QWebEnginePage>

#include <functional>

namespace enarvi {

class AppBridge;

// A page of one of the library views. Only the program's own page files (and the blank page) are loaded
// in it and see `app`; a link to a web address opens in the member's browser, anything else (a form the
// browser would send itself too) is refused.
class LibraryPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryPage)

public:
    using OwnPageTest = std::function<bool(const QUrl &url)>;

    LibraryPage(OwnPageTest isOwnPage, QWebEngineProfile &profile, QObject *parent = nullptr);

    [[nodiscard]] AppBridge &bridge() const { return *m_bridge; }
    [[nodiscard]] bool isOwnPage(const QUrl &url) const { return m_isOwnPage(url); }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    OwnPageTest m_isOwnPage;
    AppBridge *m_bridge = nullptr;
};

} // namespace enarvi
