// Runs the registered benchmarks, then prints each declared comparison as a ratio of real times (the
// median over repetitions when repeated; for a benchmark that times its peer alongside itself, the
// median of each repetition's ratio).
#include "Ratio.h"

#include <QCoreApplication>
#ifdef ENARVI_BENCH_GUI
#include <QApplication>
#endif
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace enarvi::bench {
namespace {

// One declared comparison. When `paired` is set, the peer is reported by ours through a counter
// and not looked up by name.
struct Comparison
{
    std::string ours;
    std::string peer;
    double goal;
    bool paired = false;
};

// A function-local static is built on first use. This lets `registered` initialisers in other
// translation units append safely, whatever the order of static initialisation.
std::vector<Comparison> &comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

// Keeps every repetition's time: with --benchmark_repetitions and --benchmark_enable_random_interleaving,
// ours and its peer are measured turn about, and the median of each is compared.
class CollectingReporter final : public benchmark::ConsoleReporter
{
public:
    // Output goes to the console as usual first, and then each run's times are kept for the ratio
    // table.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregate rows (mean, median, stddev) and skipped or failed runs are left out. A
            // benchmark that calls SkipWithError therefore yields no time, and its comparison row
            // is dropped.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            m_times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
            // A paired benchmark reports its peer's per-iteration time under kPairedPeer. Dividing
            // this repetition's own time by it gives one ratio per repetition.
            if (const auto peer = run.counters.find(kPairedPeer); peer != run.counters.end() && peer->second > 0) {
                m_pairedRatios[run.benchmark_name()].push_back(run.GetAdjustedRealTime() / peer->second);
            }
        }
    }

    [[nodiscard]] std::optional<double> median(const std::string &name) const { return medianOf(m_times, name); }
    [[nodiscard]] std::optional<double> pairedRatio(const std::string &name) const
    {
        return medianOf(m_pairedRatios, name);
    }

private:
    using Samples = std::map<std::string, std::vector<double>>;

    // Works on a sorted copy. {3,1,2} gives middle 1 and so 2. {4,1,3,2} gives middle 2 and so
    // (2+3)/2 = 2.5. An unknown or empty name gives nullopt.
    static std::optional<double> medianOf(const Samples &samples, const std::string &name)
    {
        const auto found = samples.find(name);
        if (found == samples.end() || found->second.empty()) {
            return std::nullopt;
        }
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    Samples m_times;
    Samples m_pairedRatios;
};

} // namespace

void compare(const std::string &ours, const std::string &peer, double goal)
{
    comparisons().push_back({ours, peer, goal});
}

void comparePaired(const std::string &ours, const std::string &peer, double goal)
{
    comparisons().push_back({ours, peer, goal, true});
}

} // namespace enarvi::bench

int main(int argc, char *argv[])
{
    // Data the benchmarks write goes into a throwaway directory that is removed when main returns.
    // The variable is set before the application object exists.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
#ifdef ENARVI_BENCH_GUI
    // Qt WebEngine requires this attribute before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Qt has already taken its own arguments from argv, and here the benchmark library consumes
    // its flags.
    benchmark::Initialize(&argc, argv);
    enarvi::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-44s %-44s %8s %8s\n", "ours", "peer", "ratio", "goal");
    for (const auto &comparison : enarvi::bench::comparisons()) {
        std::optional<double> ratio;
        if (comparison.paired) {
            ratio = reporter.pairedRatio(comparison.ours);
        } else if (const auto ours = reporter.median(comparison.ours), peer = reporter.median(comparison.peer);
                   ours && peer && *peer > 0) {
            ratio = *ours / *peer;
        }
        if (!ratio) {
            continue;
        }
        // A ratio at or under the goal is "met". The exit code stays 0 either way.
        std::printf("%-44s %-44s %8.3f %8.2f %s\n", comparison.ours.c_str(), comparison.peer.c_str(), *ratio,
                    comparison.goal, *ratio <= comparison.goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
