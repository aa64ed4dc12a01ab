#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "archive/packed_archive.h"
#include "commands.h"
#include "element_type.h"
#include "frame/error.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using doz::archive::ArchiveIndex;
using doz::archive::ElementCopy;
using doz::archive::PackedArchive;

// The file must reach every copy's last stored word.
bool InsideFile(const ElementCopy& copy, std::uint64_t fileSize) {
    const std::uint64_t end = std::uint64_t(copy.offset) + (std::uint64_t(copy.size) + 3) / 4 * 4;
    return end <= fileSize;
}

// Copies of one element that hold the same bytes (indexes into its copies).
struct SameContent {
    std::vector<std::size_t> members;  // the first one stands for all
};

bool Equal(std::span<const std::byte> x, std::span<const std::byte> y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

// Whether `bytes` are the bytes of copy `other` (read again: only the first
// content's bytes are kept, so that many differing copies of a large element
// do not fill the memory).
bool SameBytes(PackedArchive& archive, const ElementCopy& other, std::span<const std::byte> bytes,
               const std::string& name) {
    const HeldBlock held(archive, archive.ReadCopy(other, name.c_str()));
    return Equal(held.Bytes(), bytes);
}

// Why each copy of an element is bad (nullopt: good). A copy that lies
// outside the file or cannot be read is bad; of the others, those that
// differ from the bytes most copies agree on are bad, and when no bytes
// have a majority, every copy that differs from another is.
std::vector<std::optional<std::string>> CheckCopies(PackedArchive& archive,
                                                    std::span<const ElementCopy> copies,
                                                    const std::string& name,
                                                    std::uint64_t fileSize,
                                                    const TerminalText& text) {
    std::vector<std::optional<std::string>> problems(copies.size());
    std::vector<SameContent> contents;
    std::vector<std::byte> first;  // the bytes of contents.front()
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!InsideFile(copies[i], fileSize)) {
            problems[i] = "lies outside the file (" + std::to_string(fileSize) + " bytes)";
            continue;
        }
        try {
            const HeldBlock held(archive, archive.ReadCopy(copies[i], name.c_str()));
            const auto bytes = held.Bytes();
            if (contents.empty()) first.assign(bytes.begin(), bytes.end());
            auto same = std::find_if(contents.begin(), contents.end(), [&](const SameContent& c) {
                return &c == &contents.front() ? Equal(first, bytes)
                                               : SameBytes(archive, copies[c.members.front()], bytes, name);
            });
            if (same == contents.end()) {
                contents.push_back(SameContent{{i}});
            } else {
                same->members.push_back(i);
            }
        } catch (const doz::frame::Error& error) {
            problems[i] = "cannot be read: " + text.Show(error.Text());
        }
    }
    if (contents.size() <= 1) return problems;

    std::size_t readable = 0;
    for (const SameContent& content : contents) readable += content.members.size();
    std::sort(contents.begin(), contents.end(), [](const SameContent& a, const SameContent& b) {
        return a.members.size() > b.members.size();
    });
    const bool majority = contents[0].members.size() > contents[1].members.size();
    for (std::size_t k = majority ? 1 : 0; k < contents.size(); ++k) {
        for (std::size_t i : contents[k].members) {
            problems[i] = majority ? "differs from the bytes that " +
                                         std::to_string(contents[0].members.size()) + " of the " +
                                         std::to_string(readable) + " readable copies hold"
                                   : std::string("differs from another copy, and no majority of "
                                                 "copies tells which is right");
        }
    }
    return problems;
}

}  // namespace

int RunVerify(ToolContext& context, const VerifyOptions& options) {
    const OpenedArchive opened = OpenArchive(context.platform, options.archive);
    PackedArchive& archive = *opened.archive;
    const ArchiveIndex& index = archive.Index();
    if (const std::string note = AddressLimitNote(opened.file.size); !note.empty()) {
        std::cout << "note: " << ShowUtf8(options.archive) << ": " << note << "\n";
    }
    std::size_t bad = 0;
    for (const ArchiveIndex::Group& group : index.Groups()) {
        const std::string name(group.key.Name());
        const auto copies = index.CopiesOf(group);
        const std::string label = "type " + TypeLabel(group.key.Type()) + " name \"" +
                                  context.text.Show(name) + "\"";
        const auto problems = CheckCopies(archive, copies, name, opened.file.size, context.text);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            if (!problems[i]) continue;
            std::cout << "BAD " << label << " copy " << i + 1 << " at offset " << copies[i].offset
                      << ", size " << copies[i].size << ": " << *problems[i] << "\n";
            ++bad;
        }
        if (!std::is_sorted(copies.begin(), copies.end(),
                            [](const ElementCopy& a, const ElementCopy& b) { return a.offset < b.offset; })) {
            std::cout << "note: " << label
                      << ": copies are not in ascending offset order; the nearest copy may be missed\n";
        }
    }
    if (bad != 0) {
        std::cout << ShowUtf8(options.archive) << ": " << bad << " bad cop"
                  << (bad == 1 ? "y" : "ies") << " of " << index.CopyCount() << "\n";
        return kExitFailure;
    }
    std::cout << ShowUtf8(options.archive) << ": OK, " << index.KeyCount() << " elements, "
              << index.CopyCount() << " copies\n";
    return kExitSuccess;
}

}  // namespace vuv2
