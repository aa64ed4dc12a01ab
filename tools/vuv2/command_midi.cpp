// vuv2 midi: a Standard MIDI File made from an MDS music element.
#include <iostream>
#include <string>

#include "commands.h"
#include "file_names.h"
#include "folder_hint.h"
#include "midi_convert/division.h"
#include "midi_convert/mds_reader.h"
#include "midi_convert/midi_error.h"
#include "midi_convert/smf_writer.h"
#include "output_file.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {

using namespace doz::midi;

int RunMidi(ToolContext& context, const MidiOptions& options) {
    const std::string name = ElementNameArgument(options.name);
    const OpenedSource opened = OpenSource(context.platform, options.source);
    OutputFileName(options.output);
    const std::string label = "type m name \"" + context.text.Show(name) + "\"";
    WithFolderHint(context.text, *opened.source, doz::archive::kMidiType, [&] {
        const HeldBlock block(*opened.source,
                              opened.source->GetElement(doz::archive::kMidiType, name.c_str()));
        RefuseOutputOntoInput(options.output,
                              InputsOf(opened, options.source, doz::archive::kMidiType, name));
        MdsFile mds;
        std::vector<std::byte> file;
        try {
            mds = ReadMds(block.Bytes());
            file = BuildStandardMidiFile(mds.timeline);
        } catch (const MidiFormatError& error) {
            throw ToolError(label + ": " + error.what());
        }
        WriteOutputFile(options.output, file);
        std::cout << ShowUtf8(options.output) << ": " << mds.timeline.events.size() << " events from "
                  << mds.records << " records, " << DescribeDivision(mds.timeline.division) << ", "
                  << mds.timeline.endTick << " ticks\n";
    });
    return kExitSuccess;
}

}  // namespace vuv2
