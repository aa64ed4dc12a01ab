#include <filesystem>
#include <iostream>
#include <map>
#include <variant>

#include "archive/packed_archive.h"
#include "commands.h"
#include "element_kinds.h"
#include "element_path.h"
#include "element_type.h"
#include "file_names.h"
#include "frame/error.h"
#include "output_file.h"
#include "progress_line.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

namespace fs = std::filesystem;
using doz::archive::ArchiveIndex;

// Where an element's file goes: folders below the output folder, then the
// file name, all UTF-8.
struct ElementFile {
    std::vector<std::string> folders;
    std::string leaf;
};

// The file of element (type, name), or why it has none.
std::variant<ElementFile, std::string> FileOfElement(std::uint8_t type, std::string_view name) {
    const auto diskName = ElementNameToDiskName(name);
    if (!diskName) return std::string("the name is not valid CP932, so it has no file name");
    auto split = SplitElementName(*diskName);
    if (auto* refused = std::get_if<RefusedElementPath>(&split)) return refused->reason;
    const auto& components = std::get<RelativeElementPath>(split).components;
    const ElementKind* kind = FindKind(type);
    ElementFile file;
    file.folders.push_back(kind != nullptr ? std::string(kind->folder) : OtherTypeFolder(type));
    file.folders.insert(file.folders.end(), components.begin(), components.end() - 1);
    file.leaf = components.back();
    if (kind != nullptr) file.leaf += "." + std::string(kind->extension);
    return file;
}

// ToolError when the library could not open a tree in folder `root`: it
// reads "\" in a path as a folder separator.
void RefuseBackslash(const std::string& root) {
    if (root.find('\\') != std::string::npos) {
        throw ToolError(ShowUtf8(root) +
                        ": the library reads \"\\\" in a path as a folder separator, so it "
                        "could not open a tree in this folder; choose another");
    }
}

// The folder of the startup file's "Path" values, as the library reads it;
// ToolError when a startup file cannot name it.
std::string StartupFolderValue(const std::string& root) {
    const auto cp932 = DiskNameToElementName(root);
    if (!cp932) {
        throw ToolError(ShowUtf8(root) +
                        ": the path has characters that CP932 cannot hold, so a startup file "
                        "cannot name this folder; choose another, or use --relative");
    }
    return *cp932;
}

void WriteFileIn(const Folder& folder, const std::string& leaf, std::span<const std::byte> bytes,
                 const std::vector<NamedInput>& inputs) {
    RefuseOutputOntoInput(folder.PathOf(leaf), inputs);
    OutputFile output(folder, leaf);
    output.Write(bytes);
    output.Commit();
}

void WriteStartupFile(const Folder& root, const std::string& rootValue, bool relative,
                      const std::vector<NamedInput>& inputs) {
    const std::string text = StartupFileText([&](const ElementKind& kind) {
        root.Sub(std::string(kind.folder));
        return relative ? std::string(kind.folder) : rootValue + "/" + std::string(kind.folder);
    });
    WriteFileIn(root, kExtractedStartupFile,
                std::span(reinterpret_cast<const std::byte*>(text.data()), text.size()), inputs);
}

}  // namespace

int RunExtractAll(ToolContext& context, const ExtractAllOptions& options) {
    const OpenedArchive opened = OpenArchive(context.platform, options.archive);
    doz::archive::PackedArchive& archive = *opened.archive;
    const std::string rootPath = fs::path(AbsolutePath(options.directory)).lexically_normal().string();
    RefuseBackslash(rootPath);
    const std::string rootValue = options.relative ? std::string() : StartupFolderValue(rootPath);
    const Folder root = Folder::OpenOrCreate(rootPath);
    const std::vector<NamedInput> inputs{{options.archive, opened.file.identity}};
    WriteStartupFile(root, rootValue, options.relative, inputs);

    const auto groups = archive.Index().Groups();
    std::size_t written = 0;
    std::size_t failed = 0;
    std::map<std::uint8_t, std::size_t> otherTypes;  // elements of types without a key
    ProgressLine progress("extracting");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const ArchiveIndex::Group& group = groups[i];
        const std::uint8_t type = group.key.Type();
        const std::string name(group.key.Name());
        const std::string label =
            "type " + TypeLabel(type) + " name \"" + context.text.Show(name) + "\"";
        const auto file = FileOfElement(type, name);
        if (const auto* reason = std::get_if<std::string>(&file)) {
            progress.Clear();
            std::cerr << "vuv2: refused " << label << ": " << *reason << "; nothing written for it\n";
            ++failed;
            continue;
        }
        try {
            const ElementFile& target = std::get<ElementFile>(file);
            Folder folder = root.Sub(target.folders.front());
            for (std::size_t k = 1; k < target.folders.size(); ++k) folder = folder.Sub(target.folders[k]);
            const HeldBlock block(archive, archive.GetElement(type, name.c_str()));
            WriteFileIn(folder, target.leaf, block.Bytes(), inputs);
            ++written;
            if (FindKind(type) == nullptr) ++otherTypes[type];
        } catch (const ToolError& error) {
            progress.Clear();
            std::cerr << "vuv2: " << label << ": " << ShowUtf8(error.what())
                      << "; nothing written for it\n";
            ++failed;
        } catch (const doz::frame::Error& error) {
            progress.Clear();
            std::cerr << "vuv2: " << label << ": " << context.text.Show(error.Text())
                      << "; nothing written for it\n";
            ++failed;
        }
        progress.Update(i + 1, groups.size());
    }
    progress.Clear();

    for (const auto& [type, count] : otherTypes) {
        std::cerr << "vuv2: " << count << " element(s) of type " << TypeLabel(type)
                  << " (no key in a startup file) written to "
                  << ShowUtf8(root.PathOf(OtherTypeFolder(type))) << "\n";
    }
    std::cout << "extracted " << written << " of " << groups.size() << " elements to "
              << ShowUtf8(rootPath) << "; startup file "
              << ShowUtf8(root.PathOf(kExtractedStartupFile))
              << (options.relative ? " (relative folders: open it with -C " + ShowUtf8(rootPath) + ")"
                                   : "")
              << "\n";
    if (failed != 0) std::cout << failed << " element(s) failed; see the messages above\n";
    return failed == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace vuv2
