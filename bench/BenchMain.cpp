// Runs the registered benchmarks, then prints each declared comparison as a ratio of real times (the
// median over repetitions when repeated).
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

struct Comparison
{
    std::string ours;
    std::string peer;
    double goal;
};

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
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    [[nodiscard]] std::optional<double> median(const std::string &name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end() || found->second.empty()) {
            return std::nullopt;
        }
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

void compare(const std::string &ours, const std::string &peer, double goal)
{
    comparisons().push_back({ours, peer, goal});
}

} // namespace enarvi::bench

int main(int argc, char *argv[])
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
#ifdef ENARVI_BENCH_GUI
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    enarvi::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-44s %-44s %8s %8s\n", "ours", "peer", "ratio", "goal");
    for (const auto &comparison : enarvi::bench::comparisons()) {
        const auto ours = reporter.median(comparison.ours);
        const auto peer = reporter.median(comparison.peer);
        if (!ours || !peer || *peer <= 0) {
            continue;
        }
        const double ratio = *ours / *peer;
        std::printf("%-44s %-44s %8.3f %8.2f %s\n", comparison.ours.c_str(), comparison.peer.c_str(), ratio,
                    comparison.goal, ratio <= comparison.goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
