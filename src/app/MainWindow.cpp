#include "MainWindow.h"

#include "EngineProfile.h"
#include "LibraryController.h"
#include "OutboxSender.h"
#include "Splash.h"
#include "SystemShell.h"
#include "WebEngineBrowser.h"
#include "bridge/AppBridge.h"
#include "bridge/LibraryPage.h"
#include "core/BackgroundTask.h"
#include "core/MessageBoxes.h"
#include "core/StartupTrace.h"
#include "pages/PageWriter.h"
#include "reader/GlyphButton.h"
#include "reader/ReaderPanel.h"
#include "service/OrveloLib.h"
#include "service/Outbox.h"
#include "service/ServiceReply.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QQuickWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace enarvi {

TFormMain::TFormMain(std::shared_ptr<TOrveloLib> lib, TFormSplash &splash, QWidget *parent)
    : QWidget(parent)
    , m_lib(std::move(lib))
    , m_splash(splash)
{
    traceStartup("main window creation");
    m_controller = new LibraryController(m_lib, *this, this);
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("eNarvi Kab. Lembara"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(14);
    setFont(font);
    resize(1281, 432);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    layout->addWidget(PanelHeader);
    m_views = new QStackedWidget(this);
    layout->addWidget(m_views, 1);
    buildLibraryView();
    buildReaderView();
    drawThroughTheGraphicsStack();
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::buildHeader()
{
    PanelHeader = new QFrame(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    PanelHeader->setFixedHeight(41);
    PanelHeader->setAutoFillBackground(true);
    PanelHeader->setBackgroundRole(QPalette::Button);
    auto *row = new QHBoxLayout(PanelHeader);
    row->setContentsMargins(8, 4, 6, 4);
    row->setSpacing(6);
    btnLibrary = glyphButton(PanelHeader, QStringLiteral("btnLibrary"), 0xF00A, 20, QStringLiteral("Daftar Buku"),
                             QSize(32, 32));
    btnReader =
        glyphButton(PanelHeader, QStringLiteral("btnReader"), 0xF02D, 20, QStringLiteral("Reader Buku"), QSize(32, 32));
    btnHelp = glyphButton(PanelHeader, QStringLiteral("btnHelp"), 0xF059, 20, QStringLiteral("Bantuan"), QSize(32, 32));
    btnAbout = glyphButton(PanelHeader, QStringLiteral("btnAbout"), 0xF05A, 20, QStringLiteral("Tentang Aplikasi"),
                           QSize(32, 32));
    btnLibrary->setAccessibleDescription(QStringLiteral("Kembali ke katalog perpustakaan"));
    btnReader->setAccessibleDescription(QStringLiteral("Ke buku yang sedang dibaca"));
    btnHelp->setAccessibleDescription(QStringLiteral("Bantuan memakai aplikasi"));
    btnAbout->setAccessibleDescription(QStringLiteral("Tentang aplikasi ini"));
    row->addWidget(btnLibrary);
    row->addWidget(btnReader);
    row->addStretch(1);
    row->addWidget(btnHelp);
    row->addWidget(btnAbout);
    connect(btnLibrary, &QToolButton::clicked, this, &TFormMain::btnLibraryClick);
    connect(btnReader, &QToolButton::clicked, this, &TFormMain::btnReaderClick);
    connect(btnAbout, &QToolButton::clicked, this, &TFormMain::btnAboutClick);
}

// The pages draw through the graphics stack, each in a Qt Quick widget of its own that comes with its
// page process. A window already on screen when the first such widget arrives is made again, and the
// new one comes back without its maximised state under a window manager. A hidden Qt Quick widget from
// the start has the window made for it at once, while the pages still start only when they are used.
void TFormMain::drawThroughTheGraphicsStack()
{
    auto *anchor = new QQuickWidget(this);
    anchor->setObjectName(QStringLiteral("graphicsStackAnchor"));
    anchor->setFixedSize(0, 0);
    anchor->hide();
}

void TFormMain::buildLibraryView()
{
    panelBrowser = new QStackedWidget(m_views);
    panelBrowser->setObjectName(QStringLiteral("panelBrowser"));
    for (size_t i = 0; i < m_browsers.size(); ++i) {
        auto *view = new QWebEngineView(panelBrowser);
        view->setObjectName(QStringLiteral("Chromium%1").arg(i + 1));
        view->setContextMenuPolicy(Qt::NoContextMenu);
        m_browserSeams[i] = std::make_unique<WebEngineBrowser>(*view);
        panelBrowser->addWidget(view);
        m_browsers[i] = view;
    }
    if (startupTrace().isDebugEnabled()) {
        connect(m_browsers[0], &QWebEngineView::loadFinished, this, [view = m_browsers[0]] {
            traceStartup(qPrintable(QStringLiteral("page loaded: ") + view->url().fileName()));
        });
    }
    m_views->addWidget(panelBrowser);
    panelBrowser->setCurrentWidget(m_browsers[0]);
}

void TFormMain::buildReaderView()
{
    PanelReader = new TReaderPanel(m_lib, m_views);
    m_views->addWidget(PanelReader);
    m_controller->setReader(PanelReader);
    PanelReader->setSearchRunningFlag(m_controller->searchRunningFlag());
    const auto closeWhenDelivered = [this] {
        if (m_closeAfterUploads && !PanelReader->uploadsPending() && !m_controller->outboxSender().itemInFlight()) {
            close();
        }
    };
    connect(PanelReader, &TReaderPanel::uploadsFinished, this, closeWhenDelivered);
    connect(&m_controller->outboxSender(), &OutboxSender::itemSettled, this, closeWhenDelivered, Qt::QueuedConnection);
}

void TFormMain::FormCreate()
{
    try {
        // The settings request runs off the main thread; start-up waits for it while the splash paints.
        auto reply = std::make_shared<Json>();
        auto *task = new BackgroundTask(
            QStringLiteral("clientSettings"), {},
            [lib = m_lib, reply](const TaskContext &) { *reply = lib->getClientJson(); }, this);
        connect(task, &BackgroundTask::finished, this, [this, task, reply] {
            task->deleteLater();
            m_lib->setClientJson(std::move(*reply));
            m_settingsReady = true;
            traceStartup("library settings received");
        });
        task->start();
        traceStartup("library settings request started");
        if (startupCheck) {
            startupCheck();
        }

        // The first page, and with it the browser engine, is made while the request is out. Nothing is
        // loaded into it yet, and its page process starts only at the first showing: a page loaded or
        // started ahead of the sign-in page only makes the sign-in page come later.
        ensurePage(1);
        traceStartup("first page made");
        m_lib->clHighlighter = 65535;
        m_lib->clRectangle = 255;
        m_lib->clPen = 16711680;
    } catch (const std::exception &failure) {
        showBox(BoxKind::Warning, QStringLiteral("Startup Error : ") + QString::fromUtf8(failure.what()));
        // The window is still being built: closing it here would leave it to be shown anyway, already
        // closing. The start sees the failure once it has waited and ends without showing it.
        m_startFailed = true;
        m_settingsReady = true;
    }
}

void TFormMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // After the window is on screen, as the member expects the loading page first.
        QTimer::singleShot(0, this, &TFormMain::FormShow);
    }
}

void TFormMain::FormShow()
{
    traceStartup("main window shown");
    if (m_splash.UpdateAccepted) {
        startProgram(updaterProgramPath(), {m_splash.UpdateUrl});
        close();
        Q_EMIT firstShowingDone();
        return;
    }
    ShowView(1);
    m_browsers[0]->setFocus();
    const QString loadingPage = m_lib->DataPath() + QStringLiteral("/loading.html");
    if (QFile::exists(loadingPage)) {
        PanelHeader->hide();
        showSignInOrError();
    } else if (showBox(BoxKind::Confirmation, QStringLiteral("Harap mulai ulang aplikasi ini"), BoxButtons::OkCancel) ==
               BoxAnswer::Ok) {
        close();
    }
    Q_EMIT firstShowingDone();
}

void TFormMain::showSignInOrError()
{
    const Json &settings = m_lib->ClientJson();
    if (isSuccess(settings)) {
        // The settings are in by the first showing, so the sign-in page is the first page loaded: a
        // loading page before it would be replaced before it could be seen.
        renderLoginHtmlFile(*m_lib, browser(1));
        traceStartup("sign-in page written and loading");
    } else {
        // No sign-in page will come: the loading page stays behind the error.
        loadPageFile(1, QStringLiteral("loading.html"));
        showBox(BoxKind::Error, QStringLiteral("Error : ") + replyMessage(settings));
    }
}

QWebEngineView *TFormMain::ensurePage(int number)
{
    // A view gets its page, and with it a page process, the first time it is used: a view the member
    // never opens costs nothing.
    QWebEngineView *view = m_browsers.at(size_t(number - 1));
    if (m_pageCreated.at(size_t(number - 1))) {
        return view;
    }
    m_pageCreated[size_t(number - 1)] = true;
    if (!m_profile) {
        m_profile = &programProfile();
    }
    const std::shared_ptr<TOrveloLib> lib = m_lib;
    auto *page = new LibraryPage([lib](const QUrl &url) { return lib->isDataFileUrl(url); }, *m_profile, view);
    view->setPage(page);
    connect(&page->bridge(), &AppBridge::messageReceived, this,
            [this, number](const QString &name, const QVariantList &arguments) {
                m_controller->ProcessMessageReceived(number, name, arguments);
            });
    QWebEngineSettings *settings = view->settings();
    // Page files are local, their covers, logos and banners come from the service.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    if (number == 1) {
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    }
    return view;
}

