// The reader against bare QtPdf and curl. Books: the demo service's 1208-page book and the 2415-page R
// reference manual (r-doc-pdf).
// - A page turn (cold; to a page rendered ahead) against QPdfDocument::render of the same page at the
//   same size, each turn paired with its render; a cold turn after a stay on a page, while the page
//   texts are being read, against the same render after the same stay.
// - A document load to its first page shown against a bare load and first render (closing is timed on
//   neither side).
// - A 50 MB book download against `curl -o /dev/null` of the same address, each download paired with
//   curl's.
// - The in-book search for a word the book does not hold, right after opening and again later, against
//   `pdftotext FILE - | grep -ci WORD`.
#include "DemoService.h"
#include "Ratio.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "reader/ReaderToolbar.h"
#include "service/OrveloLib.h"
#include "service/OutsideRequests.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace enarvi {
namespace {

// Waits without polling: the rendered page arrives as an event from the render thread.
template<typename Done>
void waitFor(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

const char *const kLargeRealBook = "/usr/share/R/doc/manual/fullrefman.pdf";

struct Books
{
    demo::DemoService service;
    std::shared_ptr<TOrveloLib> libShared;
    TOrveloLib *lib = nullptr;
    QByteArray demoBook;
    QByteArray realBook;

    Books()
    {
        service.start();
        libShared =
            std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = service.baseUrl(), .prepareDataFolder = false});
        lib = libShared.get();
        const HttpResponse response = downloadBookFile(*lib, QStringLiteral("buku-1047.pdf"));
        demoBook = response.bytes;
        QFile real(QString::fromLatin1(kLargeRealBook));
        if (real.open(QIODevice::ReadOnly)) {
            realBook = real.readAll();
        }
    }

    const QByteArray &book(int64_t which) const { return which == 0 ? demoBook : realBook; }
};

Books &books()
{
    static Books instance;
    return instance;
}

// Keeps in `painted` the last page the view painted from a rendered image: what the member sees.
void recordPaintedPages(PdfView &view, int &painted)
{
    QObject::connect(&view, &PdfView::afterPaint, &view, [&view, &painted](QPainter &, int page) {
        if (view.isRendered(page)) {
            painted = page;
        }
    });
}

// A shown view holding the book at a zoom.
struct ShownView
{
    PdfView view;
    int paintedPage = -1; // the last page the view painted from a rendered image

    ShownView(const QByteArray &bytes, int zoom)
    {
        view.resize(1200, 900);
        view.show();
        view.loadFromMemory(bytes);
        view.setZoomPercent(zoom);
        recordPaintedPages(view, paintedPage);
    }

    void waitRendered(int page)
    {
        waitFor([&] { return view.isRendered(page); });
    }

    // The member's page turn: the index changes, the page arrives, the view paints it by itself.
    void turnTo(int page)
    {
        paintedPage = -1;
        view.setPageIndex(page);
        waitFor([&] { return paintedPage == page; });
    }
};

// The book the benchmark's first argument names, or nothing when it is not installed.
const QByteArray *bookOrSkip(benchmark::State &state)
{
    const QByteArray &bytes = books().book(state.range(0));
    if (bytes.isEmpty()) {
        state.SkipWithError("book not available (install r-doc-pdf)");
        return nullptr;
    }
    return &bytes;
}

// Far enough apart that neither the cache nor the read-ahead of the last turn holds the next page.
int coldPage(int step, int pageCount)
{
    return (step * 37 + 11) % pageCount;
}

// QPdfDocument::render alone, on a document of its own, of a page at the size the view shows it.
struct BareRenderer
{
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfDocument document;
    qreal scale;

    BareRenderer(const QByteArray &book, qreal viewScale)
        : bytes(book)
        , scale(viewScale)
    {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }

    double renderMs(int page)
    {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(document.render(page, (document.pagePointSize(page) * scale).toSize()));
        return double(clock.nsecsElapsed()) / 1e6;
    }
};

// Times ours and its peer (the bare render of the same page, curl's download of the same address) one
// right after the other, each first in turn: both then meet the machine in the same state, however it
// changes from one moment to the next. Ours is the iteration's time, the peer's the counter
// bench::kPairedPeer.
class PairedClock
{
public:
    explicit PairedClock(benchmark::State &state)
        : m_state(state)
    {
    }
    ~PairedClock()
    {
        m_state.counters[bench::kPairedPeer] = benchmark::Counter(m_peerMs, benchmark::Counter::kAvgIterations);
    }
    PairedClock(const PairedClock &) = delete;
    PairedClock &operator=(const PairedClock &) = delete;

    template<typename Ours, typename Peer>
    void measure(Ours ours, Peer peer)
    {
        const bool peerFirst = m_measured++ % 2 == 1;
        if (peerFirst) {
            m_peerMs += peer();
        }
        QElapsedTimer clock;
        clock.start();
        ours();
        m_state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!peerFirst) {
            m_peerMs += peer();
        }
    }

