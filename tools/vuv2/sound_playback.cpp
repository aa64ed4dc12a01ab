#include "sound_playback.h"

#include "archive/element_source.h"
#include "element_type.h"
#include "file_names.h"
#include "folder_hint.h"
#include "input_file.h"
#include "midi_convert/mds_reader.h"
#include "midi_convert/midi_error.h"
#include "platform/midi_stream_output.h"
#include "platform/posix/audio/sound_output_base.h"
#include "platform/threading.h"
#include "platform/wave_output.h"
#include "seed_argument.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;
constexpr std::uint64_t kMusicQueueBytes = std::uint64_t{32} << 20;
constexpr std::uint32_t kSoundBlockBytes = 16384;
constexpr std::uint32_t kSoundBlocks = 4;

std::uint32_t Number(const std::string& text, const char* option, std::uint64_t lowest,
                     std::uint64_t highest) {
    const auto parsed = ParseUnsigned64(text);
    if (!parsed || *parsed < lowest || *parsed > highest) {
        throw UsageError(std::string(option) + " must be a whole number from " + std::to_string(lowest) +
                         " to " + std::to_string(highest) + ", not \"" + ShowUtf8(text) + "\"");
    }
    return std::uint32_t(*parsed);
}

// Seconds of the piece as stream output plays it, from its tempo changes.
std::optional<double> MusicSeconds(std::span<const std::byte> element) {
    try {
        const doz::midi::MdsFile mds = doz::midi::ReadMds(element);
        const std::uint16_t division = mds.timeline.division;
        if (division & 0x8000) {
            const double framesPerSecond = -std::int8_t(division >> 8);
            const double ticksPerFrame = division & 0xFF;
            if (framesPerSecond <= 0 || ticksPerFrame <= 0) return std::nullopt;
            return double(mds.timeline.endTick) / (framesPerSecond * ticksPerFrame);
        }
        if (division == 0) return std::nullopt;
        double seconds = 0;
        double tempo = 500000;  // microseconds a quarter note until the first change
        std::uint64_t tick = 0;
        for (const doz::midi::TimedEvent& event : mds.timeline.events) {
            if (event.kind != doz::midi::EventKind::kTempo) continue;
            seconds += double(event.tick - tick) * tempo / 1e6 / division;
            tick = event.tick;
            tempo = event.value;
        }
        return seconds + double(mds.timeline.endTick - tick) * tempo / 1e6 / division;
    } catch (const doz::midi::MidiFormatError&) {
        return std::nullopt;
    }
}

// Seconds of a RIFF WAVE element: its data chunk over its byte rate.
std::optional<double> SoundSeconds(std::span<const std::byte> element) {
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | std::uint32_t(element[at + std::size_t(i)]);
        return value;
    };
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= element.size();) {
        const std::uint32_t length = word(at + 4);
        const std::string tag(reinterpret_cast<const char*>(element.data() + at), 4);
        if (tag == "fmt " && length >= 16 && at + 20 <= element.size()) byteRate = word(at + 16);
        if (tag == "data") {
            if (byteRate == 0) return std::nullopt;
            const std::uint64_t bytes = std::min<std::uint64_t>(length, element.size() - at - 8);
            return double(bytes) / byteRate;
        }
        at += 8 + std::size_t(length) + (length & 1);
    }
    return std::nullopt;
}

}  // namespace

SoundRequest CheckSoundRequest(const ToolContext& context, const SoundOptions& options) {
    SoundRequest request;
    const auto type = ParseElementType(options.type);
    if (!type || (*type != doz::archive::kMidiType && *type != doz::archive::kWaveType)) {
        throw UsageError("TYPE must be m (music) or w (sound), not \"" + ShowUtf8(options.type) + "\"");
    }
    request.type = *type;
    request.name = ElementNameArgument(options.name);
    request.label = "type " + TypeLabel(request.type) + " name \"" + context.text.Show(request.name) + "\"";
    request.rate = Number(options.rate, "--rate", kLowestRate, kHighestRate);
    request.loops = Number(options.loops, "--loops", 1, kMaxLoops);
    request.soundFont = options.soundFont.empty() ? doz::platform::posix::audio::kDefaultSoundFontPath
                                                  : options.soundFont;
    if (request.type == doz::archive::kMidiType) {
        // Checked here: the synthesizer would only switch the music off.
        InputFile font;
        try {
            font = InspectInput(request.soundFont, 12);
        } catch (const ToolError& error) {
            throw ToolError(std::string("SoundFont ") + error.what());
        }
        // FluidSynth reads SF2 ("sfbk") and DLS files; anything else it
        // would refuse with messages of its own.
        const std::string head(reinterpret_cast<const char*>(font.head.data()), font.head.size());
        if (head.size() < 12 || !head.starts_with("RIFF") ||
            (head.substr(8, 4) != "sfbk" && head.substr(8, 4) != "DLS ")) {
            throw ToolError("SoundFont " + ShowUtf8(request.soundFont) + ": is no SoundFont (SF2 or DLS file)");
        }
    }
    return request;
}

SoundElement PrepareSoundElement(ToolContext& context, const OpenedSource& opened,
                                 const SoundRequest& request) {
    SoundElement prepared;
    prepared.source = opened.source.get();
    WithFolderHint(context.text, *opened.source, request.type, [&] {
        const HeldBlock block(*opened.source, opened.source->GetElement(request.type, request.name.c_str()));
        if (request.type == doz::archive::kWaveType) {
            prepared.passSeconds = SoundSeconds(block.Bytes());
            return;
        }
        prepared.passSeconds = MusicSeconds(block.Bytes());
        if (request.loops > 1) {
            prepared.looped = std::make_unique<SubstitutedMusicSource>(
                *opened.source, LoopMusicElement(block.Bytes(), request.loops, request.label));
            prepared.source = prepared.looped.get();
        }
    });
    return prepared;
}

std::unique_ptr<doz::audio::CMidiPlayer> MakeMusicPlayer(doz::archive::ElementSource& source) {
    // The buffer size is checked when the player starts; here it only
    // bounds the queue.
    return std::make_unique<doz::audio::CMidiPlayer>(
        source, std::uint32_t(kMusicQueueBytes / 65536),
        doz::audio::MidiServices{doz::platform::DefaultThreading(), doz::platform::DefaultMidiStreamOutput()});
}

std::unique_ptr<doz::audio::CWavePlayer> MakeSoundPlayer(doz::archive::ElementSource& source,
                                                         doz::wnd::Application& application) {
    auto player = std::make_unique<doz::audio::CWavePlayer>(
        source, kSoundBlockBytes, kSoundBlocks,
        doz::audio::WaveServices{application.Windowing(), application.Threading(),
                                 doz::platform::DefaultWaveOutput(), application});
    player->Create();
    if (player->Handle() == doz::platform::kNoWindow) {
        throw ToolError("the wave player could not make its notification window");
    }
    return player;
}

void RequireStarted(bool enabled, const SoundRequest& request, const std::string& device) {
    if (enabled) return;
    if (request.type == doz::archive::kMidiType) {
        throw ToolError(request.label + ": the MIDI synthesizer could not start (" + device +
                        ", SoundFont " + ShowUtf8(request.soundFont) + ")");
    }
    throw ToolError(request.label + ": the wave output could not start (" + device + ")");
}

}  // namespace vuv2
