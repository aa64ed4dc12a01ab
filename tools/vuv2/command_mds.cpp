// vuv2 mds: an MDS music element made from a Standard MIDI File.
#include <iostream>
#include <string>

#include "commands.h"
#include "input_file.h"
#include "midi_convert/division.h"
#include "midi_convert/mds_writer.h"
#include "midi_convert/midi_error.h"
#include "midi_convert/smf_reader.h"
#include "midi_convert/stream_format.h"
#include "output_file.h"
#include "seed_argument.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using namespace doz::midi;

std::uint32_t BufferSizeArgument(const std::string& text) {
    const auto value = ParseUnsigned64(text);
    if (!value || *value < kSmallestStreamBuffer || *value > kLargestStreamBuffer || *value % 4 != 0) {
        throw UsageError("--buffer-size must be a multiple of 4 from " +
                         std::to_string(kSmallestStreamBuffer) + " to " +
                         std::to_string(kLargestStreamBuffer) + ", not \"" + ShowUtf8(text) + "\"");
    }
    return std::uint32_t(*value);
}

// What to do about an event that does not fit in the buffer size.
std::string RemedyFor(const EventTooLargeError& error) {
    if (error.NeededBytes() <= kLargestStreamBuffer) {
        return "; give --buffer-size " + std::to_string(error.NeededBytes()) + " or more";
    }
    return "; a stream buffer holds at most " + std::to_string(kLargestStreamBuffer) + " bytes";
}

}  // namespace

int RunMds(ToolContext&, const MdsOptions& options) {
    const std::uint32_t bufferSize = BufferSizeArgument(options.bufferSize);
    OutputFileName(options.output);
    RefuseOutputOntoInput(options.output,
                          {NamedInput{options.midiFile, InspectInput(options.midiFile).identity}});
    const std::vector<std::byte> bytes = ReadInputFile(options.midiFile, kMaxMidiFileBytes);
    const std::string shownInput = ShowUtf8(options.midiFile);
    StandardMidiFile midi;
    MdsImage image;
    try {
        midi = ReadStandardMidiFile(bytes);
        image = BuildMds(midi.timeline, bufferSize);
    } catch (const EventTooLargeError& error) {
        throw ToolError(shownInput + ": " + error.what() + RemedyFor(error));
    } catch (const MidiFormatError& error) {
        throw ToolError(shownInput + ": " + error.what());
    }
    WriteOutputFile(options.output, image.bytes);
    std::string summary = ShowUtf8(options.output) + ": " + std::to_string(image.events) + " events in " +
                          std::to_string(image.records) + " records of at most " +
                          std::to_string(bufferSize) + " bytes, " +
                          DescribeDivision(midi.timeline.division) + ", " +
                          std::to_string(midi.timeline.endTick) + " ticks";
    if (midi.droppedEvents > 0) {
        summary += " (" + std::to_string(midi.droppedEvents) + " meta events left out)";
    }
    std::cout << summary << "\n";
    return kExitSuccess;
}

}  // namespace vuv2
