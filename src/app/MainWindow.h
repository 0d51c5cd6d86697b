#pragma once

#include "LibraryViewHost.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QToolButton;
class QStackedWidget;
class QWebEngineProfile;
class QWebEngineView;

namespace enarvi {

// Said when the window is closed while the service may be lending a book.
inline const QString kClosingWhileLendingText =
    QStringLiteral("Buku sedang dipinjamkan kepada Anda. Tunggu sampai buku terbuka, kembalikan buku itu, lalu "
                   "tutup aplikasi ini.");

class LibraryController;
class TFormSplash;
class TOrveloLib;
class TReaderPanel;
class WebEngineBrowser;

// The main window: header bar, the library view with its seven browsers, and the reader view.
class TFormMain final : public QWidget, public LibraryViewHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormMain)

public:
    TFormMain(std::shared_ptr<TOrveloLib> lib, TFormSplash &splash, QWidget *parent = nullptr);
    ~TFormMain() override;

    // True once the library settings have arrived (or their request failed, or the start failed).
    [[nodiscard]] bool settingsReady() const { return m_settingsReady; }
    // The window's own start failed and was told: the program ends without showing it.
    [[nodiscard]] bool startFailed() const { return m_startFailed; }
    // Seam for tests: runs inside the start's error trap, before the first page is made.
    inline static std::function<void()> startupCheck;

    // LibraryViewHost
    void ShowView(int number) override;
    void loadPageFile(int number, const QString &fileName) override;
    Browser &browser(int number) override;
    void runScript(int number, const QString &script) override;
    void setHeaderVisible(bool visible) override;
    void showRegistration() override;
    void showForgotPassword() override;
    void showReader() override;

    // The view, with its page (made on first use).
    QWebEngineView *Chromium(int number) { return ensurePage(number); }
    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] QWebEngineView *topBrowser() const;
    [[nodiscard]] LibraryController &controller() const { return *m_controller; }
    [[nodiscard]] TReaderPanel &reader() const { return *PanelReader; }
    [[nodiscard]] bool headerVisible() const;

    void setSecondaryWindows(QWidget *about, QWidget *registration, QWidget *forgotPassword);
    // Closing was accepted: the window is gone and the program ends once its last sends are out.
    [[nodiscard]] bool isEnding() const;

Q_SIGNALS:
    // Emitted when the first showing has decided what the member sees (sign-in page or an error).
    void firstShowingDone();
    // Closing was accepted and nothing is left to send: the program ends, whatever else is open.
    void programEnding();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWebEngineView *ensurePage(int number);
    void drawThroughTheGraphicsStack();
    void FormCreate();
    void FormShow();
    void buildHeader();
    void buildLibraryView();
    void buildReaderView();
    void showSignInOrError();

    void btnLibraryClick();
    void btnReaderClick();
    void btnAboutClick();

    std::shared_ptr<TOrveloLib> m_lib;
    // The engine profile of the library view's pages (the program's, living as long as the program).
    QWebEngineProfile *m_profile = nullptr;
    TFormSplash &m_splash;
    bool m_settingsReady = false;
    bool m_startFailed = false;
    bool m_shownOnce = false;
    bool m_closeAfterUploads = false;
    bool m_toldOutboxKept = false;

    QFrame *PanelHeader = nullptr;
    QToolButton *btnLibrary = nullptr;
    QToolButton *btnReader = nullptr;
    QToolButton *btnHelp = nullptr;
    QToolButton *btnAbout = nullptr;
    QStackedWidget *m_views = nullptr;
    QStackedWidget *panelBrowser = nullptr;
    TReaderPanel *PanelReader = nullptr;
    std::array<QWebEngineView *, 7> m_browsers{};
    std::array<std::unique_ptr<WebEngineBrowser>, 7> m_browserSeams;
    std::array<bool, 7> m_pageCreated{};
    LibraryController *m_controller = nullptr;
    QPointer<QWidget> m_about;
    QPointer<QWidget> m_registration;
    QPointer<QWidget> m_forgotPassword;
};

} // namespace enarvi
