#pragma once

#include <QString>

namespace enarvi {

class Browser;

// The library views as the dispatcher and the flows see them: seven browsers, numbered 1 to 7 as
// Chromium1 … Chromium7, and the few window actions the messages lead to.
class LibraryViewHost
{
public:
    virtual ~LibraryViewHost() = default;

    // Raises the library view with browser `number` on top.
    virtual void ShowView(int number) = 0;
    // Loads a page file of the data folder into browser `number`.
    virtual void loadPageFile(int number, const QString &fileName) = 0;
    virtual Browser &browser(int number) = 0;
    virtual void runScript(int number, const QString &script) = 0;
    virtual void setHeaderVisible(bool visible) = 0;
    virtual void showRegistration() = 0;
    virtual void showForgotPassword() = 0;
    // Brings the reader view to the front.
    virtual void showReader() = 0;
};

} // namespace enarvi
