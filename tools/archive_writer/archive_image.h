// Builds the bytes of a packed archive from copies placed at chosen offsets.
// The packer and the tests use it; the library itself only reads archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace doz::archive {

struct PlacedCopy {
    std::uint8_t type = 0;
    std::string name;              // cut to 15 bytes in the table
    std::uint32_t offset = 0;      // where the stored bytes start
    std::vector<std::byte> data;   // the element's plain bytes
    std::uint32_t seedA = 0;       // 0/0: stored plain
    std::uint32_t seedB = 0;
};

struct ArchiveLayout {
    std::vector<PlacedCopy> copies;        // table order
    std::uint32_t tableOffset = 65536;
    std::optional<std::uint32_t> entryCountOverride;  // for damaged headers
    std::size_t minimumFileSize = 0;       // pad the file with zeros up to this size
};

// Header, then every copy's stored bytes (scrambled copies padded to whole
// words), then the table; gaps are zero-filled. The file is long enough for
// every copy rounded up to a multiple of 4 and for the table.
std::vector<std::byte> BuildArchiveImage(const ArchiveLayout& layout);

}  // namespace doz::archive
