#include "folder_hint.h"

#include <iostream>
#include <string>

#include "archive/directory_source.h"
#include "frame/error.h"

namespace vuv2 {

void WithFolderHint(const TerminalText& text, doz::archive::ElementSource& source, std::uint8_t type,
                    const std::function<void()>& body) {
    try {
        body();
    } catch (const doz::frame::Error&) {
        const auto* directory = dynamic_cast<const doz::archive::DirectorySource*>(&source);
        if (directory != nullptr) {
            const auto found = directory->Layout().directories.find(type);
            const std::string folder =
                found == directory->Layout().directories.end() ? std::string() : found->second;
            const bool relative = !folder.empty() && folder[0] != '\\' && folder[0] != '/' &&
                                  !(folder.size() >= 2 && folder[1] == ':');
            if (relative) {
                std::cerr << "vuv2: note: the startup file's folder \"" << text.Show(folder)
                          << "\" is taken from the current directory; use -C to choose it\n";
            }
        }
        throw;
    }
}

}  // namespace vuv2
