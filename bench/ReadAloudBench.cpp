// Reading aloud: from the member's command to the engine speaking the page's first sentence, the page's
// text already kept, against the engine's own say() of the same sentence to speaking. Each start is
// paired with the engine's own, in turn first, so both meet the engine in the same state. Runs under
// scripts/speech-session (a private speech-dispatcher with espeak-ng, sound going nowhere).
#include "DemoCatalog.h"
#include "DemoPdf.h"
#include "Ratio.h"
#include "reader/PdfView.h"
#include "reader/ReadAloud.h"
#include "reader/SpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextToSpeech>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace enarvi {
namespace {

template<typename Done>
void waitFor(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

void BM_ReadAloudToFirstSentence(benchmark::State &state)
{
    const demo::DemoCatalog catalog(ENARVI_DEMO_CATALOG);
    PdfView view;
    view.resize(900, 700);
    view.loadFromMemory(QByteArray::fromStdString(demo::renderBookPdf(catalog, *catalog.book("1005"))));
    view.setPageIndex(6);
    (void)view.pageText(6);
    ReadAloud reading;
    if (reading.prepareEngine()) {
        waitFor([&] { return reading.isEngineReady() || !reading.isAvailable(); });
    }
    if (!reading.isEngineReady()) {
        state.SkipWithError("no speech engine with an Indonesian voice: run under scripts/speech-session");
        return;
    }
    // The peer talks to the engine the way reading does: on the engine's own thread.
    SpeechEngine &engine = *reading.engine();
    const QString sentence = sentencesOf(view.pageText(6)).value(0).text;
    const auto untilSpeaking = [&] { waitFor([&] { return engine.state() == QTextToSpeech::Speaking; }); };
    const auto settle = [&] {
        engine.stop();
        waitFor([&] { return engine.state() == QTextToSpeech::Ready; });
    };
    double peerMs = 0;
    int measured = 0;
    for (auto _ : state) {
        const bool peerFirst = measured++ % 2 == 1;
        const auto peer = [&] {
            QElapsedTimer clock;
            clock.start();
            engine.say(sentence);
            untilSpeaking();
            peerMs += double(clock.nsecsElapsed()) / 1e6;
            settle();
        };
        if (peerFirst) {
            peer();
        }
        QElapsedTimer clock;
        clock.start();
        reading.start(view);
        untilSpeaking();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        reading.stop();
        settle();
        if (!peerFirst) {
            peer();
        }
    }
    state.counters[bench::kPairedPeer] = benchmark::Counter(peerMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadAloudToFirstSentence)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

const bool registered = [] {
    bench::comparePaired("BM_ReadAloudToFirstSentence/iterations:30/manual_time",
                         "QTextToSpeech::say of the same sentence, on the engine thread", 1.2);
    return true;
}();

} // namespace
} // namespace enarvi
