#include "startup_tree.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "archive/archive_format.h"
#include "element_kinds.h"
#include "file_names.h"
#include "terminal_text.h"
#include "platform/native_path.h"

namespace vuv2 {
namespace {

namespace fs = std::filesystem;
using doz::platform::EqualsIgnoringAsciiCase;

std::string ValueOf(const std::unordered_map<std::uint8_t, std::string>& map, std::uint8_t type) {
    const auto found = map.find(type);
    return found == map.end() ? std::string() : found->second;
}

// The name of `file` below `root` on disk (UTF-8, folders joined with "\");
// nullopt when the file does not bear `extension`.
std::optional<std::string> DiskElementName(const fs::path& root, const fs::path& file,
                                           const std::string& extension) {
    const std::string leaf = file.filename().string();
    const std::string suffix = "." + extension;
    if (leaf.size() < suffix.size() ||
        !EqualsIgnoringAsciiCase(std::string_view(leaf).substr(leaf.size() - suffix.size()), suffix)) {
        return std::nullopt;
    }
    std::string name;
    for (const fs::path& part : file.lexically_relative(root).parent_path()) {
        name += part.string() + "\\";
    }
    return name + leaf.substr(0, leaf.size() - suffix.size());
}

void ScanKind(const ElementKind& kind, const std::string& directory, const std::string& extension,
              TreeScan& scan) {
    const std::string label = std::string(kind.key) + " (" + std::string(1, char(kind.type)) + ")";
    if (directory.empty()) {
        scan.notes.push_back(label + ": no directory in the startup file; skipped");
        return;
    }
    fs::path root = doz::platform::NativePath(directory);
    if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        scan.notes.push_back(label + ": directory " +
                             ShowUtf8(ElementNameToDiskName(directory).value_or(directory)) +
                             " not found; skipped");
        return;
    }
    std::vector<FoundElement> found;
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (!walk->is_regular_file(error)) continue;
        const fs::path& file = walk->path();
        std::optional<std::string> matched = DiskElementName(root, file, extension);
        if (!matched) continue;
        const std::string shown = ShowUtf8(file.string());
        if (matched->empty() || matched->back() == '\\') {
            scan.problems.push_back(shown + ": the element name would be empty");
            continue;
        }
        if (file.lexically_relative(root).string().find('\\') != std::string::npos) {
            scan.problems.push_back(shown +
                                    ": a \"\\\" in a file name cannot be told from a folder");
            continue;
        }
        std::optional<std::string> converted = DiskNameToElementName(*matched);
        if (!converted) {
            scan.problems.push_back(shown +
                                    ": the name is not valid UTF-8 or has a character that CP932, "
                                    "the code page of element names, cannot hold");
            continue;
        }
        std::string name = std::move(*converted);
        if (name.size() > doz::archive::kNameFieldSize) {
            scan.problems.push_back(shown + ": the element name \"" + ShowUtf8(*matched) + "\" has " +
                                    std::to_string(name.size()) +
                                    " bytes; an archive stores at most 15");
            continue;
        }
        const std::uint64_t size = walk->file_size(error);
        if (!error && size == 0) {
            scan.problems.push_back(shown +
                                    ": the file is empty, and the directory source cannot map it");
            continue;
        }
        found.push_back(FoundElement{kind.type, std::move(name), size, file.string()});
    }
    if (error) {
        scan.problems.push_back(ShowUtf8(root.string()) + ": " + error.message());
        return;
    }
    std::sort(found.begin(), found.end(),
              [](const FoundElement& a, const FoundElement& b) { return a.name < b.name; });
    scan.elements.insert(scan.elements.end(), found.begin(), found.end());
}

}  // namespace

TreeScan ScanStartupTree(const doz::archive::StartupFile& layout) {
    TreeScan scan;
    for (const ElementKind& kind : kElementKinds) {
        ScanKind(kind, ValueOf(layout.directories, kind.type), ValueOf(layout.extensions, kind.type),
                 scan);
    }
    return scan;
}

}  // namespace vuv2