void TFormMain::ShowView(int number)
{
    ensurePage(number);
    m_views->setCurrentWidget(panelBrowser);
    panelBrowser->setCurrentWidget(Chromium(number));
}

void TFormMain::loadPageFile(int number, const QString &fileName)
{
    browser(number).load(QUrl::fromLocalFile(m_lib->DataPath() + QLatin1Char('/') + fileName));
}

Browser &TFormMain::browser(int number)
{
    ensurePage(number);
    return *m_browserSeams.at(size_t(number - 1));
}

void TFormMain::runScript(int number, const QString &script)
{
    browser(number).runScript(script);
}

void TFormMain::setHeaderVisible(bool visible)
{
    PanelHeader->setVisible(visible);
}

bool TFormMain::headerVisible() const
{
    return !PanelHeader->isHidden();
}

void TFormMain::showRegistration()
{
    if (m_registration) {
        m_registration->show();
        m_registration->raise();
    }
}

void TFormMain::showForgotPassword()
{
    if (m_forgotPassword) {
        m_forgotPassword->show();
        m_forgotPassword->raise();
    }
}

void TFormMain::showReader()
{
    m_views->setCurrentWidget(PanelReader);
}

void TFormMain::setSecondaryWindows(QWidget *about, QWidget *registration, QWidget *forgotPassword)
{
    m_about = about;
    m_registration = registration;
    m_forgotPassword = forgotPassword;
}

