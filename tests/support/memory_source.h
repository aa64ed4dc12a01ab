// An element source that serves bitmap elements from memory, each request a
// copy of its own, so that a read past an element shows under the sanitizers.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/element_source.h"
#include "frame/error.h"

namespace doz::test {

class MemoryBitmapSource final : public archive::ElementSource {
public:
    std::map<std::string, std::vector<std::byte>> elements;
    std::vector<std::string> requests;  // "type:name" of every request

    const std::byte* GetElement(std::uint8_t type, const char* name) override {
        requests.push_back(std::string(1, char(type)) + ":" + name);
        const auto it = elements.find(name);
        if (type != archive::kBitmapType || it == elements.end()) frame::ThrowError("%s: missing", name);
        auto copy = std::make_unique<std::byte[]>(it->second.size());
        std::memcpy(copy.get(), it->second.data(), it->second.size());
        const std::byte* block = copy.get();
        out_.emplace(block, std::make_pair(std::move(copy), std::uint32_t(it->second.size())));
        return block;
    }
    void FreeElement(const void* block) override { out_.erase(block); }
    std::uint32_t GetSize(const void* block) override {
        const auto it = out_.find(block);
        return it == out_.end() ? 0 : it->second.second;
    }
    std::size_t Out() const { return out_.size(); }

private:
    std::map<const void*, std::pair<std::unique_ptr<std::byte[]>, std::uint32_t>> out_;
};

}  // namespace doz::test
