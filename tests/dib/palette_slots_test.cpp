#include "dib/palette_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace doz::dib {
namespace {

struct Use {
    std::uint8_t red, green, blue, fourth;
    std::int32_t weight;
};

std::vector<std::byte> Table(std::initializer_list<Use> uses) {
    std::vector<std::byte> bytes;
    for (const Use& use : uses) {
        const auto weight = std::uint32_t(use.weight);
        for (std::uint32_t v : {std::uint32_t(use.red), std::uint32_t(use.green),
                                std::uint32_t(use.blue), std::uint32_t(use.fourth)}) {
            bytes.push_back(std::byte(v));
        }
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::byte(weight >> shift));
    }
    return bytes;
}

constexpr ColourKey Key(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t fourth = 0) {
    return ColourKey(r) | ColourKey(g) << 8 | ColourKey(b) << 16 | ColourKey(fourth) << 24;
}

void Add(PaletteSlots& slots, const std::vector<std::byte>& table) {
    slots.Add(table.data(), table.size() / kColourUseEntrySize);
}
void Subtract(PaletteSlots& slots, const std::vector<std::byte>& table) {
    slots.Subtract(table.data(), table.size() / kColourUseEntrySize);
}

// 236 distinct grey-blue colours of weight 1000 + i, colour i on slot i.
std::vector<std::byte> FullTable() {
    std::vector<std::byte> bytes;
    for (int i = 0; i < PaletteSlots::kMaxSlots; ++i) {
        const auto t = Table({{std::uint8_t(i), 0, 1, 0, 1000 + i}});
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    return bytes;
}

TEST(PaletteSlots, AFirstTableFillsSlotsWithExactlyItsColours) {
    PaletteSlots slots;
    EXPECT_TRUE(slots.Rebuild().empty());
    Add(slots, Table({{10, 20, 30, 0, 5}, {1, 2, 3, 0, 9}, {7, 7, 7, 0, 1}}));
    const std::vector<PaletteColour> palette = slots.Rebuild();
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(slots.SlotsUsed(), 3);
    for (const auto& [key, colour] :
         {std::pair{Key(10, 20, 30), PaletteColour{10, 20, 30}}, {Key(1, 2, 3), {1, 2, 3}},
          {Key(7, 7, 7), {7, 7, 7}}}) {
        const auto* use = slots.Find(key);
        ASSERT_NE(use, nullptr);
        ASSERT_GE(use->slot, 0);
        EXPECT_EQ(palette[std::size_t(use->slot)], colour);
    }
}

TEST(PaletteSlots, WeightZeroAddsNothingAndSharedColoursSumWithOneSlot) {
    PaletteSlots slots;
    Add(slots, Table({{1, 1, 1, 0, 0}, {2, 2, 2, 0, 4}}));
    Add(slots, Table({{2, 2, 2, 0, 6}}));
    EXPECT_EQ(slots.Find(Key(1, 1, 1)), nullptr);
    EXPECT_EQ(slots.Rebuild().size(), 1u);
    EXPECT_EQ(slots.Find(Key(2, 2, 2))->weight, 10);
    EXPECT_EQ(slots.Find(Key(2, 2, 2))->slot, 0);
}

TEST(PaletteSlots, TheFourthByteMakesAnotherColour) {
    PaletteSlots slots;
    Add(slots, Table({{5, 6, 7, 0, 1}, {5, 6, 7, 9, 1}}));
    const auto palette = slots.Rebuild();
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0], palette[1]);
    EXPECT_NE(slots.Find(Key(5, 6, 7, 0))->slot, slots.Find(Key(5, 6, 7, 9))->slot);
}

TEST(PaletteSlots, ANewHeavyColourTakesTheSlotOfTheLightestOne) {
    PaletteSlots slots;
    Add(slots, FullTable());
    slots.Rebuild();
    const ColourKey lightest = Key(0, 0, 1);  // weight 1000
    const int freed = slots.Find(lightest)->slot;
    std::vector<int> before;
    for (int i = 0; i < 236; ++i) before.push_back(slots.Find(Key(std::uint8_t(i), 0, 1))->slot);

    Add(slots, Table({{200, 100, 50, 0, 5000}}));
    const auto palette = slots.Rebuild();
    EXPECT_EQ(palette.size(), 236u);
    EXPECT_EQ(slots.Find(Key(200, 100, 50))->slot, freed);
    EXPECT_EQ(slots.Find(lightest)->slot, PaletteSlots::kNoSlot);
    EXPECT_EQ(slots.Find(lightest)->weight, 1000);
    EXPECT_EQ(palette[std::size_t(freed)], (PaletteColour{200, 100, 50}));
    for (int i = 1; i < 236; ++i) EXPECT_EQ(slots.Find(Key(std::uint8_t(i), 0, 1))->slot, before[std::size_t(i)]);
}

