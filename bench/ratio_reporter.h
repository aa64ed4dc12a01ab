// A console reporter that, once every benchmark has run, prints how each
// measured operation compares with its baseline from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace doz::bench {

// How a comparison is read.
enum class Measure {
    kThroughput,  // baseline time / candidate time: the candidate's share of the baseline's speed
    kCost,        // candidate time / baseline time: how many baselines the candidate costs
};

// Targets are judged on CPU time (the benchmark thread's own time, system
// time included), which other load on a shared machine disturbs far less
// than wall time; the wall-time ratio is printed beside it.

struct Comparison {
    std::string title;
    std::string candidate;  // benchmark names, as printed (without aggregate suffixes)
    std::string baseline;
    Measure measure;
    double target;  // at least this (kThroughput) or at most this (kCost); 0: reported only
};

// A counter of one benchmark to print after the ratios, with an upper bound.
struct CounterCheck {
    std::string title;
    std::string benchmark;
    std::string counter;
    double maximum;  // 0: reported only
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::vector<Comparison> comparisons, std::vector<CounterCheck> counters);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Whether every comparison and counter with a target met it (false also
    // when a benchmark that one of them names did not run).
    bool AllTargetsMet() const { return allMet_; }

private:
    struct Seconds {
        double real = 0;
        double cpu = 0;
    };
    struct Measured {
        std::vector<Seconds> repetitions;
        Seconds median;  // from the median aggregate, when there is one
        std::map<std::string, double> counters;
    };
    // Seconds per iteration: the median over repetitions, or the one run;
    // zero when the benchmark did not run.
    Seconds SecondsOf(const std::string& name) const;

    std::vector<Comparison> comparisons_;
    std::vector<CounterCheck> counters_;
    std::map<std::string, Measured> measured_;
    bool allMet_ = true;
};

}  // namespace doz::bench
