// The library view against its floors: a click on a book card to the detail page shown, against the same
// request through the client core plus a plain load of the same page into a fresh view; and start-up to
// the sign-in page shown, against a bare view loading the same page.
#include "DemoService.h"
#include "Ratio.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "ViewDriver.h"
#include "app/LibraryController.h"
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "pages/IntroductionCounter.h"
#include "service/OrveloLib.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

namespace enarvi {
namespace {

using test::ViewDriver;

struct Environment
{
    test::TemporaryDataHome home;
    demo::DemoService service;
    std::unique_ptr<test::ServiceUrlOverride> url;
    test::ScriptedMessageBoxes boxes;

    Environment()
    {
        service.start();
        url = std::make_unique<test::ServiceUrlOverride>(service.baseUrl());
    }
};

Environment &environment()
{
    static Environment instance;
    return instance;
}

bool loadAndWait(QWebEngineView &view, const QUrl &url)
{
    bool finished = false;
    auto connection = QObject::connect(&view, &QWebEngineView::loadFinished, [&] { finished = true; });
    view.load(url);
    const bool ok = test::processUntil([&] { return finished; });
    QObject::disconnect(connection);
    return ok;
}

// The peer's window covers the screen as the main window does: a larger page costs Chromium more to
// lay out and paint, and that is not the program's overhead.
void showLikeMainWindow(QWidget &window)
{
    window.setGeometry(window.screen()->availableGeometry());
    window.show();
}

// Start-up ends when the sign-in page has loaded; taking the windows down again is not part of it, for
// either side.

// A program starts on a quiet machine: the page processes of the run before have gone before the clock
// starts again.
void letPreviousRunEnd()
{
    QElapsedTimer quiet;
    quiet.start();
    test::processUntil([&] { return quiet.elapsed() >= 300; });
}

void BM_StartToSignInPage(benchmark::State &state)
{
    environment();
    for (auto _ : state) {
        letPreviousRunEnd();
        QElapsedTimer clock;
        clock.start();
        Startup startup;
        bool signInShown = false;
        startup.prepare();
        QWebEngineView *first = startup.mainWindow()->Chromium(1);
        QObject::connect(first, &QWebEngineView::loadFinished,
                         [&](bool ok) { signInShown |= ok && first->url().fileName() == QLatin1String("login.html"); });
        if (!test::processUntil([&] { return signInShown; })) {
            state.SkipWithError("no sign-in page");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        startup.mainWindow()->close();
    }
}
BENCHMARK(BM_StartToSignInPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_BareViewSignInPage(benchmark::State &state)
{
    environment();
    // The same page files, made by a client once.
    static const QString folder = [] {
        Startup startup;
        startup.prepare();
        ViewDriver(*startup.mainWindow()->Chromium(1)).waitForPage(QStringLiteral("login.html"));
        static QTemporaryDir copy;
        const QString source = startup.mainWindow()->Chromium(1)->url().adjusted(QUrl::RemoveFilename).toLocalFile();
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source + QStringLiteral("."), copy.path()});
        return copy.path();
    }();
    for (auto _ : state) {
        letPreviousRunEnd();
        QElapsedTimer clock;
        clock.start();
        QWebEngineView view;
        showLikeMainWindow(view);
        if (!loadAndWait(view, QUrl::fromLocalFile(folder + QStringLiteral("/login.html")))) {
            state.SkipWithError("no page");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareViewSignInPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

struct SignedIn
{
    Startup startup;
    SignedIn()
    {
        startup.prepare();
        ViewDriver first(*startup.mainWindow()->Chromium(1));
        first.waitForPage(QStringLiteral("login.html"));
        int homes = 0;
        QObject::connect(&startup.mainWindow()->controller(), &LibraryController::taskCompleted,
                         [&homes](const QString &name) { homes += name == QLatin1String("HomeRequest"); });
        first.eval(QStringLiteral("$('#email').val('anggota@lembara.id'); $('#kata_sandi').val('Baca2026'); "
                                  "$('#login_form').submit(); true"));
        test::processUntil([&] { return homes > 0; });
        first.waitForPage(QStringLiteral("index.html"));
    }
};

void BM_BookCardToDetailPage(benchmark::State &state)
{
    environment();
    SignedIn session;
    TFormMain &main = *session.startup.mainWindow();
    ViewDriver home(*main.Chromium(1));
    ViewDriver detail(*main.Chromium(3));
    int details = 0;
    QObject::connect(&main.controller(), &LibraryController::taskCompleted,
                     [&details](const QString &name) { details += name == QLatin1String("detail"); });
    for (auto _ : state) {
        const int before = details;
        home.eval(QStringLiteral("app.detail('1005'); true"));
        test::processUntil([&] { return details > before; });
        detail.waitForPage(QStringLiteral("detail.html"));
        state.PauseTiming();
        main.Chromium(3)->setUrl(QUrl(QStringLiteral("about:blank")));
        test::processUntil([&] { return main.Chromium(3)->url().toString() == QLatin1String("about:blank"); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BookCardToDetailPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_DetailRequestAndBareLoad(benchmark::State &state)
{
    environment();
    SignedIn session;
    const auto lib = session.startup.splash()->orveloLib();
    const QUrl page = QUrl::fromLocalFile(lib->DataPath() + QStringLiteral("/detail.html"));
    session.startup.mainWindow()->controller().ProcessMessageReceived(1, QStringLiteral("detail"),
                                                                      {QStringLiteral("1005")});
    ViewDriver(*session.startup.mainWindow()->Chromium(3)).waitForPage(QStringLiteral("detail.html"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib->DetailContentRequest(QStringLiteral("1005")));
        QWebEngineView view;
        showLikeMainWindow(view);
        loadAndWait(view, page);
    }
}
BENCHMARK(BM_DetailRequestAndBareLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

const bool registered = [] {
    bench::compare("BM_StartToSignInPage/iterations:20/manual_time", "BM_BareViewSignInPage/iterations:20/manual_time",
                   1.3);
    bench::compare("BM_BookCardToDetailPage/iterations:20/real_time",
                   "BM_DetailRequestAndBareLoad/iterations:20/real_time", 1.3);
    return true;
}();

} // namespace
} // namespace enarvi
