#include <cstdio>
#include <iostream>
#include <sstream>

#include "archive/packed_archive.h"
#include "commands.h"
#include "element_type.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using doz::archive::ArchiveIndex;
using doz::archive::ElementCopy;
using doz::archive::PackedArchive;

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

void PrintJson(const std::string& path, const OpenedArchive& opened) {
    const PackedArchive& archive = *opened.archive;
    std::ostringstream out;
    out << "{\"archive\":" << JsonString(path) << ",\"file_size\":" << opened.file.size
        << ",\"entry_count\":" << archive.EntryCount() << ",\"table_offset\":" << opened.tableOffset
        << ",\"elements\":[";
    const char* elementSeparator = "";
    for (const ArchiveIndex::Group& group : archive.Index().Groups()) {
        const auto copies = archive.Index().CopiesOf(group);
        const std::string_view name = group.key.Name();
        out << elementSeparator << "{\"type\":" << unsigned(group.key.Type())
            << ",\"type_label\":" << JsonString(TypeLabel(group.key.Type()))
            << ",\"name\":" << JsonString(Cp932ToUtf8Lossy(name)) << ",\"name_hex\":\""
            << Hex(name) << "\",\"size\":" << copies.front().size << ",\"copies\":[";
        const char* copySeparator = "";
        for (const ElementCopy& copy : copies) {
            out << copySeparator << "{\"offset\":" << copy.offset << ",\"size\":" << copy.size
                << ",\"scrambled\":" << (copy.Scrambled() ? "true" : "false")
                << ",\"seed_a\":" << copy.seedA << ",\"seed_b\":" << copy.seedB << "}";
            copySeparator = ",";
        }
        out << "]}";
        elementSeparator = ",";
    }
    out << "]}\n";
    std::cout << out.str();
}

void PrintTable(const TerminalText& text, const std::string& path, const OpenedArchive& opened) {
    const ArchiveIndex& index = opened.archive->Index();
    std::cout << ShowUtf8(path) << ": " << index.KeyCount() << " elements, " << index.CopyCount()
              << " copies, table at " << opened.tableOffset << ", " << opened.file.size
              << " bytes\n";
    if (const std::string note = AddressLimitNote(opened.file.size); !note.empty()) {
        std::cout << "note: " << note << "\n";
    }
    std::cout << "TYPE NAME             SIZE       COPIES (offset:storage)\n";
    for (const ArchiveIndex::Group& group : index.Groups()) {
        const auto copies = index.CopiesOf(group);
        char head[64];
        std::snprintf(head, sizeof head, "%-4s ", TypeLabel(group.key.Type()).c_str());
        std::string line = head;
        // Pad by bytes of the archive's spelling so the columns stay put for ASCII names.
        const std::string name(group.key.Name());
        line += text.Show(name) + std::string(name.size() < 16 ? 16 - name.size() : 1, ' ');
        char size[24];
        std::snprintf(size, sizeof size, "%10u", copies.front().size);
        line += size;
        line += " ";
        for (const ElementCopy& copy : copies) {
            line += " " + std::to_string(copy.offset) + (copy.Scrambled() ? ":scrambled" : ":plain");
            if (copy.size != copies.front().size) line += "(size " + std::to_string(copy.size) + ")";
        }
        std::cout << line << "\n";
    }
}

}  // namespace

int RunList(ToolContext& context, const ListOptions& options) {
    const OpenedArchive opened = OpenArchive(context.platform, options.archive);
    if (options.json) {
        PrintJson(options.archive, opened);
    } else {
        PrintTable(context.text, options.archive, opened);
    }
    return kExitSuccess;  // main checks that standard output took everything
}

}  // namespace vuv2
