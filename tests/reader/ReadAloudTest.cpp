// Reading aloud with the real speech engine (speech-dispatcher and espeak-ng's Indonesian voice, run by
// scripts/speech-session with its sound going nowhere), in the real reader with a real book.
#include "reader/ReadAloud.h"

#include "DemoBookInReader.h"
#include "ScriptedMessageBoxes.h"
#include "SpeechServiceOverride.h"
#include "TestEnvironment.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "reader/ReaderSettings.h"
#include "reader/ReaderToolbar.h"
#include "reader/SpeechEngine.h"
#include "service/OrveloLib.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>
#include <QToolButton>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

TEST(Sentences, aPageIsCutWhereItsSentencesEnd)
{
    const struct
    {
        const char *name;
        QString text;
        QStringList said;
        QList<int> starts;
    } cases[] = {
        {"three kinds of end",
         QStringLiteral("Satu dua. Tiga? Empat!"),
         {QStringLiteral("Satu dua."), QStringLiteral("Tiga?"), QStringLiteral("Empat!")},
         {0, 10, 16}},
        {"a line break inside a sentence",
         QStringLiteral("  Kunang-kunang\nterbang. Lalu pergi"),
         {QStringLiteral("Kunang-kunang terbang."), QStringLiteral("Lalu pergi")},
         {2, 25}},
        {"a title and a heading on lines of their own",
         QStringLiteral("Rumah & Kebun\nBab 1\nJalan laut menanam bintang jalan kampung\nayah burung. Adat buku."),
         {QStringLiteral("Rumah & Kebun"), QStringLiteral("Bab 1"),
          QStringLiteral("Jalan laut menanam bintang jalan kampung ayah burung."), QStringLiteral("Adat buku.")},
         {0, 14, 20, 74}},
        {"a short line that wraps on in small letters",
         QStringLiteral("Kunang\nterbang jauh sekali ke hutan. Lalu pergi"),
         {QStringLiteral("Kunang terbang jauh sekali ke hutan."), QStringLiteral("Lalu pergi")},
         {0, 37}},
        {"blanks and lone marks say nothing", QStringLiteral(" \n ... \n"), {}, {}},
        {"empty page", QString(), {}, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QList<SpokenSentence> sentences = sentencesOf(row.text);
        QStringList said;
        QList<int> starts;
        for (const SpokenSentence &sentence : sentences) {
            said << sentence.text;
            starts << sentence.start;
            EXPECT_EQ(row.text.mid(sentence.start, sentence.length).simplified(), sentence.text) << "marked as said";
        }
        EXPECT_EQ(said, row.said);
        EXPECT_EQ(starts, row.starts);
    }
}

// Without a speech engine to talk to, the control stays in view, disabled, and says what to install.
TEST(ReadAloudWithoutSpeech, theButtonIsDisabledAndSaysWhatToInstall)
{
    const test::SpeechServiceOverride nowhere("unix_socket:/nonexistent/enarvi/speechd.sock");
    test::TemporaryDataHome home;
    auto lib =
        std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = true});
    {
        TReaderPanel reader{lib};
        ASSERT_TRUE(test::openDemoBook(reader, "1005", "Buku", 20));
        // The first try finds out and says so once; then the control stays in view, disabled, with what
        // to install.
        test::ScriptedMessageBoxes boxes;
        reader.toolbar().readAloudButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.readAloud().isAvailable(); }, 30000));
        ASSERT_EQ(boxes.shown().size(), 1U);
        EXPECT_EQ(boxes.shown().front().kind, BoxKind::Information);
        EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("speech-dispatcher")));
        EXPECT_FALSE(reader.readAloud().isReading());
        EXPECT_FALSE(reader.readAloud().isAvailable());
        EXPECT_FALSE(reader.toolbar().readAloudButton->isChecked());
        EXPECT_TRUE(reader.toolbar().readAloudButton->isVisibleTo(&reader));
        EXPECT_FALSE(reader.toolbar().readAloudButton->isEnabled());
        EXPECT_TRUE(reader.toolbar().readAloudButton->toolTip().contains(QStringLiteral("speech-dispatcher")));
    }
}

