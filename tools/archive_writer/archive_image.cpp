#include "archive_writer/archive_image.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_format.h"
#include "archive/descramble.h"

namespace doz::archive {

std::vector<std::byte> BuildArchiveImage(const ArchiveLayout& layout) {
    const std::size_t tableEnd = std::size_t(layout.tableOffset) + layout.copies.size() * kEntrySize;
    std::size_t fileSize = std::max({kHeaderSize, tableEnd, layout.minimumFileSize});
    for (const PlacedCopy& copy : layout.copies) {
        const std::size_t stored = (copy.data.size() + 3) / 4 * 4;
        fileSize = std::max(fileSize, std::size_t(copy.offset) + stored);
    }
    std::vector<std::byte> image(fileSize);


    for (std::size_t i = 0; i < layout.copies.size(); ++i) {
        const PlacedCopy& copy = layout.copies[i];
        ElementCopy entry{copy.offset, std::uint32_t(copy.data.size()), copy.seedA, copy.seedB};
        std::vector<std::byte> padded(std::size_t(entry.WordCount()) * 4);
        std::copy(copy.data.begin(), copy.data.end(), padded.begin());
        if (entry.Scrambled()) {
            Scramble(padded.data(), image.data() + copy.offset, entry.WordCount(), copy.seedA,
                     copy.seedB);
        } else {
            std::copy(copy.data.begin(), copy.data.end(), image.begin() + copy.offset);
        }
        SerializeEntry(copy.type, copy.name, entry,
                       image.data() + layout.tableOffset + i * kEntrySize);
    }
    // The header goes last: copies placed inside its 12 bytes do not break it.
    ArchiveHeader header;
    header.entryCount = layout.entryCountOverride.value_or(std::uint32_t(layout.copies.size()));
    header.tableOffset = layout.tableOffset;
    SerializeHeader(header, image.data());
    return image;
}

}  // namespace doz::archive
