#include "output_stream.h"

#include <span>

namespace vuv2 {

bool OutputFileBuffer::Drain() {
    if (failure_) return false;
    try {
        file_.Write(std::span(reinterpret_cast<const std::byte*>(pbase()), std::size_t(pptr() - pbase())));
    } catch (...) {
        failure_ = std::current_exception();
        return false;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

OutputFileBuffer::int_type OutputFileBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputFileBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace vuv2