// A speech service that takes the connection and never answers (as one does once its sound output has
// failed): the press returns at once, the window goes on, and the member is told in the end.
TEST(ReadAloudWithoutSpeech, anEngineThatNeverAnswersNeverHoldsTheWindow)
{
    test::TemporaryDataHome home;
    test::SilentSpeechService silent;
    ASSERT_TRUE(silent.isListening());
    auto lib =
        std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = true});
    {
        TReaderPanel reader{lib};
        reader.readAloud().setAnswerLimit(std::chrono::milliseconds(1500), std::chrono::milliseconds(0));
        ASSERT_TRUE(test::openDemoBook(reader, "1005", "Buku", 20));
        test::ScriptedMessageBoxes boxes;
        // Were the press to wait for the engine, it would never come back.
        reader.toolbar().readAloudButton->click();
        EXPECT_TRUE(reader.toolbar().readAloudButton->isChecked());
        EXPECT_TRUE(reader.readAloud().isReading()) << "waiting for the engine, the page ready";
        EXPECT_FALSE(reader.readAloud().isEngineReady());
        ASSERT_TRUE(silent.wasAsked()) << "the engine was asked";

        ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.readAloud().isAvailable(); }, 10000));
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("tidak menjawab")));
        EXPECT_FALSE(reader.readAloud().isReading());
        EXPECT_FALSE(reader.toolbar().readAloudButton->isChecked());
        EXPECT_FALSE(reader.toolbar().readAloudButton->isEnabled());
        EXPECT_TRUE(reader.toolbar().readAloudButton->toolTip().contains(QStringLiteral("tidak menjawab")));
        // The reader goes on: another page, and a return.
        reader.viewOf(reader.activeSlot())->setPageIndex(3);
        EXPECT_EQ(reader.toolbar().edPage->text(), QStringLiteral("4/20"));
        silent.goAway(); // the engine's thread is freed
    }
}

// An engine that opens, takes the sentence, says it is speaking and then never ends it (its sound output
// could not be opened): reading stops, the mark goes, and the member is told.
TEST(ReadAloudWithoutSpeech, anEngineThatFallsSilentStopsReadingAndTellsTheMember)
{
    const QByteArray soundless = qgetenv("ENARVI_SPEECHD_SOUNDLESS_ADDRESS");
    ASSERT_FALSE(soundless.isEmpty()) << "run under scripts/speech-session";
    const test::SpeechServiceOverride soundlessService(soundless);
    test::TemporaryDataHome home;
    auto lib =
        std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = true});
    {
        TReaderPanel reader{lib};
        ReadAloud &reading = reader.readAloud();
        reading.setAnswerLimit(std::chrono::milliseconds(8000), std::chrono::milliseconds(0));
        ASSERT_TRUE(test::openDemoBook(reader, "1005", "Buku", 20));
        PdfView &view = *reader.viewOf(reader.activeSlot());
        test::ScriptedMessageBoxes boxes;
        QSignalSpy sentences(&reading, &ReadAloud::sentenceStarted);
        reader.toolbar().readAloudButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sentences.size() == 1; }, 10000)) << "the engine took it";
        EXPECT_FALSE(view.spokenRects().isEmpty());

        ASSERT_TRUE(QTest::qWaitFor([&] { return !reading.isAvailable(); }, 20000));
        EXPECT_EQ(sentences.size(), 1);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("tidak menjawab")));
        EXPECT_FALSE(reading.isReading());
        EXPECT_TRUE(view.spokenRects().isEmpty()) << "no mark left on a sentence nobody hears";
        EXPECT_FALSE(reader.toolbar().readAloudButton->isChecked());
        EXPECT_FALSE(reader.toolbar().readAloudButton->isEnabled());
    }
}

// Page turns told to screen readers, as a name change of a page view or a notification that shows.
int &pageTurnsTold()
{
    static int told = 0;
    return told;
}

void countPageTurnsTold(QAccessibleEvent *event)
{
    QAccessibleInterface *source = event->accessibleInterface();
    if (source && ((event->type() == QAccessible::ObjectShow && source->role() == QAccessible::Notification) ||
                   (event->type() == QAccessible::NameChanged && qobject_cast<PdfView *>(event->object())))) {
        ++pageTurnsTold();
    }
}

class ReadingAloud : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_reader.resize(1280, 900);
        m_reader.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_reader));
        ReadAloud &reading = m_reader.readAloud();
        ASSERT_TRUE(reading.prepareEngine())
            << "no speech engine: run under scripts/speech-session. " << reading.unavailableReason().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading.isEngineReady() || !reading.isAvailable(); }, 30000));
        ASSERT_TRUE(reading.isEngineReady()) << reading.unavailableReason().toStdString();
        ASSERT_TRUE(test::openDemoBook(m_reader, "1005", "Buku", 20));
        m_view = m_reader.viewOf(m_reader.activeSlot());
    }

    ReaderToolbar &bar() { return m_reader.toolbar(); }

    test::TemporaryDataHome m_home;
    test::ScriptedMessageBoxes m_boxes;
    std::shared_ptr<TOrveloLib> m_lib =
        std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = true});
    TReaderPanel m_reader{m_lib};
    PdfView *m_view = nullptr;
};

