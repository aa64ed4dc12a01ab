#include "support/recording/recording_log.h"

#include <new>

#include <mutex>

namespace doz::platform {

void RecordingLog::FailOperation(const std::string& operation, std::int32_t errorCode) {
    std::lock_guard lock(mutex_);
    failures_[operation] = errorCode;
}

std::vector<std::string> RecordingLog::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingLog::CallsOf(const std::string& operation) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> matching;
    for (const std::string& call : calls_) {
        if (call.substr(0, call.find(' ')) == operation) matching.push_back(call);
    }
    return matching;
}

void RecordingLog::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void RecordingLog::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void RecordingLog::RunOutOfMemoryAt(const std::string& operation) {
    std::lock_guard lock(mutex_);
    outOfMemory_.insert(operation);
}

bool RecordingLog::Injected(const std::string& operation) {
    std::lock_guard lock(mutex_);
    if (outOfMemory_.contains(operation)) throw std::bad_alloc();
    const auto it = failures_.find(operation);
    if (it == failures_.end()) {
        injectedError_.reset();
        return false;
    }
    injectedError_ = it->second;
    return true;
}

std::optional<std::int32_t> RecordingLog::InjectedError() const {
    std::lock_guard lock(mutex_);
    return injectedError_;
}

}  // namespace doz::platform
