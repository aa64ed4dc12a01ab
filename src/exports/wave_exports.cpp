// The Wave family: sounds from wave elements through wave output. The
// players belong to the thread that loaded the library (see WaveWait).
#include "doz2orar.h"

#include <memory>

#include "archive/element_source.h"
#include "audio/player_registry.h"
#include "audio/wave_player.h"
#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/export_frame.h"
#include "platform/threading.h"
#include "platform/wave_output.h"
#include "platform/windowing.h"
#include "wnd/application.h"

namespace {

using doz::audio::CWavePlayer;
using doz::frame::RunExport;

// The application object records the thread that loads the library.
[[maybe_unused]] const doz::wnd::Application& kApplication = doz::wnd::TheApplication();

doz::audio::PlayerRegistry<CWavePlayer>& Players() {
    static doz::audio::PlayerRegistry<CWavePlayer> players;
    return players;
}

CWavePlayer& PlayerOf(HAWAVE handle, const char* function) {
    if (handle == nullptr) DOZ_RAISE("%s: ハンドルが NULL です", function);
    CWavePlayer* player = Players().Find(handle);
    if (player == nullptr) DOZ_RAISE("%s: 不正なハンドルです", function);
    return *player;
}

HAWAVE HandleOf(CWavePlayer* player) { return reinterpret_cast<HAWAVE>(player); }

}  // namespace

extern "C" {

DOZ2ORAR_API HAWAVE DOZ2ORAR_CALL WaveOpen(HVUV2 source, DWORD blockSize, DWORD blockLimit) {
    return RunExport<HAWAVE>(nullptr, [&] {
        if (source == nullptr) DOZ_RAISE("%s: ハンドルが NULL です", "WaveOpen");
        auto& elements = *reinterpret_cast<doz::archive::ElementSource*>(source);
        auto& application = doz::wnd::TheApplication();
        auto player = std::make_unique<CWavePlayer>(
            elements, blockSize, blockLimit,
            doz::audio::WaveServices{application.Windowing(), application.Threading(),
                                     doz::platform::DefaultWaveOutput(), application});
        player->Create();
        // Without its window no notice could reach the player.
        if (player->Handle() == doz::platform::kNoWindow) {
            DOZ_RAISE("%s: cannot create the notification window (%d)", "WaveOpen",
                      int(application.Windowing().LastError()));
        }
        return HandleOf(Players().Add(std::move(player)));
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WaveClose(HAWAVE handle) {
    if (handle == nullptr) return 1;
    return RunExport(0, [&] {
        PlayerOf(handle, "WaveClose");
        std::unique_ptr<CWavePlayer> player = Players().Remove(handle);
        // A failed stop still ends with the player gone: its destruction
        // abandons what is left of the sound and destroys the window.
        player->Stop();
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WavePlay(HAWAVE handle, const char* name) {
    return RunExport(0, [&] {
        CWavePlayer& player = PlayerOf(handle, "WavePlay");
        if (name == nullptr) DOZ_RAISE("%s: 引数が NULL です", "WavePlay");
        player.Play(name);
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WaveStop(HAWAVE handle) {
    return RunExport(0, [&] {
        PlayerOf(handle, "WaveStop").Stop();
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WaveWait(HAWAVE handle) {
    return RunExport(0, [&] {
        PlayerOf(handle, "WaveWait").Wait();
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WaveEnable(HAWAVE handle, int flag) {
    return RunExport(0, [&] {
        PlayerOf(handle, "WaveEnable").Enable(std::uint32_t(flag));
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WaveIsPlaying(HAWAVE handle) {
    return RunExport(0, [&] { return PlayerOf(handle, "WaveIsPlaying").IsPlaying() ? 1 : 0; });
}

DOZ2ORAR_API int DOZ2ORAR_CALL WaveIsEnabled(HAWAVE handle) {
    return RunExport(0, [&] { return int(PlayerOf(handle, "WaveIsEnabled").IsEnabled()); });
}

}  // extern "C"
