#include <cstdio>
#include <iostream>

#include "archive/directory_source.h"
#include "archive/extract_element.h"
#include "frame/error.h"
#include "commands.h"
#include "element_type.h"
#include "source_access.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

std::uint8_t TypeArgument(const std::string& text) {
    const auto type = ParseElementType(text);
    if (!type) {
        throw UsageError("TYPE must be one character (s, b, w, m, x or any other) or a number "
                         "0-255, not \"" + text + "\"");
    }
    return *type;
}

// Runs `body`; when a startup file's element cannot be read and the kind's
// folder is relative, says where the folder was looked for.
template <class Body>
void WithFolderHint(doz::archive::ElementSource& source, std::uint8_t type, Body&& body) {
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
                std::cerr << "vuv2: note: the startup file's folder \"" << folder
                          << "\" is taken from the current directory; use -C to choose it\n";
            }
        }
        throw;
    }
}

}  // namespace

int RunCat(ToolContext& context, const ElementOptions& options) {
    const std::uint8_t type = TypeArgument(options.type);
    const std::string name = context.text.ToArchiveName(options.name);
    const auto source = OpenSource(context.platform, options.source);
    WithFolderHint(*source, type, [&] {
        const HeldBlock block(*source, source->GetElement(type, name.c_str()));
        const auto bytes = block.Bytes();
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            throw ToolError("cannot write to standard output");
        }
    });
    return kExitSuccess;
}

int RunExtract(ToolContext& context, const ElementOptions& options) {
    const std::uint8_t type = TypeArgument(options.type);
    const std::string name = context.text.ToArchiveName(options.name);
    const auto source = OpenSource(context.platform, options.source);
    WithFolderHint(*source, type, [&] {
        doz::archive::ExtractElement(context.platform.files, *source, type, name.c_str(),
                                     options.output.c_str());
    });
    return kExitSuccess;
}

}  // namespace vuv2