TEST(PaletteSlots, TheHeaviestDisplacedColourChoosesTheNearestNewcomerFirst) {
    PaletteSlots slots;
    // 234 light fillers plus Y1 and Y2; Y1 lands on some slot, Y2 on another.
    std::vector<std::byte> table;
    for (int i = 0; i < 234; ++i) {
        const auto t = Table({{std::uint8_t(i), 100, 100, 0, 1000}});
        table.insert(table.end(), t.begin(), t.end());
    }
    const auto ys = Table({{200, 0, 0, 0, 50}, {0, 0, 200, 0, 40}});
    table.insert(table.end(), ys.begin(), ys.end());
    Add(slots, table);
    slots.Rebuild();
    const int y1Slot = slots.Find(Key(200, 0, 0))->slot;
    const int y2Slot = slots.Find(Key(0, 0, 200))->slot;

    Add(slots, Table({{0, 10, 190, 0, 500}, {190, 10, 0, 0, 500}}));
    slots.Rebuild();
    EXPECT_EQ(slots.Find(Key(190, 10, 0))->slot, y1Slot);  // distance 20 to Y1
    EXPECT_EQ(slots.Find(Key(0, 10, 190))->slot, y2Slot);  // the one left
    EXPECT_EQ(slots.Find(Key(200, 0, 0))->slot, PaletteSlots::kNoSlot);
    EXPECT_EQ(slots.Find(Key(0, 0, 200))->slot, PaletteSlots::kNoSlot);
}

TEST(PaletteSlots, NewcomersWithoutDisplacementGetFreshSlotsNumberedOn) {
    PaletteSlots slots;
    std::vector<std::byte> ten;
    for (int i = 0; i < 10; ++i) {
        const auto t = Table({{std::uint8_t(i), 0, 0, 0, 100}});
        ten.insert(ten.end(), t.begin(), t.end());
    }
    Add(slots, ten);
    slots.Rebuild();
    Add(slots, Table({{50, 0, 0, 0, 1}, {60, 0, 0, 0, 2}, {70, 0, 0, 0, 3}}));
    EXPECT_EQ(slots.Rebuild().size(), 13u);
    std::vector<int> fresh = {slots.Find(Key(50, 0, 0))->slot, slots.Find(Key(60, 0, 0))->slot,
                              slots.Find(Key(70, 0, 0))->slot};
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(fresh, (std::vector<int>{10, 11, 12}));
    for (int i = 0; i < 10; ++i) EXPECT_LT(slots.Find(Key(std::uint8_t(i), 0, 0))->slot, 10);
}

TEST(PaletteSlots, SubtractingKeepsColoursAndSlotsAndNeverShrinksThePalette) {
    PaletteSlots slots;
    const auto table = Table({{1, 0, 0, 0, 3}, {2, 0, 0, 0, 4}});
    Add(slots, table);
    slots.Rebuild();
    const int slot = slots.Find(Key(2, 0, 0))->slot;
    Subtract(slots, table);
    Subtract(slots, Table({{99, 99, 99, 0, 5}}));  // never added: ignored
    EXPECT_EQ(slots.Rebuild().size(), 2u);
    EXPECT_EQ(slots.Find(Key(2, 0, 0))->weight, 0);
    EXPECT_EQ(slots.Find(Key(2, 0, 0))->slot, slot);
    EXPECT_EQ(slots.Find(Key(99, 99, 99)), nullptr);
}

TEST(PaletteSlots, SlotsStayAPermutationUnderChurn) {
    PaletteSlots slots;
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1103515245u + 12345u; };
    std::vector<std::vector<std::byte>> open;
    std::set<ColourKey> added;
    for (int round = 0; round < 200; ++round) {
        if (open.size() > 3 && next() % 3 == 0) {
            Subtract(slots, open.back());
            open.pop_back();
        } else {
            std::vector<std::byte> table;
            for (int i = 0; i < 40; ++i) {
                const std::uint32_t v = next();
                const auto t = Table({{std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24),
                                       0, std::int32_t(v % 1000) + 1}});
                table.insert(table.end(), t.begin(), t.end());
            }
            Add(slots, table);
            for (std::size_t i = 0; i < table.size(); i += kColourUseEntrySize) {
                ColourKey key = 0;
                std::memcpy(&key, &table[i], 4);  // the test runs on little-endian hosts
                added.insert(key);
            }
            open.push_back(std::move(table));
        }
        const std::vector<PaletteColour> palette = slots.Rebuild();
        const std::size_t n = palette.size();
        ASSERT_EQ(n, std::min<std::size_t>(slots.ColourCount(), 236));
        ASSERT_EQ(slots.SlotsUsed(), int(n));
        // Every slot below n is held by exactly one colour, shown at its index.
        std::vector<int> holders(n, 0);
        for (ColourKey key : added) {
            const int slot = slots.Find(key)->slot;
            if (slot == PaletteSlots::kNoSlot) continue;
            ASSERT_LT(std::size_t(slot), n);
            ++holders[std::size_t(slot)];
            ASSERT_EQ(palette[std::size_t(slot)],
                      (PaletteColour{std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16)}));
        }
        ASSERT_EQ(std::count(holders.begin(), holders.end(), 1), std::ptrdiff_t(n));
    }
}

TEST(PaletteSlots, WeightSumsWrapInsteadOfOverflowing) {
    PaletteSlots slots;
    const auto heavy = Table({{1, 1, 1, 0, std::numeric_limits<std::int32_t>::max()}});
    Add(slots, heavy);
    Add(slots, heavy);
    EXPECT_EQ(slots.Find(Key(1, 1, 1))->weight, -2);
}

TEST(PaletteSlots, SubtractingTheLeastWeightWraps) {
    PaletteSlots slots;
    Add(slots, Table({{1, 1, 1, 0, 5}}));
    Subtract(slots, Table({{1, 1, 1, 0, std::numeric_limits<std::int32_t>::min()}}));
    EXPECT_EQ(slots.Find(Key(1, 1, 1))->weight, std::numeric_limits<std::int32_t>::min() + 5);
}

}  // namespace
}  // namespace doz::dib
