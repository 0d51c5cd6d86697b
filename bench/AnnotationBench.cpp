// Repainting a page that carries 2,000 annotations of every kind (ink strokes of 200 points among
// them) against repainting the same page with none, in the same run. Also reported, not compared:
// the first paint after the marks changed, which draws them all once.
#include "DemoCatalog.h"
#include "DemoPdf.h"
#include "Ratio.h"
#include "annotations/AnnotationDocument.h"
#include "reader/PdfView.h"

#include <QCoreApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace enarvi {
namespace {

// Builds 2,000 annotations for one page, taking the kind from i % 4 so there are 500 of each kind.
// The document id is the same string as the book that ShownBook loads.
Json crowdedPage(int page)
{
    // A fixed seed gives the same marks on every run. Both annotated benchmarks call this and so
    // paint identical pages.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(40, 560);
    std::uniform_real_distribution<double> y(40, 800);
    Json document = {{"id_konten", "1005"}, {"data", Json::array()}};
    const auto box = [&](double left, double top) {
        // Each box is 60 wide and 14 tall. For example, left 100 and top 500 give right 160 and
        // bottom 486.
        return Json{{"left", left}, {"top", top}, {"right", left + 60}, {"bottom", top - 14}};
    };
    for (int i = 0; i < 2000; ++i) {
        const double left = x(random);
        const double top = y(random);
        Json item = {{"page", page}};
        switch (i % 4) {
        case 0:
            item["type"] = "RECTANGLE";
            item["color"] = 255;
            item["point"] = box(left, top);
            break;
        case 1:
            item["type"] = "HIGHLIGHT";
            item["color"] = 65535;
            // A highlight covers two boxes, the second 16 below the first, and "point" repeats the
            // first box.
            item["point_data"] = Json::array({box(left, top), box(left, top - 16)});
            item["point"] = box(left, top);
            break;
        case 2:
            item["type"] = "NOTES";
            item["color"] = kNoteItemColour;
            item["point"] = box(left, top);
            break;
        default: {
            item["type"] = "INK";
            item["color"] = 16711680;
            item["point"] = {{"x", left}, {"y", top}};
            Json points = Json::array();
            for (int p = 0; p < 200; ++p) {
                // The stroke steps 0.5 in x over 200 points, so it spans 99.5 units. Its y swings
                // by up to 10 around top, and p = 0 lands exactly on (left, top).
                points.push_back({{"x", left + p * 0.5}, {"y", top - 10 * std::sin(p / 10.0)}});
            }
            item["draw_data"] = std::move(points);
        }
        }
        document["data"].push_back(std::move(item));
    }
    return document;
}

// A view sized 1200×900 shows page index 6 of the demo book. With a null pointer no overlay is
// installed, which gives the bare peer.
struct ShownBook
{
    PdfView view;

    explicit ShownBook(const Json *annotations)
    {
        // The catalog is static, so it is loaded once and shared by every benchmark that builds a
        // ShownBook.
        static const demo::DemoCatalog catalog(ENARVI_DEMO_CATALOG);
        view.resize(1200, 900);
        view.show();
        view.loadFromMemory(QByteArray::fromStdString(demo::renderBookPdf(catalog, *catalog.book("1005"))));
        view.setPageIndex(6);
        const QImage icon(QStringLiteral(":/notes"));
        if (annotations) {
            // As the annotation tools hook it.
            view.setPageOverlay([annotations, icon](QPainter &painter, const PageGeometry &where, int page) {
                paintAnnotations(painter, where, *annotations, page, icon);
            });
        }
        // This blocks for events until page 6 has rendered, so no iteration pays for loading the
        // page.
        while (!view.isRendered(6)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The page as the member sees it once it has arrived: later repaints are what is measured.
        view.viewport()->repaint();
    }
};

void BM_RepaintWith2000Annotations(benchmark::State &state)
{
    // The annotations are declared before the book, so they are destroyed after it and the
    // overlay's pointer stays valid while the view exists.
    const Json annotations = crowdedPage(6);
    ShownBook book(&annotations);
    for (auto _ : state) {
        book.view.viewport()->repaint();
    }
}
// This benchmark is reported but not compared. It runs only 10 iterations because each one paints
// every mark afresh.
void BM_RepaintAfterMarksChanged(benchmark::State &state)
{
    const Json annotations = crowdedPage(6);
    ShownBook book(&annotations);
    for (auto _ : state) {
        // The overlay is marked changed before each repaint, so every timed paint is a first paint
        // after a change.
        book.view.overlayChanged();
        book.view.viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintAfterMarksChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK(BM_RepaintWith2000Annotations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_RepaintWithout(benchmark::State &state)
{
    ShownBook book(nullptr);
    for (auto _ : state) {
        book.view.viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintWithout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// This initialiser runs before main and adds the pair to the list BenchMain prints. The name
// suffixes are those Google Benchmark gives a benchmark run with Iterations(30) and UseRealTime.
// The goal of 1.5 means that 6 ms against a 4 ms bare repaint is still met.
const bool registered = [] {
    bench::compare("BM_RepaintWith2000Annotations/iterations:30/real_time", "BM_RepaintWithout/iterations:30/real_time",
                   1.5);
    return true;
}();

} // namespace
} // namespace enarvi
