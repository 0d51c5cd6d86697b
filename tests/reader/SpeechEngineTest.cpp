// The speech engine on its own thread: what it says comes back on the thread that made it, and going
// away never waits long on a speech service, answering or not. Runs under scripts/speech-session.
#include "reader/SpeechEngine.h"

#include "SpeechServiceOverride.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace enarvi {
namespace {

TEST(SpeechEngine, saysOnItsOwnThreadAndReportsBackOnTheCallersThread)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS")) << "run under scripts/speech-session";
    QList<QTextToSpeech::State> states;
    bool everyReportOnThisThread = true;
    {
        SpeechEngine engine;
        QSignalSpy opened(&engine, &SpeechEngine::opened);
        QObject::connect(&engine, &SpeechEngine::stateChanged, [&](QTextToSpeech::State state) {
            states << state;
            everyReportOnThisThread =
                everyReportOnThisThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        engine.open();
        engine.open(); // once
        ASSERT_TRUE(opened.wait(30000));
        ASSERT_EQ(opened.size(), 1);
        ASSERT_TRUE(opened.first().first().toBool()) << "an Indonesian voice";
        ASSERT_TRUE(engine.isOpen());

        engine.setRate(0.5);
        engine.say(QStringLiteral("Satu dua tiga."));
        ASSERT_TRUE(QTest::qWaitFor([&] { return states.contains(QTextToSpeech::Speaking); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.state() == QTextToSpeech::Ready; }, 20000));

        // Going away in the middle of a sentence, with more asked of the engine and not yet done.
        engine.say(QStringLiteral("Empat lima enam tujuh delapan sembilan sepuluh."));
        engine.stop();
        engine.say(QStringLiteral("Sebelas."));
    }
    EXPECT_TRUE(everyReportOnThisThread);
    EXPECT_EQ(states.first(), QTextToSpeech::Speaking);
}

TEST(SpeechEngine, goingAwayWhileTheServiceNeverAnswersIsBoundedAndNothingComesBackAfter)
{
    test::SilentSpeechService silent;
    ASSERT_TRUE(silent.isListening());
    bool heardAfterGoing = false;
    {
        auto engine = std::make_unique<SpeechEngine>();
        QObject::connect(engine.get(), &SpeechEngine::opened, [&] { heardAfterGoing = true; });
        engine->open();
        ASSERT_TRUE(silent.wasAsked()) << "the engine was asked";
        engine->say(QStringLiteral("Tidak terdengar."));
        engine.reset(); // must come back although the engine's thread waits on the service
    }
    // The service goes away: the engine's thread comes out of its wait, and its word finds nobody.
    silent.goAway();
    QTest::qWait(500);
    EXPECT_FALSE(heardAfterGoing);
}

} // namespace
} // namespace enarvi
