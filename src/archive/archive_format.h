// The packed archive ("vuv2") file format: header, table entries, element keys.
//
//   header (12 bytes): "vuv2", entryCount (u32 LE), tableOffset (u32 LE)
//   table: entryCount entries of 32 bytes at tableOffset (a multiple of 65,536)
//   entry: type (1), name (15, NUL-ended when shorter), offset, size, seedA, seedB
//
// Seeds 0/0 mean the element is stored plain; any other seeds mean it is
// stored as ceil(size / 4) words, each plus the running key word (descramble.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/little_endian.h"

namespace doz::archive {

inline constexpr std::uint32_t kArchiveMagic = 0x32767576;  // "vuv2" read little-endian
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kEntrySize = 32;
inline constexpr std::size_t kNameFieldSize = 15;
inline constexpr std::uint32_t kViewAlignment = 65536;

using frame::LoadLe32;
using frame::StoreLe32;

struct ArchiveHeader {
    std::uint32_t magic = kArchiveMagic;
    std::uint32_t entryCount = 0;
    std::uint32_t tableOffset = 0;
};

// The element key: the type byte, then at most 15 name bytes, zero-padded.
// Compared as a zero-terminated string, so a type of 0 makes the key empty.
class ElementKey {
public:
    ElementKey() = default;
    // From a table entry's type byte and 15-byte name field.
    static ElementKey FromEntry(std::uint8_t type, const std::byte* nameField);
    // From a requested type and a caller's NUL-terminated name (first 15 bytes used).
    static ElementKey FromRequest(std::uint8_t type, const char* name);

    std::uint8_t Type() const { return std::uint8_t(bytes_[0]); }
    // The name part up to its first NUL (at most 15 bytes).
    std::string_view Name() const;
    const std::array<char, 16>& Bytes() const { return bytes_; }
    std::uint64_t Hash() const;
    friend bool operator==(const ElementKey&, const ElementKey&) = default;

private:
    std::array<char, 16> bytes_{};
};

struct ElementCopy {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t seedA = 0;
    std::uint32_t seedB = 0;
    bool Scrambled() const { return seedA != 0 || seedB != 0; }
    // ceil(size / 4) words: the stored length of a scrambled copy / 4.
    std::uint32_t WordCount() const { return size / 4 + (size % 4 != 0 ? 1 : 0); }
};

ArchiveHeader ParseHeader(const std::byte* twelveBytes);
void SerializeHeader(const ArchiveHeader& header, std::byte* twelveBytes);
// Only the copy fields (offset, size, seeds) of an entry.
ElementCopy ParseCopy(const std::byte* thirtyTwoBytes);
// Writes an entry; the name is cut to 15 bytes.
void SerializeEntry(std::uint8_t type, std::string_view name, const ElementCopy& copy,
                    std::byte* thirtyTwoBytes);

}  // namespace doz::archive
