#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <variant>

#include "archive/packed_archive.h"
#include "commands.h"
#include "element_kinds.h"
#include "element_path.h"
#include "element_type.h"
#include "progress_line.h"
#include "source_access.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

namespace fs = std::filesystem;
using doz::archive::ArchiveIndex;

// The file of an element below `root`, or the reason it is refused.
std::variant<fs::path, RefusedElementPath> ElementFile(const fs::path& root, std::uint8_t type,
                                                       std::string_view name) {
    auto split = SplitElementName(name);
    if (auto* refused = std::get_if<RefusedElementPath>(&split)) return *refused;
    const auto& components = std::get<RelativeElementPath>(split).components;
    const ElementKind* kind = FindKind(type);
    fs::path file = root / (kind != nullptr ? std::string(kind->folder) : OtherTypeFolder(type));
    for (std::size_t i = 0; i + 1 < components.size(); ++i) file /= components[i];
    std::string leaf = components.back();
    if (kind != nullptr) leaf += "." + std::string(kind->extension);
    return file / leaf;
}

void WriteFile(const fs::path& file, std::span<const std::byte> bytes) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) throw ToolError(file.parent_path().string() + ": " + error.message());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw ToolError(file.string() + ": cannot write this file");
}

void WriteStartupFile(const fs::path& root, bool relative) {
    const std::string text = StartupFileText([&](const ElementKind& kind) {
        const fs::path folder = root / kind.folder;
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw ToolError(folder.string() + ": " + error.message());
        return relative ? std::string(kind.folder) : folder.string();
    });
    std::ofstream out(root / kExtractedStartupFile, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw ToolError((root / kExtractedStartupFile).string() + ": cannot write this file");
}

}  // namespace

int RunExtractAll(ToolContext& context, const ExtractAllOptions& options) {
    const auto archive = OpenArchive(context.platform, options.archive);
    const fs::path root = fs::path(AbsolutePath(options.directory)).lexically_normal();
    std::error_code error;
    fs::create_directories(root, error);
    if (error) throw ToolError(options.directory + ": " + error.message());
    WriteStartupFile(root, options.relative);

    const auto groups = archive->Index().Groups();
    std::size_t written = 0;
    std::size_t refused = 0;
    std::map<std::uint8_t, std::size_t> otherTypes;  // elements of types without a key
    ProgressLine progress("extracting");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const ArchiveIndex::Group& group = groups[i];
        const std::string name(group.key.Name());
        const auto file = ElementFile(root, group.key.Type(), name);
        if (const auto* reason = std::get_if<RefusedElementPath>(&file)) {
            progress.Clear();
            std::cerr << "vuv2: refused type " << TypeLabel(group.key.Type()) << " name \""
                      << context.text.Show(name) << "\": " << reason->reason
                      << "; nothing written for it\n";
            ++refused;
            continue;
        }
        const HeldBlock block(*archive, archive->GetElement(group.key.Type(), name.c_str()));
        WriteFile(std::get<fs::path>(file), block.Bytes());
        ++written;
        if (FindKind(group.key.Type()) == nullptr) ++otherTypes[group.key.Type()];
        progress.Update(i + 1, groups.size());
    }
    progress.Clear();

    for (const auto& [type, count] : otherTypes) {
        std::cerr << "vuv2: " << count << " element(s) of type " << TypeLabel(type)
                  << " (no key in a startup file) written to "
                  << (root / OtherTypeFolder(type)).string() << "\n";
    }
    std::cout << "extracted " << written << " of " << groups.size() << " elements to "
              << root.string() << "; startup file " << (root / kExtractedStartupFile).string()
              << (options.relative ? " (relative folders: open it with -C " + root.string() + ")"
                                   : "")
              << "\n";
    return refused == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace vuv2
