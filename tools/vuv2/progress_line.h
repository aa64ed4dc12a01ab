// A progress line on standard error, shown only when it is a terminal.
#pragma once

#include <cstddef>
#include <string>

namespace vuv2 {

class ProgressLine {
public:
    // `label`: what is counted ("packing", "extracting").
    explicit ProgressLine(std::string label);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    // Clears the line.
    ~ProgressLine();

    void Update(std::size_t done, std::size_t total);
    // Clears the line so that a message can be printed on its own.
    void Clear();

private:
    std::string label_;
    bool shown_ = false;
    bool enabled_ = false;
    unsigned lastPercent_ = ~0u;
};

}  // namespace vuv2