private:
    benchmark::State &m_state;
    double m_peerMs = 0;
    int m_measured = 0;
};

void BM_PageTurnCold(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    ShownView shown(*book, int(state.range(1)));
    BareRenderer peer(*book, shown.view.geometry().scale);
    PairedClock clock(state);
    int step = 0;
    for (auto _ : state) {
        const int page = coldPage(++step, shown.view.pageCount());
        clock.measure([&] { shown.turnTo(page); }, [&] { return peer.renderMs(page); });
    }
}

// The member's stay on a page; the clock is stopped meanwhile. The machine falls idle during a stay,
// so the next step starts with cold caches on either side.
void stayOnPage()
{
    QEventLoop staying;
    QTimer::singleShot(400, &staying, &QEventLoop::quit);
    staying.exec();
}

// The member stays on each page for a moment, so the page texts are being read, in this process and in
// the helper, when the next cold turn comes.
void BM_PageTurnColdWhileReading(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    ShownView shown(*book, int(state.range(1)));
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stayOnPage();
        state.ResumeTiming();
        shown.turnTo(coldPage(++step, shown.view.pageCount()));
    }
}

void BM_PageTurnPrefetched(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    ShownView shown(*book, int(state.range(1)));
    BareRenderer peer(*book, shown.view.geometry().scale);
    PairedClock clock(state);
    int step = 0;
    for (auto _ : state) {
        const int page = coldPage(++step, shown.view.pageCount() - 1);
        shown.turnTo(page);
        // Both neighbours: the engine is then free for the peer.
        shown.waitRendered(page + 1);
        shown.waitRendered(std::max(0, page - 1));
        clock.measure([&] { shown.turnTo(page + 1); }, [&] { return peer.renderMs(page + 1); });
    }
}

// The peer of a cold turn after a stay: QPdfDocument::render of the same pages after the same stay.
void BM_BareRenderAfterStay(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    // The size the view renders at, taken from a view at the same zoom; the view goes before the clock
    // starts, so its reading ahead does not slow the peer.
    BareRenderer peer(*book, ShownView(*book, int(state.range(1))).view.geometry().scale);
    int step = 0;
    for (auto _ : state) {
        stayOnPage();
        const int page = coldPage(++step, peer.document.pageCount());
        state.SetIterationTime(peer.renderMs(page) / 1e3);
    }
}

void BM_OpenToFirstPage(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    const QByteArray &bytes = *book;
    // The reader's window exists already; a book's view is made inside its tab.
    QWidget tab;
    tab.resize(1200, 900);
    tab.show();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        PdfView view(&tab);
        int paintedPage = -1;
        recordPaintedPages(view, paintedPage);
        view.resize(tab.size());
        view.show();
        view.loadFromMemory(bytes);
        view.setZoomPercent(100);
        waitFor([&] { return paintedPage == 0; });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_BareLoadAndFirstRender(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    const QByteArray &bytes = *book;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        const qreal scale = 96.0 / 72.0;
        benchmark::DoNotOptimize(document.render(0, (document.pagePointSize(0) * scale).toSize()));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// A 50 MB book: the real manual repeated, served as the file of book 1047.
void serveLargeBook()
{
    static const bool served = [] {
        std::string large;
        const QByteArray &source = books().realBook.isEmpty() ? books().demoBook : books().realBook;
        while (large.size() < 50u * 1024 * 1024) {
            large.append(source.constData(), size_t(source.size()));
        }
        demo::Fault fault;
        fault.rawText = std::move(large);
        books().service.faults().set("/pc/orv/buku-1047.pdf", std::move(fault));
        return true;
    }();
    (void)served;
}

// `curl -o /dev/null` of the same address. The peer's time is the command's, process start included;
// curl's own count of its transfer (without its start, about 8 ms here) is kept beside it.
struct CurlToDevNull
{
    std::string command;
    double ownMs = 0;
    bool failed = false;

    explicit CurlToDevNull(const std::string &url)
        : command("curl -s -o /dev/null -w '%{time_total}' '" + url + "'")
    {
    }

    double runMs()
    {
        QElapsedTimer clock;
        clock.start();
        FILE *output = popen(command.c_str(), "r");
        char total[64] = {};
        const bool read = output && std::fgets(total, sizeof total, output);
        const bool succeeded = output && pclose(output) == 0 && read;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        failed = failed || !succeeded;
        ownMs += succeeded ? std::atof(total) * 1e3 : 0;
        return ms;
    }
};

// Each download is paired with curl's: what the machine lends either side changes from one download to
// the next.
void BM_BookDownload(benchmark::State &state)
{
    serveLargeBook();
    CurlToDevNull curl(bookFileUrl(*books().lib, QStringLiteral("buku-1047.pdf")));
    PairedClock clock(state);
    for (auto _ : state) {
        clock.measure(
            // The bytes are what the reader keeps.
            [&] { benchmark::DoNotOptimize(downloadBookFile(*books().lib, QStringLiteral("buku-1047.pdf")).bytes); },
            [&] { return curl.runMs(); });
        if (curl.failed) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.counters["curl_own"] = benchmark::Counter(curl.ownMs, benchmark::Counter::kAvgIterations);
}

// A word no book holds: every page after the first is read and tested.
const char *const kAbsentWord = "zzyzxquux";

// The reader with one book open from memory, as the opening leaves it.
struct OpenReader
{
    TReaderPanel panel{books().libShared};

    explicit OpenReader(const QByteArray &bytes)
    {
        panel.resize(1200, 900);
        panel.show();
        const Json detail = Json::parse(R"({"code":"200","data":{"id":"1047","judul":"Bench","halaman_total":"1"}})");
        const Json permission =
            Json::parse(R"({"code":"200","id_baca":"1","page_index":0,"file_anotasi":"0","rate":0})");
        BookOpening opening;
        opening.bytes = bytes;
        panel.openGrantedBook(detail, permission, opening);
    }

    void search()
    {
        bool done = false;
        auto connection = QObject::connect(&panel, &TReaderPanel::taskCompleted, [&](const QString &name) {
            done = done || name == QLatin1String("searchWorker");
        });
        panel.toolbar().edSearch->setText(QString::fromLatin1(kAbsentWord));
        panel.btnSearchNextClick();
        waitFor([&] { return done; });
        QObject::disconnect(connection);
    }
};

void BM_SearchJustOpened(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    const QByteArray &bytes = *book;
    for (auto _ : state) {
        state.PauseTiming();
        auto reader = std::make_unique<OpenReader>(bytes);
        state.ResumeTiming();
        reader->search();
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
}

void BM_SearchRepeated(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    const QByteArray &bytes = *book;
    OpenReader reader(bytes);
    reader.search();
    for (auto _ : state) {
        reader.search();
    }
}

void BM_PdftotextGrep(benchmark::State &state)
{
    const QByteArray *book = bookOrSkip(state);
    if (!book) {
        return;
    }
    const QByteArray &bytes = *book;
    const QString path = QDir::temp().filePath(QStringLiteral("enarvi-bench-book-%1.pdf").arg(state.range(0)));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    const std::string command = "pdftotext '" + path.toStdString() + "' - | grep -ci " + kAbsentWord + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) < 0) {
            state.SkipWithError("pdftotext failed");
            break;
        }
    }
    QFile::remove(path);
}

void turnArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"book", "zoom"});
    for (const int book : {0, 1}) {
        for (const int zoom : {100, 200}) {
            benchmark->Args({book, zoom});
        }
    }
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
}

