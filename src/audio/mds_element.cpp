#include "audio/mds_element.h"

#include "audio/riff_reader.h"
#include "frame/error.h"
#include "frame/little_endian.h"

namespace doz::audio {

MdsElement ParseMdsElement(std::span<const std::byte> element, const char* name) {
    RiffReader reader(element);
    std::uint32_t riffLength = 0;
    if (!reader.Expect(Tag("RIFF")) || !reader.ReadWord(riffLength)) {
        DOZ_RAISE("%s: not a RIFF file", name);
    }
    if (!reader.Expect(Tag("MIDS"))) DOZ_RAISE("%s: not a MDS file", name);
    if (!reader.Expect(Tag("fmt "))) DOZ_RAISE("%s: no fmt chunk", name);
    std::uint32_t formatLength = 0;
    std::span<const std::byte> format;
    if (!reader.ReadWord(formatLength) || !reader.Take(formatLength, format)) {
        DOZ_RAISE("%s: no data chunk", name);
    }
    // Only the first two words are read, but they must be the chunk's own.
    if (formatLength < kMinimumMdsFormatSize) DOZ_RAISE("%s: fmt chunk is too short", name);
    MdsElement mds;
    mds.timeFormat = frame::LoadLe32(format.data());
    mds.maxBufferSize = frame::LoadLe32(format.data() + 4);
    std::uint32_t dataLength = 0;
    if (!reader.Expect(Tag("data")) || !reader.ReadWord(dataLength)) {
        DOZ_RAISE("%s: no data chunk", name);
    }
    if (!reader.ReadWord(mds.recordCount)) {
        DOZ_RAISE("%s: record runs past the end of the element", name);
    }
    // Every record is checked before anything is queued: a bad one later in
    // the piece would otherwise be met by the completion routine. The loop
    // ends at the element's end, as every record takes at least 8 bytes.
    const std::size_t first = reader.Offset();
    for (std::uint32_t i = 0; i < mds.recordCount; ++i) {
        std::uint32_t tick = 0;
        std::uint32_t eventBytes = 0;
        std::span<const std::byte> events;
        if (!reader.ReadWord(tick) || !reader.ReadWord(eventBytes) ||
            !reader.Take(eventBytes, events)) {
            DOZ_RAISE("%s: record runs past the end of the element", name);
        }
        if (eventBytes > mds.maxBufferSize) {
            DOZ_RAISE("%s: record is larger than the maximum buffer size", name);
        }
    }
    mds.records = element.subspan(first, reader.Offset() - first);
    return mds;
}

std::span<const std::byte> MdsRecordCursor::Next() {
    const std::uint32_t eventBytes = frame::LoadLe32(records_.data() + offset_ + 4);
    const std::span<const std::byte> events = records_.subspan(offset_ + 8, eventBytes);
    offset_ += 8 + std::size_t(eventBytes);
    return events;
}

}  // namespace doz::audio
