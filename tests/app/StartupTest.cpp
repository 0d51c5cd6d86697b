// Start-up against the demo service: version check outcomes, the updater hand-over and the first page.
#include "app/Startup.h"

#include "DemoService.h"
#include "EventWait.h"
#include "LiveBoxes.h"
#include "RecordingServer.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "app/EngineProfile.h"
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "app/SystemShell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

namespace enarvi {
namespace {

using namespace std::chrono_literals;
using test::processUntil;
using test::ScriptedMessageBoxes;

struct StartupCase
{
    const char *name;
    std::string versionCode; // what the demo service answers
    std::optional<nlohmann::json> versionFault;
    bool serviceUnreachable = false;
    std::optional<BoxAnswer> answer; // to the update offer
    Startup::Outcome outcome;
    std::vector<std::pair<BoxKind, QString>> boxes; // a text ending in "…" is matched by its start
    bool updaterStarted = false;
    bool signInShown = false;
    std::optional<nlohmann::json> settingsFault;
};

bool textMatches(const QString &actual, const QString &expected)
{
    if (expected.endsWith(QChar(0x2026))) {
        return actual.startsWith(expected.chopped(1));
    }
    return actual == expected;
}

TEST(Startup, versionCheckOutcomes)
{
    const QString offer = QStringLiteral("Update baru telah tersedia, download sekarang?");
    const StartupCase cases[] = {
        {"current version: no box, sign-in page", "200", {}, false, {}, Startup::Outcome::Running, {}, false, true},
        {"update offered and refused",
         "300",
         {},
         false,
         BoxAnswer::Cancel,
         Startup::Outcome::Running,
         {{BoxKind::Confirmation, offer}},
         false,
         true},
        {"update accepted: updater started, no sign-in",
         "300",
         {},
         false,
         BoxAnswer::Ok,
         Startup::Outcome::Running,
         {{BoxKind::Confirmation, offer}},
         true,
         false},
        {"version refused",
         "500",
         {},
         false,
         {},
         Startup::Outcome::Ended,
         {{BoxKind::Warning, QStringLiteral("Versi aplikasi ini tidak lagi didukung. Silakan hubungi perpustakaan.")}}},
        {"service unreachable",
         "200",
         {},
         true,
         {},
         Startup::Outcome::Ended,
         {{BoxKind::Warning, QStringLiteral("#301 \u2026")}}},
        {"reply without code",
         "200",
         nlohmann::json{{"path", "/api/wl/checkAppVersion"}, {"raw", {{"msg", "Tanpa kode"}}}},
         false,
         {},
         Startup::Outcome::Ended,
         {{BoxKind::Warning, QStringLiteral("Tanpa kode")}}},
        {"client settings refused: error box, loading page stays",
         "200",
         {},
         false,
         {},
         Startup::Outcome::Running,
         {{BoxKind::Error, QStringLiteral("Error : #355 HTTP/1.1 503 Service Unavailable")}},
         false,
         false,
         nlohmann::json{{"path", "/api/wl/mitra"}, {"status", 503}}},
    };

    for (const StartupCase &row : cases) {
        SCOPED_TRACE(row.name);
        test::TemporaryDataHome home;
        demo::DemoService service;
        ASSERT_TRUE(service.start());
        service.setVersion(row.versionCode, "https://unduh.example/enarvi-5.exe");
        for (const auto &fault : {row.versionFault, row.settingsFault}) {
            if (fault) {
                service.faults().set((*fault)["path"], demo::FaultTable::fromJson(*fault));
            }
        }
        const std::string url =
            row.serviceUnreachable ? "http://127.0.0.1:" + std::to_string(test::closedPort()) : service.baseUrl();
        test::ServiceUrlOverride serviceUrl(url);
        ScriptedMessageBoxes boxes;
        if (row.answer) {
            boxes.answerNext(*row.answer);
        }
        std::vector<QStringList> launched;
        setProgramLauncher([&](const QString &program, const QStringList &arguments) {
            launched.push_back(QStringList{program} + arguments);
            return true;
        });

        {
            Startup startup;
            startup.setQuit([] {});
            const Startup::Outcome outcome = startup.prepare();
            EXPECT_EQ(outcome, row.outcome);
            if (outcome == Startup::Outcome::Running) {
                QSignalSpy firstShowing(startup.mainWindow(), &TFormMain::firstShowingDone);
                ASSERT_TRUE(firstShowing.wait(20000));
                QWebEngineView *first = startup.mainWindow()->Chromium(1);
                if (row.signInShown) {
                    EXPECT_TRUE(processUntil([&] { return first->url().fileName() == QLatin1String("login.html"); }));
                    EXPECT_TRUE(startup.mainWindow()->isVisible());
                } else if (!row.updaterStarted) {
                    EXPECT_TRUE(processUntil([&] { return first->url().fileName() == QLatin1String("loading.html"); }));
                }
                EXPECT_EQ(startup.mainWindow()->isVisible(), !row.updaterStarted);
            }
            const auto shown = boxes.shown();
            ASSERT_EQ(shown.size(), row.boxes.size()) << boxes.texts().join(QLatin1Char('|')).toStdString();
            for (size_t i = 0; i < shown.size(); ++i) {
                EXPECT_EQ(shown[i].kind, row.boxes[i].first);
                EXPECT_TRUE(textMatches(shown[i].text, row.boxes[i].second)) << shown[i].text.toStdString();
            }
            if (row.updaterStarted) {
                ASSERT_EQ(launched.size(), 1u);
                EXPECT_TRUE(launched[0].value(0).endsWith(QStringLiteral("/updater")));
                EXPECT_EQ(launched[0].mid(1), QStringList{QStringLiteral("https://unduh.example/enarvi-5.exe")});
            } else {
                EXPECT_TRUE(launched.empty());
            }
        }
        // Only the version check and the library settings (and the sign-in page's logo) are asked for
        // before a member signs in.
        for (const demo::RecordedRequest &request : service.requests()) {
            EXPECT_TRUE(request.path == "/api/wl/checkAppVersion" || request.path == "/api/wl/mitra" ||
                        request.path.starts_with("/prod/img/logo/"))
                << request.path;
        }
        EXPECT_FALSE(QDir(home.dataFolder()).exists()) << "the data folder is gone when the program ends";
        setProgramLauncher({});
    }
}

// Starts the program until its first showing; `ended` counts the times it asked to end.
void startUntilFirstShowing(Startup &startup, int &ended, WId *shownAs = nullptr)
{
    startup.setQuit([&ended] { ++ended; });
    ASSERT_EQ(startup.prepare(), Startup::Outcome::Running);
    if (shownAs) {
        *shownAs = startup.mainWindow()->winId();
    }
    QSignalSpy firstShowing(startup.mainWindow(), &TFormMain::firstShowingDone);
    ASSERT_TRUE(firstShowing.wait(20000));
}

// The demo service offering an update; the programs the client would start are recorded instead.
struct UpdateOffered
{
    UpdateOffered()
        : started(service.start())
    {
        service.setVersion("300", "https://unduh.example/enarvi-5.exe");
        serviceUrl.emplace(service.baseUrl());
        setProgramLauncher([this](const QString &program, const QStringList &arguments) {
            launched.push_back(QStringList{program} + arguments);
            return true;
        });
    }
    ~UpdateOffered() { setProgramLauncher({}); }
    Q_DISABLE_COPY_MOVE(UpdateOffered)

