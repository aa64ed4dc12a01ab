// The progress of play on standard error: a line that follows the sound
// while standard error is a terminal, and one plain line at the end in any
// case.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vuv2 {

class PlaybackProgress {
public:
    // `label`: what plays; `total`: its length in seconds, when known.
    PlaybackProgress(std::string label, std::optional<double> total);
    PlaybackProgress(const PlaybackProgress&) = delete;
    PlaybackProgress& operator=(const PlaybackProgress&) = delete;
    ~PlaybackProgress();

    // Redraws the line (terminal only) with the time since the start.
    void Update();
    // Clears the line and prints the final one: "played" or "stopped".
    void Finish(bool stopped);

private:
    double Elapsed() const;
    void Clear();

    std::string label_;
    std::optional<double> total_;
    std::chrono::steady_clock::time_point start_;
    bool terminal_ = false;
    bool shown_ = false;
    bool finished_ = false;
};

// Seconds as m:ss.s.
std::string ClockTime(double seconds);

}  // namespace vuv2
