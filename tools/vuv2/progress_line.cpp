#include "progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace vuv2 {

ProgressLine::ProgressLine(std::string label)
    : label_(std::move(label)), enabled_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Update(std::size_t done, std::size_t total) {
    if (!enabled_ || total == 0) return;
    const unsigned percent = unsigned(done * 100 / total);
    if (percent == lastPercent_ && done != total) return;
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%s %zu/%zu (%u%%)", label_.c_str(), done, total, percent);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
    lastPercent_ = ~0u;
}

}  // namespace vuv2