BENCHMARK(BM_PageTurnCold)->Apply(turnArguments);
BENCHMARK(BM_PageTurnPrefetched)->Apply(turnArguments);
// Turns after a stay: 400 ms each, so fewer of them, at 100 % only.
void stayArguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"book", "zoom"})
        ->Args({0, 100})
        ->Args({1, 100})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
}

BENCHMARK(BM_PageTurnColdWhileReading)->Apply(stayArguments)->UseRealTime();
BENCHMARK(BM_BareRenderAfterStay)->Apply(stayArguments)->UseManualTime();
BENCHMARK(BM_OpenToFirstPage)
    ->ArgName("book")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_BareLoadAndFirstRender)
    ->ArgName("book")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_SearchJustOpened)
    ->ArgName("book")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PdftotextGrep)
    ->ArgName("book")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_SearchRepeated)
    ->ArgName("book")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_BookDownload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

const bool registered = [] {
    for (const char *book : {"0", "1"}) {
        for (const char *zoom : {"100", "200"}) {
            const std::string args = std::string("/book:") + book + "/zoom:" + zoom + "/iterations:40/manual_time";
            bench::comparePaired("BM_PageTurnCold" + args, "QPdfDocument::render, same pages", 1.2);
            bench::comparePaired("BM_PageTurnPrefetched" + args, "QPdfDocument::render, same pages", 0.1);
        }
        const std::string turn = std::string("/book:") + book + "/zoom:100";
        bench::compare("BM_PageTurnColdWhileReading" + turn + "/iterations:20/real_time",
                       "BM_BareRenderAfterStay" + turn + "/iterations:20/manual_time", 1.2);
        const std::string opening = std::string("/book:") + book + "/iterations:20/manual_time";
        bench::compare("BM_OpenToFirstPage" + opening, "BM_BareLoadAndFirstRender" + opening, 1.2);
        const std::string args = std::string("/book:") + book + "/iterations:10/real_time";
        const std::string three = std::string("/book:") + book + "/iterations:3/real_time";
        bench::compare("BM_SearchJustOpened" + three, "BM_PdftotextGrep" + three, 1.0);
        bench::compare("BM_SearchRepeated" + args, "BM_PdftotextGrep" + three, 0.01);
    }
    // Throughput at least 0.9 of curl's: time at most 1/0.9 of curl's.
    bench::comparePaired("BM_BookDownload/iterations:10/manual_time", "curl -o /dev/null, same address", 1.0 / 0.9);
    return true;
}();

} // namespace
} // namespace enarvi
