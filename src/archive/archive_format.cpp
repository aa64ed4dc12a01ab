#include "archive/archive_format.h"

#include <algorithm>

namespace doz::archive {

ElementKey ElementKey::FromEntry(std::uint8_t type, const std::byte* nameField) {
    ElementKey key;
    if (type == 0) return key;  // a zero type byte ends the key at once
    key.bytes_[0] = char(type);
    for (std::size_t i = 0; i < kNameFieldSize; ++i) {
        const char c = char(nameField[i]);
        if (c == '\0') break;
        key.bytes_[1 + i] = c;
    }
    return key;
}

ElementKey ElementKey::FromRequest(std::uint8_t type, const char* name) {
    ElementKey key;
    if (type == 0) return key;
    key.bytes_[0] = char(type);
    for (std::size_t i = 0; i < kNameFieldSize && name[i] != '\0'; ++i) key.bytes_[1 + i] = name[i];
    return key;
}

std::string_view ElementKey::Name() const {
    const char* begin = bytes_.data() + 1;
    return std::string_view(begin, std::find(begin, bytes_.data() + bytes_.size(), '\0') - begin);
}

std::uint64_t ElementKey::Hash() const {
    // The 16 key bytes as two words, multiplied and folded.
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, bytes_.data(), 8);
    std::memcpy(&high, bytes_.data() + 8, 8);
    std::uint64_t h = low * 0x9E3779B97F4A7C15ull ^ (high + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

ArchiveHeader ParseHeader(const std::byte* p) {
    return ArchiveHeader{LoadLe32(p), LoadLe32(p + 4), LoadLe32(p + 8)};
}

void SerializeHeader(const ArchiveHeader& header, std::byte* p) {
    StoreLe32(p, header.magic);
    StoreLe32(p + 4, header.entryCount);
    StoreLe32(p + 8, header.tableOffset);
}

ElementCopy ParseCopy(const std::byte* p) {
    return ElementCopy{LoadLe32(p + 16), LoadLe32(p + 20), LoadLe32(p + 24), LoadLe32(p + 28)};
}

void SerializeEntry(std::uint8_t type, std::string_view name, const ElementCopy& copy,
                    std::byte* p) {
    std::fill(p, p + kEntrySize, std::byte{0});
    p[0] = std::byte(type);
    const std::size_t length = std::min(name.size(), kNameFieldSize);
    std::memcpy(p + 1, name.data(), length);
    StoreLe32(p + 16, copy.offset);
    StoreLe32(p + 20, copy.size);
    StoreLe32(p + 24, copy.seedA);
    StoreLe32(p + 28, copy.seedB);
}

}  // namespace doz::archive
