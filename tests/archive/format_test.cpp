/*
 * Tests the archive's building blocks without opening any file. Element keys are formed from a
 * stored table field or from a request name, and a table entry is checked in its serialized form.
 * The scrambler's seed-driven key stream and the index that groups entries by key are checked too.
 * Each piece is judged by the values it yields, so a change to the entry layout, the 15-byte name
 * rule or the key sequence fails here first.
 */
#include <gtest/gtest.h>

#include "archive/archive_format.h"
#include "archive/archive_index.h"
#include "archive/descramble.h"
#include "support/temp_dir.h"

namespace doz::archive {
namespace {

TEST(ElementKey, EntryAndRequestFormTheSameKey) {
    struct Case {
        std::uint8_t type;
        const char* field;  // 15 bytes as stored (may hold bytes after a NUL)
        const char* request;
        bool same;
    };
    // A stored name ends at its first NUL or after 15 bytes, and a request is cut to 15 bytes, so
    // names agreeing in their first 15 bytes match. A 14-byte stored name does not match a 15-byte
    // request. Bytes are compared exactly, with no case folding, including bytes at or above 0x80.
    const Case cases[] = {
        {'b', "TITLE\0garbage\0\0", "TITLE", true},
        {'b', "TITLE\0\0\0\0\0\0\0\0\0\0", "title", false},  // case-sensitive
        {'b', "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", true},   // 15 bytes, no NUL
        {'b', "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOXYZ", true},
        {'b', "ABCDEFGHIJKLMN\0", "ABCDEFGHIJKLMNO", false},
        {'w', "TITLE\0\0\0\0\0\0\0\0\0\0", "TITLE", true},
        {0, "ANY\0\0\0\0\0\0\0\0\0\0\0\0", "OTHER", true},  // type 0: empty key
        {0x81, "\x83\x5c\0\0\0\0\0\0\0\0\0\0\0\0\0", "\x83\x5c", true},
    };
    for (const Case& c : cases) {
        const ElementKey stored = ElementKey::FromEntry(c.type, reinterpret_cast<const std::byte*>(c.field));
        const ElementKey asked = ElementKey::FromRequest(c.type == 'w' ? 'w' : c.type, c.request);
        EXPECT_EQ(stored == asked, c.same) << c.request;
    }
    // A 17-byte request keeps only its first 15 bytes as the name, and the same name under two
    // kinds forms two different keys.
    const ElementKey full = ElementKey::FromRequest('b', "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(full.Name(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(ElementKey::FromRequest('b', "TITLE") == ElementKey::FromRequest('w', "TITLE"), false);
}

TEST(TableEntry, RoundTripsThroughItsBytes) {
    std::byte bytes[kEntrySize];
    const ElementCopy copy{0x01020304, 0x7FFFFFFF, 0xDEADBEEF, 0};
    // On storing, the 23-byte name is cut to 15 bytes. The type goes to byte 0, the name to bytes
    // 1 to 15, and the offset starts at byte 16.
    SerializeEntry('m', "A-VERY-LONG-NAME-INDEED", copy, bytes);
    EXPECT_EQ(std::to_integer<int>(bytes[0]), 'm');
    EXPECT_EQ(std::to_integer<int>(bytes[16]), 0x04);  // little-endian
    const ElementKey key = ElementKey::FromEntry(std::to_integer<std::uint8_t>(bytes[0]), bytes + 1);
    EXPECT_EQ(key.Name(), "A-VERY-LONG-NAM");
    const ElementCopy parsed = ParseCopy(bytes);
    EXPECT_EQ(parsed.offset, copy.offset);
    EXPECT_EQ(parsed.size, copy.size);
    EXPECT_EQ(parsed.seedA, copy.seedA);
    EXPECT_TRUE(parsed.Scrambled());
    // With both seeds 0 a copy counts as plain; a size of 5 bytes needs 2 whole 32-bit words.
    EXPECT_FALSE((ElementCopy{0, 5, 0, 0}.Scrambled()));
    EXPECT_EQ((ElementCopy{0, 5, 0, 1}.WordCount()), 2u);
}

TEST(KeySequence, FollowsTheRunningSumOfTheSeeds) {
    struct Case {
        std::uint32_t seedA, seedB;
        std::vector<std::uint32_t> keys;
    };
    // Each key is the sum of the two terms before it, in a sequence that starts seedA, seedB. With
    // seeds 1 and 2 the terms run 1, 2, and then the keys 3, 5, 8, 13, 21.
    const Case cases[] = {
        {1, 2, {3, 5, 8, 13, 21}},
        {7, 0, {7, 7, 14, 21, 35}},       // only seedA: seedA, seedA, 2·seedA, 3·seedA, 5·seedA
        {0, 1, {1, 2, 3, 5, 8}},
        {0xFFFFFFFF, 1, {0, 1, 1, 2, 3}},  // modulo 2^32
    };
    for (const Case& c : cases) {
        // Scrambling all-zero words lays the key stream bare, so each output word equals its key.
        std::vector<std::byte> zeros(c.keys.size() * 4), stored(zeros.size());
        Scramble(zeros.data(), stored.data(), c.keys.size(), c.seedA, c.seedB);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(LoadLe32(stored.data() + 4 * i), c.keys[i]) << c.seedA << "/" << c.seedB << " #" << i;
        }
    }
}

TEST(ArchiveIndex, GroupsCopiesByKeyInTableOrder) {
    // Three A copies, two B copies and one C copy in mixed order. A key's copies must come back in
    // table order (30, 10, 20), not sorted by offset.
    const std::pair<const char*, std::uint32_t> entries[] = {
        {"A", 30}, {"B", 10}, {"A", 10}, {"C", 5}, {"A", 20}, {"B", 1}};
    std::vector<std::byte> table(std::size(entries) * kEntrySize);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        SerializeEntry('b', entries[i].first, ElementCopy{entries[i].second, 1, 0, 0},
                       table.data() + i * kEntrySize);
    }
    const ArchiveIndex index(table.data(), std::uint32_t(std::size(entries)));
    EXPECT_EQ(index.KeyCount(), 3u);
    EXPECT_EQ(index.CopyCount(), 6u);
    const auto a = index.Find(ElementKey::FromRequest('b', "A"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].offset, 30u);
    EXPECT_EQ(a[1].offset, 10u);
    EXPECT_EQ(a[2].offset, 20u);
    EXPECT_EQ(index.Find(ElementKey::FromRequest('b', "B")).size(), 2u);
    EXPECT_TRUE(index.Find(ElementKey::FromRequest('b', "D")).empty());
    EXPECT_TRUE(index.Find(ElementKey::FromRequest('w', "A")).empty());
    EXPECT_EQ(index.Groups()[0].key.Name(), "A");
    // A default-built index holds nothing and finds nothing.
    EXPECT_TRUE(ArchiveIndex().Find(ElementKey::FromRequest('b', "A")).empty());
}

TEST(ArchiveIndex, TakesAtMost56BytesPerEntry) {
    // Distinct keys; 65,537 entries is the worst case for the hash slots (the
    // slot count jumps to the next power of two above twice the entries).
    for (const std::uint32_t entries : {100000u, 65537u}) {
        std::vector<std::byte> table(std::size_t(entries) * kEntrySize);
        for (std::uint32_t i = 0; i < entries; ++i) {
            SerializeEntry('b', "E" + std::to_string(i), ElementCopy{i, 1, 0, 0},
                           table.data() + std::size_t(i) * kEntrySize);
        }
        // Both entry counts lead to 262,144 slots, the next power of two above 200,000 and above
        // 131,074. So 65,537 entries pay for about four slots each, against about 2.6 slots each
        // for 100,000 entries.
        const ArchiveIndex index(table.data(), entries);
        EXPECT_EQ(index.KeyCount(), entries);
        EXPECT_LE(index.MemoryUsage(), std::size_t(entries) * 56) << entries;
        const std::string last = "E" + std::to_string(entries - 1);
        // The last key written is found with its own offset, showing that lookups still work at
        // this size.
        EXPECT_EQ(index.Find(ElementKey::FromRequest('b', last.c_str()))[0].offset, entries - 1);
    }
}

}  // namespace
}  // namespace doz::archive
