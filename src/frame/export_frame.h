// The frame around every exported function: it runs the body, turns any
// failure into the last-error text and the function's failure value, and lets
// no exception cross the C boundary.
#pragma once

#include <exception>
#include <new>
#include <utility>

#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/last_error_text.h"

namespace doz::frame {

// Stores the text of the exception in flight. Errors raised with ThrowError
// keep their text; exhausted memory and any other exception get a short text
// of their own.
void StoreCurrentExceptionText() noexcept;

template <class Result, class Body, class Cleanup>
Result RunExport(Result failure, Body&& body, Cleanup&& cleanup) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        StoreCurrentExceptionText();
        std::forward<Cleanup>(cleanup)();
        return failure;
    }
}

template <class Result, class Body>
Result RunExport(Result failure, Body&& body) noexcept {
    return RunExport(failure, std::forward<Body>(body), [] {});
}

}  // namespace doz::frame
