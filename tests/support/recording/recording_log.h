// The one ordered log that the recording wrappers of all services write to,
// with the failures the tests inject.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/mutex.h"

namespace doz::platform {

class RecordingLog {
public:
    // Operation name (as recorded, first word) -> error code: the operation
    // fails with that code instead of being passed on.
    void FailOperation(const std::string& operation, std::int32_t errorCode);
    // The operation raises std::bad_alloc instead of being passed on, as the
    // logic would see memory running out at that point.
    void RunOutOfMemoryAt(const std::string& operation);

    std::vector<std::string> Calls() const;
    // The recorded calls whose first word is `operation`.
    std::vector<std::string> CallsOf(const std::string& operation) const;
    void ClearCalls();

    // --- For the wrappers -------------------------------------------------------
    void Record(std::string call);
    // True when `operation` is made to fail; its code then stands as the last
    // error until the next operation that could be made to fail.
    bool Injected(const std::string& operation);
    // The injected code that stands as the last error, if any.
    std::optional<std::int32_t> InjectedError() const;

private:
    mutable frame::Mutex mutex_;
    std::vector<std::string> calls_;
    std::map<std::string, std::int32_t> failures_;
    std::set<std::string> outOfMemory_;
    std::optional<std::int32_t> injectedError_;
};

}  // namespace doz::platform
