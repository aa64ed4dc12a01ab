#include "archive/archive_index.h"

#include <algorithm>
#include <bit>

namespace doz::archive {

ArchiveIndex::ArchiveIndex(const std::byte* table, std::uint32_t entryCount) {
    // Slots for at least twice as many keys as entries, a power of two.
    const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(2 * std::size_t(entryCount), 2));
    slots_.assign(slotCount, kEmptySlot);

    // First pass: find each entry's key group, counting the copies of each.
    std::vector<std::uint32_t> groupOfEntry(entryCount);
    groups_.reserve(entryCount);  // trimmed to the keys found below
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        const std::byte* entry = table + std::size_t(i) * kEntrySize;
        const ElementKey key = ElementKey::FromEntry(std::to_integer<std::uint8_t>(entry[0]), entry + 1);
        std::size_t slot = key.Hash() & (slotCount - 1);
        while (slots_[slot] != kEmptySlot && groups_[slots_[slot]].key != key) {
            slot = (slot + 1) & (slotCount - 1);
        }
        if (slots_[slot] == kEmptySlot) {
            slots_[slot] = std::uint32_t(groups_.size());
            groups_.push_back(Group{key, 0, 0});
        }
        groupOfEntry[i] = slots_[slot];
        ++groups_[slots_[slot]].count;
    }
    groups_.shrink_to_fit();

    // Second pass: lay the copies out group by group, table order inside each.
    std::uint32_t next = 0;
    for (Group& group : groups_) {
        group.first = next;
        next += group.count;
    }
    std::vector<std::uint32_t> filled(groups_.size(), 0);
    copies_.resize(entryCount);
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        const Group& group = groups_[groupOfEntry[i]];
        copies_[group.first + filled[groupOfEntry[i]]++] = ParseCopy(table + std::size_t(i) * kEntrySize);
    }
}

std::uint32_t ArchiveIndex::FindGroup(const ElementKey& key) const {
    if (slots_.empty()) return kEmptySlot;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = key.Hash() & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t group = slots_[slot];
        if (group == kEmptySlot || groups_[group].key == key) return group;
    }
}

std::span<const ElementCopy> ArchiveIndex::Find(const ElementKey& key) const {
    const std::uint32_t group = FindGroup(key);
    if (group == kEmptySlot) return {};
    return CopiesOf(groups_[group]);
}

std::size_t ArchiveIndex::MemoryUsage() const {
    return copies_.capacity() * sizeof(ElementCopy) + groups_.capacity() * sizeof(Group) +
           slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace doz::archive
