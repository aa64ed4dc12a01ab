// Arbitrary bytes as a wave element and as a music element: either they are
// refused with an Error, or every span the parser hands out lies inside the
// input and every record it accepted can be read and fits a stream buffer.
// The input is copied into a block of exactly its size, so that a read past
// it shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "audio/mds_element.h"
#include "audio/wave_element.h"
#include "frame/error.h"

namespace {

bool Inside(std::span<const std::byte> part, std::span<const std::byte> whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto copy = std::make_unique<std::byte[]>(size);
    if (size != 0) std::memcpy(copy.get(), data, size);
    const std::span<const std::byte> element(copy.get(), size);

    try {
        const doz::audio::WaveElement wave = doz::audio::ParseWaveElement(element, "FUZZ");
        Check(Inside(wave.format, element) && Inside(wave.samples, element));
        Check(wave.format.size() >= doz::audio::kMinimumWaveFormatSize);
    } catch (const doz::frame::Error&) {
    }

    try {
        const doz::audio::MdsElement mds = doz::audio::ParseMdsElement(element, "FUZZ");
        Check(Inside(mds.records, element));
        // Two passes, as a looping piece reads them.
        for (int pass = 0; pass < 2; ++pass) {
            doz::audio::MdsRecordCursor cursor(mds.records);
            for (std::uint32_t i = 0; i < mds.recordCount; ++i) {
                const auto events = cursor.Next();
                Check(Inside(events, mds.records) && events.size() <= mds.maxBufferSize);
                volatile std::byte last = events.empty() ? std::byte{0} : events.back();
                static_cast<void>(last);
            }
        }
    } catch (const doz::frame::Error&) {
    }
    return 0;
}
