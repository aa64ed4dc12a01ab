#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "archive/packed_archive.h"
#include "commands.h"
#include "element_type.h"
#include "frame/error.h"
#include "source_access.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using doz::archive::ArchiveIndex;
using doz::archive::ElementCopy;

// The file must reach every copy's last stored word.
bool InsideFile(const ElementCopy& copy, std::uint64_t fileSize) {
    const std::uint64_t end = std::uint64_t(copy.offset) + (std::uint64_t(copy.size) + 3) / 4 * 4;
    return end <= fileSize;
}

// Why copy `number` of an element is bad; nullopt when it is good. The bytes
// of the first good copy are kept in `reference` to compare the others with.
std::optional<std::string> CheckCopy(doz::archive::PackedArchive& archive, const ElementCopy& copy,
                                     const std::string& name, const TerminalText& text,
                                     std::optional<std::vector<std::byte>>& reference,
                                     std::uint64_t fileSize) {
    if (!InsideFile(copy, fileSize)) {
        return "lies outside the file (" + std::to_string(fileSize) + " bytes)";
    }
    try {
        const HeldBlock block(archive, archive.ReadCopy(copy, name.c_str()));
        const auto bytes = block.Bytes();
        if (!reference) {
            reference.emplace(bytes.begin(), bytes.end());
        } else if (!std::equal(bytes.begin(), bytes.end(), reference->begin(), reference->end())) {
            return std::string("differs from the element's first good copy");
        }
    } catch (const doz::frame::Error& error) {
        return "cannot be read: " + text.Show(error.Text());
    }
    return std::nullopt;
}

}  // namespace

int RunVerify(ToolContext& context, const VerifyOptions& options) {
    const auto archive = OpenArchive(context.platform, options.archive);
    const ArchiveIndex& index = archive->Index();
    const std::uint64_t fileSize = ReadFileSize(options.archive);
    std::size_t bad = 0;
    for (const ArchiveIndex::Group& group : index.Groups()) {
        const std::string name(group.key.Name());
        const auto copies = index.CopiesOf(group);
        const std::string label = "type " + TypeLabel(group.key.Type()) + " name \"" +
                                  context.text.Show(name) + "\"";
        std::optional<std::vector<std::byte>> reference;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            if (const auto problem = CheckCopy(*archive, copies[i], name, context.text, reference, fileSize)) {
                std::cout << "BAD " << label << " copy " << i + 1 << " at offset "
                          << copies[i].offset << ", size " << copies[i].size << ": " << *problem
                          << "\n";
                ++bad;
            }
        }
        if (!std::is_sorted(copies.begin(), copies.end(),
                            [](const ElementCopy& a, const ElementCopy& b) { return a.offset < b.offset; })) {
            std::cout << "note: " << label
                      << ": copies are not in ascending offset order; the nearest copy may be missed\n";
        }
    }
    if (bad != 0) {
        std::cout << options.archive << ": " << bad << " bad cop" << (bad == 1 ? "y" : "ies")
                  << " of " << index.CopyCount() << "\n";
        return kExitFailure;
    }
    std::cout << options.archive << ": OK, " << index.KeyCount() << " elements, "
              << index.CopyCount() << " copies\n";
    return kExitSuccess;
}

}  // namespace vuv2
