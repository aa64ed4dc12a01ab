// An std::ostream over an OutputFile, for writers that stream (the archive
// writer). A failed write is kept and the stream goes bad; the failure is
// raised again by Check, with the path and the system's reason.
#pragma once

#include <array>
#include <exception>
#include <ostream>
#include <streambuf>

#include "output_file.h"

namespace vuv2 {

class OutputFileBuffer : public std::streambuf {
public:
    explicit OutputFileBuffer(OutputFile& file) : file_(file) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    // Raises the first failure again, if there was one.
    void Check() const {
        if (failure_) std::rethrow_exception(failure_);
    }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    OutputFile& file_;
    std::array<char, 1 << 16> buffer_{};
    std::exception_ptr failure_;
};

}  // namespace vuv2
