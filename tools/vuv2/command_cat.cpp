#include <cstdio>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "element_type.h"
#include "file_names.h"
#include "folder_hint.h"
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

}  // namespace

int RunCat(ToolContext& context, const ElementOptions& options) {
    const std::uint8_t type = TypeArgument(options.type);
    const std::string name = ElementNameArgument(options.name);
    const OpenedSource opened = OpenSource(context.platform, options.source);
    WithFolderHint(context.text, *opened.source, type, [&] {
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
    WithFolderHint(context.text, *opened.source, type, [&] {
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
