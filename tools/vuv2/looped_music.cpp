#include "looped_music.h"

#include <cstring>

#include "audio/mds_element.h"
#include "midi_convert/mds_reader.h"
#include "midi_convert/midi_error.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

std::uint32_t GetU32(const std::byte* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint32_t(at[i]);
    return value;
}
void PutU32(std::byte* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = std::byte(value >> (8 * i));
}

}  // namespace

std::vector<std::byte> LoopMusicElement(std::span<const std::byte> element, std::uint32_t passes,
                                        const std::string& label) {
    const doz::audio::MdsElement piece = doz::audio::ParseMdsElement(element, label.c_str());
    std::uint64_t passTicks = 0;
    try {
        passTicks = doz::midi::ReadMds(element).timeline.endTick;
    } catch (const doz::midi::MidiFormatError& error) {
        throw ToolError(label + ": " + error.what());
    }
    // The header ends with "data", its length and the record count.
    const std::size_t headerBytes = std::size_t(piece.records.data() - element.data());
    const std::uint64_t total = headerBytes + std::uint64_t(piece.records.size()) * passes;
    if (total > kMaxLoopedMusicBytes) {
        throw ToolError(label + ": " + std::to_string(passes) + " passes would make " +
                        std::to_string(total) + " bytes of stream buffers; at most " +
                        std::to_string(kMaxLoopedMusicBytes));
    }
    if (passTicks * passes > 0xFFFFFFFFull) {
        throw ToolError(label + ": " + std::to_string(passes) + " passes would last " +
                        std::to_string(passTicks * passes) +
                        " ticks, past the 4294967295 that an MDS record can name");
    }
    std::vector<std::byte> looped(element.begin(), element.begin() + std::ptrdiff_t(headerBytes));
    looped.reserve(std::size_t(total));
    PutU32(looped.data() + 4, std::uint32_t(total - 8));
    PutU32(looped.data() + headerBytes - 8, std::uint32_t(4 + piece.records.size() * std::uint64_t(passes)));
    PutU32(looped.data() + headerBytes - 4, std::uint32_t(std::uint64_t(piece.recordCount) * passes));
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        const std::size_t start = looped.size();
        looped.insert(looped.end(), piece.records.begin(), piece.records.end());
        // Every record: its start tick, its length, its events.
        std::size_t at = start;
        for (std::uint32_t record = 0; record < piece.recordCount; ++record) {
            PutU32(looped.data() + at, std::uint32_t(GetU32(looped.data() + at) + passTicks * pass));
            at += 8 + GetU32(looped.data() + at + 4);
        }
    }
    return looped;
}

const std::byte* SubstitutedMusicSource::GetElement(std::uint8_t type, const char* name) {
    if (type == doz::archive::kMidiType) return element_.data();
    return inner_.GetElement(type, name);
}

void SubstitutedMusicSource::FreeElement(const void* block) {
    if (block != element_.data()) inner_.FreeElement(block);
}

std::uint32_t SubstitutedMusicSource::GetSize(const void* block) {
    if (block == element_.data()) return std::uint32_t(element_.size());
    return inner_.GetSize(block);
}

}  // namespace vuv2
