// vuv2 render: a music or sound element played by the library's own players
// into a WAV file, faster than real time.
//
// Music: the MIDI player (as MidiOpen, MidiLoad, MidiPlay) plays through the
// native MIDI stream engine and FluidSynth; the tool pulls the output by
// hand and lets the player's completion routine refill the stream after
// every piece, so the file is the same from run to run. Sound: the wave
// player (WaveOpen, WavePlay, WaveWait) plays through the native wave
// output, which the output's own thread renders as fast as the player
// feeds it.
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "commands.h"
#include "file_names.h"
#include "output_file.h"
#include "platform/midi_stream_output.h"
#include "platform/posix/audio/process_sound_output.h"
#include "platform/posix/midi/midi_stream_engine.h"
#include "platform/threading.h"
#include "platform/windowing.h"
#include "sound_playback.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"
#include "wav_render_output.h"

namespace vuv2 {
namespace {

namespace audio = doz::platform::posix::audio;

// Frames pulled between two looks at the stream (about 23 ms at 44,100 Hz):
// one chunk of the output, which mixes its sources in one step. A stream
// that ends inside a larger pull would be closed by the completion routine
// between two chunks of it, and what the rest of the pull holds would depend
// on when.
constexpr std::uint64_t kMusicPullFrames = audio::kRenderChunkFrames;

void RenderMusic(const SoundRequest& request, doz::archive::ElementSource& source,
                 WavRenderOutput& output) {
    auto* engine = dynamic_cast<doz::platform::posix::midi::MidiStreamEngine*>(
        &doz::platform::DefaultMidiStreamOutput());
    if (engine == nullptr) throw ToolError("this build has no MIDI stream engine to render with");
    const auto player = MakeMusicPlayer(source);
    player->Load(request.name.c_str());
    player->Play(0);
    RequireStarted(player->IsEnabled() != 0, request, "WAV file output");
    // Every notice of the frames pulled is handled before the next pull: the
    // completion routine has refilled or closed the stream by then.
    // A piece that would outlast what a WAV file holds stops there (and is
    // refused at Commit) instead of rendering on for its whole length.
    while (player->IsPlaying() != 0 && output.Accepting()) {
        output.Pump(kMusicPullFrames);
        engine->DrainNotices();
    }
    player->Stop();
}

void RenderSound(const SoundRequest& request, doz::archive::ElementSource& source,
                 const WavRenderOutput& output) {
    doz::wnd::Application application(doz::platform::DefaultWindowing(), doz::platform::DefaultThreading());
    const auto player = MakeSoundPlayer(source, application);
    // Pass after pass: the output renders only while a sound plays, so the
    // passes follow each other without a gap.
    for (std::uint32_t pass = 0; pass < request.loops && output.Accepting(); ++pass) {
        player->Play(request.name.c_str());
        RequireStarted(player->IsEnabled() != 0, request, "WAV file output");
        player->Wait();
    }
    player->Stop();
}

std::string Seconds(std::uint64_t frames, std::uint32_t rate) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << double(frames) / rate;
    return text.str();
}

}  // namespace

int RunRender(ToolContext& context, const SoundOptions& options) {
    const SoundRequest request = CheckSoundRequest(context, options);
    const OpenedSource opened = OpenSource(context.platform, options.source);
    const std::string leaf = OutputFileName(options.output);
    SoundElement element = PrepareSoundElement(context, opened, request);
    RefuseOutputOntoInput(options.output, InputsOf(opened, options.source, request.type, request.name));

    const bool music = request.type == doz::archive::kMidiType;
    // Sound is rendered by the output's thread while WaveWait serves the
    // player; music is pulled here.
    auto output = std::make_shared<WavRenderOutput>(Folder::ParentOf(options.output), leaf, request.rate,
                                                    !music);
    if (!audio::ChooseProcessSoundOutput(output) || !audio::ChooseProcessSoundFont(request.soundFont)) {
        throw ToolError("the library's sound output was already in use");
    }
    // The output closes after the players, also on a failure (its
    // temporary file then goes with it).
    struct FinishOutput {
        ~FinishOutput() { audio::FinishProcessSoundOutput(); }
    } finish;
    if (music) {
        RenderMusic(request, *element.source, *output);
    } else {
        RenderSound(request, *element.source, *output);
    }
    output->Commit();
    const std::uint64_t frames = output->DataBytes() / 4;
    std::cout << ShowUtf8(options.output) << ": " << Seconds(frames, request.rate) << " s, " << frames
              << " frames, " << request.rate << " Hz, 16-bit stereo\n";
    return kExitSuccess;
}

}  // namespace vuv2
