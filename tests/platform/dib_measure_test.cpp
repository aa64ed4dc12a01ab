#include "platform/dib_measure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dib_builder.h"

namespace doz::platform {
namespace {

using test::DibHeader;
using test::HeaderBytes;

std::optional<DibMeasure> Measure(const std::vector<std::byte>& info) { return MeasureDib(info.data(), info.size()); }

DibHeader Bitfields16(std::uint32_t size) {
    DibHeader h;
    h.size = size;
    h.bitCount = 16;
    h.compression = 3;
    return h;
}

TEST(DibMeasure, PlacesBitFieldMasksAfterOrInsideTheHeader) {
    // After a 40-byte header: 12 more bytes.
    auto info = HeaderBytes(Bitfields16(40));
    info.resize(52);
    const auto after = Measure(info);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->masksSize, 12u);
    EXPECT_EQ(after->tableEnd, 52u);
    info.pop_back();
    EXPECT_FALSE(Measure(info).has_value());

    // Inside a header of 52 bytes or more.
    for (std::uint32_t size : {52u, 56u, 108u, 124u}) {
        const auto inside = Measure(HeaderBytes(Bitfields16(size)));
        ASSERT_TRUE(inside.has_value()) << size;
        EXPECT_EQ(inside->masksSize, 0u) << size;
        EXPECT_EQ(inside->tableEnd, size) << size;
    }
}

TEST(DibMeasure, RefusesBitFieldsInAHeaderTooShortForTheMasks) {
    for (std::uint32_t size : {44u, 48u, 51u}) {
        // The bytes go on past the header, as the bits of a file would.
        auto info = HeaderBytes(Bitfields16(size));
        info.resize(64);
        EXPECT_FALSE(Measure(info).has_value()) << size;
    }
}

}  // namespace
}  // namespace doz::platform
