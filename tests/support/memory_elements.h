// An element source for the audio tests: elements of any type from memory,
// each request a copy of its own of exactly the element's size (so that a
// read past an element shows under the sanitizers). Requests and returns are
// logged ("GetElement w:NAME", "FreeElement w:NAME") into an optional
// recording log. Thread-safe: the MIDI player gives elements back from the
// device's thread.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "archive/element_source.h"
#include "frame/error.h"
#include "support/recording/recording_log.h"

namespace doz::test {

class MemoryElements final : public archive::ElementSource {
public:
    explicit MemoryElements(platform::RecordingLog* log = nullptr) : log_(log) {}

    void Put(char type, const std::string& name, std::vector<std::byte> bytes) {
        std::lock_guard guard(mutex_);
        elements_[std::string(1, type) + ":" + name] = std::move(bytes);
    }

    const std::byte* GetElement(std::uint8_t type, const char* name) override {
        std::lock_guard guard(mutex_);
        const std::string key = std::string(1, char(type)) + ":" + name;
        if (log_ != nullptr) log_->Record("GetElement " + key);
        const auto it = elements_.find(key);
        if (it == elements_.end()) frame::ThrowError("%s: missing element", key.c_str());
        auto copy = std::make_unique<std::byte[]>(it->second.size());
        if (!it->second.empty()) std::memcpy(copy.get(), it->second.data(), it->second.size());
        const std::byte* block = copy.get();
        out_.emplace(block, Out{std::move(copy), std::uint32_t(it->second.size()), key});
        return block;
    }
    void FreeElement(const void* block) override {
        std::lock_guard guard(mutex_);
        const auto it = out_.find(block);
        if (it == out_.end()) return;
        if (log_ != nullptr) log_->Record("FreeElement " + it->second.key);
        out_.erase(it);
    }
    std::uint32_t GetSize(const void* block) override {
        std::lock_guard guard(mutex_);
        const auto it = out_.find(block);
        return it == out_.end() ? 0 : it->second.size;
    }
    std::size_t Outstanding() {
        std::lock_guard guard(mutex_);
        return out_.size();
    }

private:
    struct Out {
        std::unique_ptr<std::byte[]> bytes;
        std::uint32_t size;
        std::string key;
    };
    platform::RecordingLog* log_;
    std::mutex mutex_;
    std::map<std::string, std::vector<std::byte>> elements_;
    std::map<const void*, Out> out_;
};

}  // namespace doz::test
