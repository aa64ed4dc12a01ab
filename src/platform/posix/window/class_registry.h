// Registered window classes, found by name whatever the case of its ASCII
// letters. Classes are process-wide: the module instance given at
// registration is kept but plays no part in the look-up. Not locked: the
// window manager serialises the calls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/window/window_types.h"

namespace doz::platform::posix {

class ClassRegistry {
public:
    // The new class's atom, or nothing when a class of that name exists.
    std::optional<std::uint16_t> Add(const WindowClass& windowClass);
    bool Remove(std::string_view name);
    const WindowClass* Find(std::string_view name) const;

private:
    struct Entry {
        WindowClass windowClass;
        std::uint16_t atom = 0;
    };
    static std::string Key(std::string_view name);

    std::map<std::string, Entry> classes_;
    std::uint16_t nextAtom_ = 0xC000;  // where Windows' string atoms begin
};

}  // namespace doz::platform::posix
