#pragma once

#include "service/Json.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QPushButton;
class QStackedWidget;
class QWebEngineView;

namespace enarvi {

class BackgroundTask;
class TFormSplash;
class TOrveloLib;

// The main window: header bar, the library view with its seven browsers, and the reader view.
class TFormMain final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormMain)

public:
    TFormMain(TOrveloLib &lib, TFormSplash &splash, QWidget *parent = nullptr);
    ~TFormMain() override;

    // True once the library settings have arrived (or their request failed).
    [[nodiscard]] bool settingsReady() const { return m_settingsReady; }

    void ShowView(QWebEngineView *browser);
    [[nodiscard]] QWebEngineView *browser(int number) const { return m_browsers.at(size_t(number - 1)); }
    [[nodiscard]] QWidget *currentView() const;
    [[nodiscard]] QWebEngineView *topBrowser() const;

    void setAboutWindow(QWidget *about) { m_about = about; }

    bool MainClosing = false;
    bool SearchRunning = false;

Q_SIGNALS:
    // Emitted when the first showing has decided what the member sees (sign-in page or an error).
    void firstShowingDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void buildHeader();
    void buildLibraryView();
    void buildReaderView();
    void onSettingsArrived(std::shared_ptr<Json> reply);
    void showSignInOrError();
    bool hasOpenBook() const;

    void btnLibraryClick();
    void btnReaderClick();
    void btnAboutClick();

    TOrveloLib &m_lib;
    TFormSplash &m_splash;
    bool m_settingsReady = false;
    bool m_shownOnce = false;
    QPixmap m_notesImage;

    QFrame *PanelHeader = nullptr;
    QPushButton *btnLibrary = nullptr;
    QPushButton *btnReader = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnAbout = nullptr;
    QStackedWidget *m_views = nullptr;
    QStackedWidget *panelBrowser = nullptr;
    QWidget *PanelReader = nullptr;
    QFrame *PanelToolbar = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    std::array<QWidget *, 3> m_tabSheets{};
    std::array<QWebEngineView *, 7> m_browsers{};
    QPointer<BackgroundTask> CurrentTask;
    QPointer<QWidget> m_about;
};

} // namespace enarvi
