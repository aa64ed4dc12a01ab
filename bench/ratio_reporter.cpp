#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace doz::bench {

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

RatioReporter::RatioReporter(std::vector<Comparison> comparisons, std::vector<CounterCheck> counters)
    : comparisons_(std::move(comparisons)), counters_(std::move(counters)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        Measured& measured = measured_[run.run_name.str()];
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const Seconds seconds{run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit};
        if (run.run_type == Run::RT_Iteration) {
            measured.repetitions.push_back(seconds);
            for (const auto& [name, counter] : run.counters) measured.counters[name] = counter.value;
        } else if (run.aggregate_name == "median") {
            measured.median = seconds;
            for (const auto& [name, counter] : run.counters) measured.counters.try_emplace(name, counter.value);
        }
    }
}

RatioReporter::Seconds RatioReporter::SecondsOf(const std::string& name) const {
    const auto found = measured_.find(name);
    if (found == measured_.end()) return {};
    const std::vector<Seconds>& repetitions = found->second.repetitions;
    if (repetitions.empty()) return found->second.median;
    std::vector<double> real;
    std::vector<double> cpu;
    for (const Seconds& s : repetitions) {
        real.push_back(s.real);
        cpu.push_back(s.cpu);
    }
    return {Median(real), Median(cpu)};
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\nRatios against baselines of this run (medians over repetitions):\n");
    std::fprintf(out, "  %-58s %8s %8s  %s\n", "", "cpu", "wall", "target (judged on cpu)");
    for (const Comparison& c : comparisons_) {
        const Seconds candidate = SecondsOf(c.candidate);
        const Seconds baseline = SecondsOf(c.baseline);
        if (candidate.cpu <= 0 || baseline.cpu <= 0 || candidate.real <= 0 || baseline.real <= 0) {
            // Not run (filtered out): a target then counts as unmet.
            std::fprintf(out, "  %-58s not measured\n", c.title.c_str());
            if (c.target > 0) allMet_ = false;
            continue;
        }
        const bool throughput = c.measure == Measure::kThroughput;
        const auto ratio = [throughput](double candidateTime, double baselineTime) {
            return throughput ? baselineTime / candidateTime : candidateTime / baselineTime;
        };
        const double cpuRatio = ratio(candidate.cpu, baseline.cpu);
        const double wallRatio = ratio(candidate.real, baseline.real);
        std::string verdict = "(reported)";
        if (c.target > 0) {
            const bool met = throughput ? cpuRatio >= c.target : cpuRatio <= c.target;
            if (!met) allMet_ = false;
            char text[64];
            std::snprintf(text, sizeof text, "%s %s %.2f", met ? "ok" : "MISSED", throughput ? ">=" : "<=",
                          c.target);
            verdict = text;
        }
        std::fprintf(out, "  %-58s %8.3f %8.3f  %s\n", c.title.c_str(), cpuRatio, wallRatio, verdict.c_str());
        std::fprintf(out, "  %-58s [cpu %.4g ms vs %.4g ms]\n", "", candidate.cpu * 1e3, baseline.cpu * 1e3);
    }
    for (const CounterCheck& c : counters_) {
        const auto found = measured_.find(c.benchmark);
        if (found == measured_.end() || found->second.counters.count(c.counter) == 0) {
            std::fprintf(out, "  %-58s not measured\n", c.title.c_str());
            if (c.maximum > 0) allMet_ = false;
            continue;
        }
        const double value = found->second.counters.at(c.counter);
        std::string verdict = "(reported)";
        if (c.maximum > 0) {
            const bool met = value <= c.maximum;
            if (!met) allMet_ = false;
            char text[64];
            std::snprintf(text, sizeof text, "%s <= %.0f", met ? "ok" : "MISSED", c.maximum);
            verdict = text;
        }
        std::fprintf(out, "  %-58s %8.3f %8s  %s\n", c.title.c_str(), value, "", verdict.c_str());
    }
    std::fflush(out);
}

}  // namespace doz::bench
