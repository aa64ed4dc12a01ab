#include "playback_progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace vuv2 {

std::string ClockTime(double seconds) {
    const double rounded = std::floor(std::max(seconds, 0.0) * 10) / 10;
    const long minutes = long(rounded / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%04.1f", minutes, rounded - double(minutes) * 60);
    return text;
}

PlaybackProgress::PlaybackProgress(std::string label, std::optional<double> total)
    : label_(std::move(label)),
      total_(total),
      start_(std::chrono::steady_clock::now()),
      terminal_(::isatty(STDERR_FILENO) == 1) {}

PlaybackProgress::~PlaybackProgress() { Clear(); }

double PlaybackProgress::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void PlaybackProgress::Update() {
    if (!terminal_ || finished_) return;
    std::string line = "\rplaying " + label_ + " " + ClockTime(Elapsed());
    if (total_) line += " / " + ClockTime(*total_);
    std::fputs(line.c_str(), stderr);
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
    shown_ = true;
}

void PlaybackProgress::Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

void PlaybackProgress::Finish(bool stopped) {
    if (finished_) return;
    Clear();
    finished_ = true;
    const std::string line =
        (stopped ? "vuv2: stopped " : "vuv2: played ") + label_ + " (" + ClockTime(Elapsed()) + ")\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace vuv2
