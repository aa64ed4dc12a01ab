// Arbitrary bytes as a MIDI file and as an MDS element. Whatever the reader
// accepts, the writers must turn into files that the other reader accepts,
// and an MDS file made from a MIDI file must come back byte for byte through
// a MIDI file of its own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "midi_convert/mds_reader.h"
#include "midi_convert/mds_writer.h"
#include "midi_convert/midi_error.h"
#include "midi_convert/smf_reader.h"
#include "midi_convert/smf_writer.h"
#include "midi_convert/stream_format.h"

namespace {

using namespace doz::midi;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void FromMidiFile(std::span<const std::byte> input, std::uint32_t bufferSize) {
    std::vector<std::byte> mds;
    try {
        mds = BuildMds(ReadStandardMidiFile(input).timeline, bufferSize).bytes;
    } catch (const MidiFormatError&) {
        return;
    }
    const MdsFile read = ReadMds(mds);  // must not throw
    const std::vector<std::byte> midiFile = BuildStandardMidiFile(read.timeline);
    Check(BuildMds(ReadStandardMidiFile(midiFile).timeline, bufferSize).bytes == mds);
}

void FromMds(std::span<const std::byte> input) {
    MdsFile read;
    try {
        read = ReadMds(input);
    } catch (const MidiFormatError&) {
        return;
    }
    const std::vector<std::byte> midiFile = BuildStandardMidiFile(read.timeline);
    const StandardMidiFile back = ReadStandardMidiFile(midiFile);  // must not throw
    Check(back.timeline.events.size() == read.timeline.events.size());
    Check(back.timeline.endTick == read.timeline.endTick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
    // The buffer size comes from the input's length: small buffers cut
    // records often.
    const std::uint32_t bufferSize = std::uint32_t(kSmallestStreamBuffer + (size % 64) * 4);
    FromMidiFile(input, bufferSize);
    FromMds(input);
    return 0;
}
