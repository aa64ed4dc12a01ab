// The index of a packed archive: every table entry grouped by element key,
// the copies of each key kept in table order. Compact: once built, at most 56
// bytes per entry (copy 16; key group 24 when every key is distinct; hash
// slots up to 16, as the slot count is the power of two at or above twice the
// entry count, which is nearly four 4-byte slots per entry just above a power
// of two). While it is built, up to 68 bytes per entry for a moment: each
// entry's group number (4) and the untrimmed group array (24) come on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "archive/archive_format.h"

namespace doz::archive {

class ArchiveIndex {
public:
    ArchiveIndex() = default;
    // Indexes `entryCount` entries of 32 bytes at `table`.
    ArchiveIndex(const std::byte* table, std::uint32_t entryCount);

    // The copies of `key` in table order; empty when the key is absent.
    std::span<const ElementCopy> Find(const ElementKey& key) const;
    std::size_t KeyCount() const { return groups_.size(); }
    std::size_t CopyCount() const { return copies_.size(); }
    // Bytes held by the index's own storage.
    std::size_t MemoryUsage() const;

    struct Group {
        ElementKey key;
        std::uint32_t first = 0;  // index into copies_
        std::uint32_t count = 0;
    };
    // Keys in order of their first appearance in the table.
    std::span<const Group> Groups() const { return groups_; }
    std::span<const ElementCopy> CopiesOf(const Group& group) const {
        return std::span<const ElementCopy>(copies_).subspan(group.first, group.count);
    }

private:
    static constexpr std::uint32_t kEmptySlot = ~std::uint32_t{0};
    std::uint32_t FindGroup(const ElementKey& key) const;

    std::vector<ElementCopy> copies_;   // grouped by key, table order inside a group
    std::vector<Group> groups_;
    std::vector<std::uint32_t> slots_;  // open addressing: group numbers; size a power of two
};

}  // namespace doz::archive
