// A note for elements of a startup file's tree that cannot be read: a
// relative folder in the startup file is taken from the current directory.
#pragma once

#include <cstdint>
#include <functional>

#include "archive/element_source.h"
#include "terminal_text.h"

namespace vuv2 {

// Runs `body`; when it raises the library's error for an element of `type`
// of a startup file's tree whose folder is relative, says on standard error
// where the folder was looked for, then lets the error go on.
void WithFolderHint(const TerminalText& text, doz::archive::ElementSource& source, std::uint8_t type,
                    const std::function<void()>& body);

}  // namespace vuv2
