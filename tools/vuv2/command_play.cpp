// vuv2 play: a music or sound element through the system's sound device, as
// a game plays it: the MIDI player (MidiOpen, MidiLoad, MidiPlay) or the
// wave player (WaveOpen, WavePlay, WaveWait), with a progress line. Ctrl-C
// stops the player and closes the output before the tool ends by the signal.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "commands.h"
#include "interrupt_watch.h"
#include "platform/posix/audio/device_output.h"
#include "platform/posix/audio/process_sound_output.h"
#include "platform/threading.h"
#include "platform/windowing.h"
#include "playback_progress.h"
#include "sound_playback.h"
#include "source_access.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

namespace audio = doz::platform::posix::audio;
using namespace std::chrono_literals;

constexpr auto kTick = 200ms;
constexpr std::uint32_t kNullMessage = 0x0000;
constexpr std::uint32_t kQuitMessage = 0x0012;

// The wave player's thread redraws the progress line whenever it idles.
class ProgressApplication final : public doz::wnd::Application {
public:
    explicit ProgressApplication(PlaybackProgress& progress)
        : Application(doz::platform::DefaultWindowing(), doz::platform::DefaultThreading()),
          progress_(progress) {}
    bool OnIdle(std::int32_t count) override {
        if (count == 0) progress_.Update();
        return false;
    }

private:
    PlaybackProgress& progress_;
};

// Returns the signal that stopped the music, 0 when it ended by itself.
int PlayMusic(const SoundRequest& request, doz::archive::ElementSource& source, PlaybackProgress& progress,
              InterruptWatch& watch) {
    const auto player = MakeMusicPlayer(source);
    player->Load(request.name.c_str());
    player->Play(0);
    RequireStarted(player->IsEnabled() != 0, request, "sound device");
    int signal = 0;
    while (player->IsPlaying() != 0 && signal == 0) {
        progress.Update();
        signal = watch.Wait(kTick);
    }
    player->Stop();
    return signal;
}

int PlaySound(const SoundRequest& request, doz::archive::ElementSource& source, PlaybackProgress& progress,
              InterruptWatch& watch) {
    ProgressApplication application(progress);
    const auto player = MakeSoundPlayer(source, application);
    // A second thread wakes WaveWait for the progress line, and ends it with
    // a quit message when a signal comes.
    std::atomic<bool> done{false};
    std::atomic<int> signal{0};
    const doz::platform::WindowHandle window = player->Handle();
    std::thread ticker([&] {
        while (!done.load()) {
            const int caught = watch.Wait(kTick);
            if (caught != 0 && signal.exchange(caught) == 0) {
                application.Windowing().PostMessage(window, kQuitMessage, 0, 0);
            } else if (caught == 0) {
                application.Windowing().PostMessage(window, kNullMessage, 0, 0);
            }
        }
    });
    struct JoinTicker {
        std::atomic<bool>& done;
        std::thread& thread;
        ~JoinTicker() {
            done.store(true);
            thread.join();
        }
    } join{done, ticker};
    for (std::uint32_t pass = 0; pass < request.loops && signal.load() == 0; ++pass) {
        player->Play(request.name.c_str());
        RequireStarted(player->IsEnabled() != 0, request, "sound device");
        player->Wait();
    }
    player->Stop();
    return signal.load();
}

}  // namespace

int RunPlay(ToolContext& context, const SoundOptions& options) {
    const SoundRequest request = CheckSoundRequest(context, options);
    const OpenedSource opened = OpenSource(context.platform, options.source);
    SoundElement element = PrepareSoundElement(context, opened, request);

    if (!audio::ChooseProcessSoundOutput(std::make_shared<audio::DeviceOutput>(request.rate)) ||
        !audio::ChooseProcessSoundFont(request.soundFont)) {
        throw ToolError("the library's sound output was already in use");
    }
    // The output closes last, after the players (also on a failure).
    struct FinishOutput {
        ~FinishOutput() { audio::FinishProcessSoundOutput(); }
    } finish;
    std::optional<double> total;
    if (element.passSeconds) total = *element.passSeconds * request.loops;
    PlaybackProgress progress(request.label, total);
    InterruptWatch watch;
    const int signal = request.type == doz::archive::kMidiType
                           ? PlayMusic(request, *element.source, progress, watch)
                           : PlaySound(request, *element.source, progress, watch);
    audio::FinishProcessSoundOutput();
    progress.Finish(signal != 0);
    if (signal != 0) InterruptWatch::EndBy(signal);
    return kExitSuccess;
}

}  // namespace vuv2