TEST_F(ReadingAloud, sentenceBySentenceMarkedThenOnToTheNextPageUntilReturned)
{
    ReadAloud &reading = m_reader.readAloud();
    QSignalSpy sentences(&reading, &ReadAloud::sentenceStarted);
    QSignalSpy stopped(&reading, &ReadAloud::stopped);
    QSignalSpy states(reading.engine(), &SpeechEngine::stateChanged);
    m_view->setPageIndex(6);
    const QList<SpokenSentence> onPage = sentencesOf(m_view->pageText(6));
    ASSERT_GE(onPage.size(), 2);

    ASSERT_TRUE(bar().readAloudButton->isEnabled());
    bar().readAloudButton->click();
    // A member who listens is reading: the idle count starts over with each sentence.
    TReaderSettings &loan = *m_reader.stateOf(m_reader.activeSlot());
    loan.IdleTime = 1700;
    ASSERT_TRUE(bar().readAloudButton->isChecked());
    ASSERT_GE(sentences.size(), 1);
    EXPECT_EQ(sentences[0], (QList<QVariant>{6, onPage[0].start, onPage[0].length}));
    EXPECT_FALSE(m_view->spokenRects().isEmpty()) << "the sentence being read is marked";
    EXPECT_TRUE(QTest::qWaitFor([&] { return reading.engine()->state() == QTextToSpeech::Speaking; }, 10000));

    // The engine says each sentence and is ready again; the mark moves on with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentences.size() >= 2; }, 20000));
    EXPECT_EQ(sentences[1], (QList<QVariant>{6, onPage[1].start, onPage[1].length}));
    EXPECT_LT(loan.IdleTime, 10);

    // At the page's end, the next page. Screen readers are not told of that turn: they would cut the
    // sentence being read.
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
        << "no accessibility bus: run under scripts/accessibility-session";
    pageTurnsTold() = 0;
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(countPageTurnsTold);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->pageIndex() == 7; }, 60000))
        << sentences.size() << " of " << onPage.size()
        << " sentences started; last: " << onPage.last().text.toStdString() << " state "
        << int(reading.engine()->state()) << " states seen " << states.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentences.last().at(0).toInt() == 7; }, 10000));
    EXPECT_EQ(pageTurnsTold(), 0);
    // The member's own turn is told, and reading goes on from the top of that page.
    m_view->setPageIndex(9);
    EXPECT_EQ(pageTurnsTold(), 1);
    QAccessible::installUpdateHandler(previous);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentences.last().at(0).toInt() == 9; }, 10000));

    // Paused, nothing new is said; resumed, it goes on.
    bar().pauseReadingAction->trigger();
    ASSERT_TRUE(reading.isPaused());
    QTest::qWait(300);
    const qsizetype whilePaused = sentences.size();
    QTest::qWait(700);
    EXPECT_EQ(sentences.size(), whilePaused);
    bar().pauseReadingAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentences.size() > whilePaused; }, 20000));

    // Returning the book stops reading, and the button comes up.
    m_boxes.answerNext(BoxAnswer::Yes);
    bar().btnReturn->click();
    ASSERT_FALSE(m_reader.hasOpenBook());
    EXPECT_GE(stopped.size(), 1);
    EXPECT_FALSE(reading.isReading());
    EXPECT_FALSE(bar().readAloudButton->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return reading.engine()->state() == QTextToSpeech::Ready; }, 10000));
}

TEST_F(ReadingAloud, thePaceIsKeptForTheMemberAndMarkingCanBeTurnedOff)
{
    ReadAloud &reading = m_reader.readAloud();
    for (QAction *pace : bar().readingPaceGroup->actions()) {
        if (pace->data().toDouble() == 1.0) {
            pace->trigger();
        }
    }
    bar().markSentenceAction->setChecked(false);
    bar().readAloudButton->click();
    EXPECT_DOUBLE_EQ(reading.rate(), 1.0) << "the fastest the engine speaks";
    EXPECT_TRUE(m_view->spokenRects().isEmpty()) << "no mark when marking is off";
    bar().readAloudButton->click();
    EXPECT_FALSE(reading.isReading());

    // Another reader panel for the same member: the pace chosen before.
    TReaderPanel again{m_lib};
    for (QAction *pace : again.toolbar().readingPaceGroup->actions()) {
        pace->setChecked(pace->data().toDouble() == 0.0);
    }
    ASSERT_TRUE(test::openDemoBook(again, "1002", "Dua", 25));
    again.toolbar().readAloudButton->click();
    EXPECT_DOUBLE_EQ(again.readAloud().rate(), 1.0);
    again.toolbar().readAloudButton->click();
}

} // namespace
} // namespace enarvi
