#include "platform/posix/window/class_registry.h"

namespace doz::platform::posix {

std::string ClassRegistry::Key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::optional<std::uint16_t> ClassRegistry::Add(const WindowClass& windowClass) {
    auto [it, inserted] = classes_.try_emplace(Key(windowClass.name));
    if (!inserted) return std::nullopt;
    it->second.windowClass = windowClass;
    it->second.atom = nextAtom_;
    nextAtom_ = nextAtom_ == 0xFFFF ? 0xC000 : static_cast<std::uint16_t>(nextAtom_ + 1);
    return it->second.atom;
}

bool ClassRegistry::Remove(std::string_view name) { return classes_.erase(Key(name)) != 0; }

const WindowClass* ClassRegistry::Find(std::string_view name) const {
    auto it = classes_.find(Key(name));
    return it == classes_.end() ? nullptr : &it->second.windowClass;
}

}  // namespace doz::platform::posix
