#include <cstdio>
#include <filesystem>
#include <iostream>

#include "archive/directory_source.h"
#include "commands.h"
#include "element_type.h"
#include "file_names.h"
#include "frame/error.h"
#include "output_file.h"
#include "platform/native_path.h"
#include "source_access.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

std::uint8_t TypeArgument(const std::string& text) {
    const auto type = ParseElementType(text);
    if (!type) {
        throw UsageError("TYPE must be one character (s, b, w, m, x or any other) or a decimal "
                         "number 0-255, not \"" + ShowUtf8(text) + "\"");
    }
    return *type;
}

// Runs `body`; when a startup file's element cannot be read and the kind's
// folder is relative, says where the folder was looked for.
template <class Body>
void WithFolderHint(const ToolContext& context, doz::archive::ElementSource& source,
                    std::uint8_t type, Body&& body) {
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
                std::cerr << "vuv2: note: the startup file's folder \"" << context.text.Show(folder)
                          << "\" is taken from the current directory; use -C to choose it\n";
            }
        }
        throw;
    }
}

}  // namespace

int RunCat(ToolContext& context, const ElementOptions& options) {
    const std::uint8_t type = TypeArgument(options.type);
    const std::string name = ElementNameArgument(options.name);
    const OpenedSource opened = OpenSource(context.platform, options.source);
    WithFolderHint(context, *opened.source, type, [&] {
        const HeldBlock block(*opened.source, opened.source->GetElement(type, name.c_str()));
        const auto bytes = block.Bytes();
        // A failed write is reported when main finishes standard output.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    });
    return kExitSuccess;
}

int RunExtract(ToolContext& context, const ElementOptions& options) {
    const std::uint8_t type = TypeArgument(options.type);
    const std::string name = ElementNameArgument(options.name);
    const OpenedSource opened = OpenSource(context.platform, options.source);
    const std::string leaf = OutputFileName(options.output);
    WithFolderHint(context, *opened.source, type, [&] {
        // Looked up first: a missing element creates no file.
        const HeldBlock block(*opened.source, opened.source->GetElement(type, name.c_str()));
        RefuseOutputOntoInput(options.output, InputsOf(opened, options.source, type, name));
        const Folder folder = Folder::ParentOf(options.output);
        OutputFile output(folder, leaf);
        output.Write(block.Bytes());
        output.Commit();
    });
    return kExitSuccess;
}

}  // namespace vuv2
