#include "Startup.h"

#include "MainWindow.h"
#include "Splash.h"
#include "annotations/AnnotSettings.h"
#include "annotations/AnnotationTools.h"
#include "annotations/Notes.h"
#include "annotations/StickyNotes.h"
#include "core/MessageBoxes.h"
#include "core/StartupTrace.h"
#include "dialogs/About.h"
#include "dialogs/ForgotPass.h"
#include "dialogs/InfoBuku.h"
#include "dialogs/UserRegister.h"
#include "reader/ReaderPanel.h"
#include "service/ServiceConfig.h"

#include <QApplication>
#include <QDebug>
#include <QScreen>

namespace enarvi {
namespace {

// Without a window manager (a bare X server) "maximised" means nothing: cover the screen ourselves.
void showMaximizedOnScreen(QWidget &window)
{
    if (const QScreen *screen = window.screen()) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
}

} // namespace

Startup::Startup()
    : m_quit([] { QCoreApplication::quit(); })
{
}

Startup::~Startup()
{
    // The windows use the service client, which the splash owns: it goes last.
    m_annotationTools.reset();
    m_main.reset();
    m_registrasi.reset();
    m_sticky.reset();
    m_notes.reset();
    m_infoBuku.reset();
    m_annotSettings.reset();
    m_forgotPass.reset();
    m_about.reset();
    m_splash.reset();
}

Startup::Outcome Startup::prepare()
{
    m_splash = std::make_unique<TFormSplash>();
    showMaximizedOnScreen(*m_splash);
    m_splash->repaint();

    traceStartup("windows");
    m_main = std::make_unique<TFormMain>(m_splash->orveloLib(), *m_splash);
    createSecondaryWindows();
    while (!(m_splash->completed && m_main->settingsReady())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    m_splash->hide();
    traceStartup("start-up wait over");
    if (m_splash->terminateRequested || m_main->startFailed()) {
        return Outcome::Ended;
    }
    showMaximizedOnScreen(*m_main);
    return Outcome::Running;
}

void Startup::createSecondaryWindows()
{
    m_registrasi = std::make_unique<TFormRegistrasi>(m_splash->orveloLib());
    m_sticky = std::make_unique<TFormSticky>();
    m_notes = std::make_unique<TFormNotes>();
    m_infoBuku = std::make_unique<TFormInfoBuku>();
    m_annotSettings = std::make_unique<TFormAnnotSettings>(m_colours);
    m_annotationTools =
        std::make_unique<AnnotationTools>(m_main->reader(), *m_sticky, *m_notes, *m_annotSettings, m_colours);
    m_forgotPass = std::make_unique<TFormForgotPass>(m_splash->orveloLib());
    m_about = std::make_unique<TFormAbout>();
    m_main->setSecondaryWindows(m_about.get(), m_registrasi.get(), m_forgotPass.get());
    QObject::connect(m_main.get(), &TFormMain::programEnding, m_main.get(), [this] { endProgram(); });
    QObject::connect(&m_main->reader(), &TReaderPanel::infoRequested, m_infoBuku.get(),
                     [info = m_infoBuku.get()](const TDetailBook &book) { info->showForBook(&book); });
}

int Startup::run()
{
    // A librarian's mistake in the service address is told at once, before any window or request.
    const ServiceSettings settings = readServiceSettings();
    if (!settings.error.isEmpty()) {
        showBox(BoxKind::Error, settings.error, BoxButtons::Ok, QStringLiteral("eNarvi"));
        return 1;
    }
    if (!settings.warning.isEmpty()) {
        qWarning().noquote() << settings.warning;
    }
    useServiceSettings(settings);
    if (prepare() == Outcome::Ended) {
        return 1;
    }
    // The program ends with the main window's accepted closing, not with its last window: an open
    // registration window must not keep a windowless program (and its data folder) alive.
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}

bool Startup::activate()
{
    if (m_main && m_main->isEnding()) {
        return false;
    }
    QWidget *window = nullptr;
    if (m_main && m_main->isVisible()) {
        window = m_main.get();
    } else if (m_splash && m_splash->isVisible()) {
        window = m_splash.get();
    }
    // Still starting with nothing on screen yet: its window comes up by itself.
    if (window) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    }
    return true;
}

void Startup::endProgram()
{
    // Hidden, not closed: their own closing rules (a registration under way) would keep them open.
    // They are released with this object once the event loop has returned.
    const std::initializer_list<QWidget *> others{m_registrasi.get(), m_sticky.get(),        m_notes.get(),
                                                  m_infoBuku.get(),   m_annotSettings.get(), m_forgotPass.get(),
                                                  m_about.get()};
    for (QWidget *window : others) {
        if (window) {
            window->hide();
        }
    }
    if (m_quit) {
        m_quit();
    }
}

} // namespace enarvi