QWidget *TFormMain::currentView() const
{
    return m_views->currentWidget();
}

QWebEngineView *TFormMain::topBrowser() const
{
    return qobject_cast<QWebEngineView *>(panelBrowser->currentWidget());
}

void TFormMain::btnLibraryClick()
{
    m_views->setCurrentWidget(panelBrowser);
    panelBrowser->setFocus();
}

void TFormMain::btnReaderClick()
{
    m_views->setCurrentWidget(PanelReader);
}

void TFormMain::btnAboutClick()
{
    if (m_about) {
        m_about->show();
    }
}

bool TFormMain::isEnding() const
{
    return m_controller->MainClosing;
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    const auto refusedWhileReading = [this, event] {
        if (!PanelReader->hasOpenBook()) {
            return false;
        }
        showBox(BoxKind::Warning, QStringLiteral("Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum "
                                                 "menutup aplikasi ini"));
        event->ignore();
        return true;
    };
    // The service may be lending a book right now: the window stays until the book is in the reader (and
    // then until it is returned), so no loan is left open behind a closed program.
    const auto refusedWhileLending = [this, event] {
        if (!m_controller->loanRequestOut()) {
            return false;
        }
        showBox(BoxKind::Warning, kClosingWhileLendingText);
        event->ignore();
        return true;
    };
    if (refusedWhileReading() || refusedWhileLending()) {
        return;
    }
    if (const QString outbox = m_lib->outboxPath();
        !m_toldOutboxKept && !outbox.isEmpty() && !Outbox(outbox).isEmpty()) {
        // Closing is allowed: the outbox stays for the member's next sign-in. Said once, also when the
        // close ends after the last send.
        m_toldOutboxKept = true;
        showBox(BoxKind::Information, kOutboxKeptText);
        // An opening under way may have put a book in the reader while the box was up.
        if (refusedWhileReading() || refusedWhileLending()) {
            return;
        }
    }
    m_controller->setClosing();
    if (PanelReader->uploadsPending() || m_controller->outboxSender().itemInFlight()) {
        // A returned book's documents (or an outbox item) are still on their way: the window goes, the
        // program waits for them, so nothing is lost and nothing is sent twice.
        m_closeAfterUploads = true;
        hide();
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT programEnding();
}

} // namespace enarvi
