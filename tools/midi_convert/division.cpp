#include "midi_convert/division.h"

#include "midi_convert/midi_error.h"

namespace doz::midi {
namespace {

constexpr std::uint16_t kSmpteFlag = 0x8000;

// Frames per second of an SMPTE division: the top byte as a negative number.
int FramesPerSecond(std::uint16_t division) { return 256 - (division >> 8); }

}  // namespace

void CheckDivision(std::uint16_t division) {
    if ((division & kSmpteFlag) == 0) {
        if (division == 0) throw MidiFormatError("the division is 0 ticks per quarter note");
        return;
    }
    const int frames = FramesPerSecond(division);
    if (frames != 24 && frames != 25 && frames != 29 && frames != 30) {
        throw MidiFormatError("the division is SMPTE with " + std::to_string(frames) +
                              " frames per second; only 24, 25, 29 and 30 exist");
    }
    if ((division & 0xFF) == 0) throw MidiFormatError("the division is SMPTE with 0 ticks per frame");
}

std::string DescribeDivision(std::uint16_t division) {
    if ((division & kSmpteFlag) == 0) return std::to_string(division) + " ticks per quarter note";
    const int frames = FramesPerSecond(division);
    return "SMPTE " + std::string(frames == 29 ? "29.97 (drop-frame)" : std::to_string(frames)) +
           " frames per second, " + std::to_string(division & 0xFF) + " ticks per frame";
}

}  // namespace doz::midi