    demo::DemoService service;
    bool started;
    std::optional<test::ServiceUrlOverride> serviceUrl;
    std::vector<QStringList> launched;
};

// The update offer on the program's real box, clicked after a moment: the version check ends (and its
// task goes) while the box is still up.
TEST(Startup, theUpdateOfferIsAnsweredOnALiveBox)
{
    test::TemporaryDataHome home;
    UpdateOffered offer;
    ASSERT_TRUE(offer.started);
    const std::vector<QStringList> &launched = offer.launched;
    {
        test::LiveBoxes live;
        live.answer(QMessageBox::Ok);
        Startup startup;
        int ended = 0;
        ASSERT_NO_FATAL_FAILURE(startUntilFirstShowing(startup, ended));
        EXPECT_EQ(live.answered(), QStringList{QStringLiteral("Update baru telah tersedia, download sekarang?")});
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(ended, 1) << "the program ends once the updater has been started";
    }
}

// An address the program cannot use ends it at once with a box that says where the address came from;
// no window is shown and nothing is asked of any service.
TEST(Startup, anUnusableServiceAddressEndsTheStartWithItsBox)
{
    test::TemporaryDataHome home;
    test::ServiceUrlOverride serviceUrl("perpus lembara");
    ScriptedMessageBoxes boxes;
    Startup startup;
    EXPECT_EQ(startup.run(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Alamat layanan \"perpus lembara\" dari "
                                                                "ENARVI_SERVICE_URL tidak dapat dipakai")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(startup.splash(), nullptr) << "not even the splash";
    for (QWidget *window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }
}

// A failure while the main window is made is told in its box, and the start ends with a failure code:
// no window is left on screen, the main window included.
TEST(Startup, aFailureWhileTheMainWindowIsMadeEndsTheStart)
{
    test::TemporaryDataHome home;
    demo::DemoService service;
    ASSERT_TRUE(service.start());
    test::ServiceUrlOverride serviceUrl(service.baseUrl());
    ScriptedMessageBoxes boxes;
    TFormMain::startupCheck = [] { throw std::runtime_error("disk penuh"); };
    Startup startup;
    int ended = 0;
    startup.setQuit([&ended] { ++ended; });
    const int code = startup.run();
    TFormMain::startupCheck = {};
    EXPECT_EQ(code, 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Startup Error : disk penuh")});
    for (QWidget *window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }
}

// The page assets are unpacked while the version check runs, and each may need a box. When the assets
// cannot be unpacked and an update is offered, the two boxes come one after the other, whichever is
// first, never one on top of the other; the first showing then asks for a restart.
TEST(Startup, theFolderFailureAndTheUpdateOfferAreToldOneAtATime)
{
    test::TemporaryDataHome home;
    {
        QFile blocker(home.dataFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    }
    UpdateOffered offer;
    ASSERT_TRUE(offer.started);
    const std::vector<QStringList> &launched = offer.launched;
    ScriptedMessageBoxes boxes;
    int mostOpen = 0;
    QElapsedTimer firstOpen;
    // The first box stays up long enough for the other worker's box to be asked for meanwhile.
    boxes.answerNextWhen(BoxAnswer::Cancel, [&] {
        if (!firstOpen.isValid()) {
            firstOpen.start();
        }
        mostOpen = std::max(mostOpen, boxes.openBoxes());
        return firstOpen.elapsed() >= 500;
    });
    boxes.answerNextWhen(BoxAnswer::Cancel, [&] {
        mostOpen = std::max(mostOpen, boxes.openBoxes());
        return true;
    });
    Startup startup;
    int ended = 0;
    ASSERT_NO_FATAL_FAILURE(startUntilFirstShowing(startup, ended));

    QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.takeLast(), QStringLiteral("Harap mulai ulang aplikasi ini"));
    texts.sort();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Error Exception #2857: "))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Update baru telah tersedia, download sekarang?"));
    EXPECT_EQ(mostOpen, 1) << "one box at a time";
    EXPECT_TRUE(launched.empty()) << "the offer was declined";
    EXPECT_EQ(ended, 1) << "OK to the restart question ends the program";
}

// The program started against the demo service and shown, its boxes answered from a script.
class StartedProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        serviceUrl.emplace(service.baseUrl());
        ASSERT_NO_FATAL_FAILURE(startUntilFirstShowing(startup, ended, &shownAs));
    }

    test::TemporaryDataHome home;
    demo::DemoService service;
    std::optional<test::ServiceUrlOverride> serviceUrl;
    ScriptedMessageBoxes boxes;
    Startup startup;
    int ended = 0;
    WId shownAs = 0; // the main window's own window when it was first shown
};

// The main window opens maximised, and its pages live in the program's own engine profile, whose cache is the folder
// "cache" in the user's cache location, never in the folder the program was started from.
TEST_F(StartedProgram, theMainWindowOpensMaximisedWithPagesInTheProgramsProfile)
{
    TFormMain &main = *startup.mainWindow();
    EXPECT_TRUE(main.isMaximized());
    // A window made again once it is on screen comes back without its maximised state under window
    // managers; the first page must be in place before the window is.
    ASSERT_TRUE(processUntil([&] { return main.Chromium(1)->url().fileName() == QLatin1String("login.html"); }));
    EXPECT_EQ(main.winId(), shownAs) << "the main window was made again after it was shown";

    const QWebEngineProfile *profile = main.Chromium(1)->page()->profile();
    EXPECT_EQ(profile->storageName(), QStringLiteral("eNarvi"));
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(profile->cachePath(),
              QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/cache"));
    EXPECT_TRUE(profile->cachePath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"))));
}

// Closing the main window ends the program, and every other window goes with it.
TEST_F(StartedProgram, closingTheMainWindowEndsTheProgramWithItsOtherWindows)
{
    startup.mainWindow()->showRegistration();
    startup.mainWindow()->showForgotPassword();
    const auto visibleWindows = [] {
        QStringList names;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->objectName().startsWith(QLatin1String("Form"))) {
                names.append(window->objectName());
            }
        }
        names.sort();
        return names;
    };
    EXPECT_EQ(visibleWindows(), (QStringList{QStringLiteral("FormForgotPass"), QStringLiteral("FormMain"),
                                             QStringLiteral("FormRegistrasi")}));
    EXPECT_TRUE(startup.mainWindow()->close());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(visibleWindows().isEmpty()) << visibleWindows().join(QLatin1Char(',')).toStdString();
}

} // namespace
} // namespace enarvi
