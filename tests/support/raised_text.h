// The text of the Error that a piece of code raises.
#pragma once

#include <string>

#include "frame/error.h"

namespace doz::test {

// Runs `body` and returns the text of the Error it raises ("" if none).
template <class Body>
std::string ErrorText(Body&& body) {
    try {
        body();
    } catch (const frame::Error& error) {
        return error.Text();
    }
    return "";
}

}  // namespace doz::test
