// The Midi family: music from MDS elements through MIDI stream output. Any
// host thread may call these; each player serialises the calls itself.
#include "doz2orar.h"

#include <memory>

#include "archive/element_source.h"
#include "audio/midi_player.h"
#include "audio/player_registry.h"
#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/export_frame.h"
#include "platform/midi_stream_output.h"
#include "platform/threading.h"

namespace {

using doz::audio::CMidiPlayer;
using doz::frame::RunExport;

doz::audio::PlayerRegistry<CMidiPlayer>& Players() {
    static doz::audio::PlayerRegistry<CMidiPlayer> players;
    return players;
}

CMidiPlayer& PlayerOf(HAMIDI handle, const char* function) {
    if (handle == nullptr) DOZ_RAISE("%s: ハンドルが NULL です", function);
    CMidiPlayer* player = Players().Find(handle);
    if (player == nullptr) DOZ_RAISE("%s: 不正なハンドルです", function);
    return *player;
}

}  // namespace

extern "C" {

DOZ2ORAR_API HAMIDI DOZ2ORAR_CALL MidiOpen(HVUV2 source, DWORD bufferLimit) {
    return RunExport<HAMIDI>(nullptr, [&] {
        if (source == nullptr) DOZ_RAISE("%s: ハンドルが NULL です", "MidiOpen");
        auto& elements = *reinterpret_cast<doz::archive::ElementSource*>(source);
        auto player = std::make_unique<CMidiPlayer>(
            elements, bufferLimit,
            doz::audio::MidiServices{doz::platform::DefaultThreading(),
                                     doz::platform::DefaultMidiStreamOutput()});
        return reinterpret_cast<HAMIDI>(Players().Add(std::move(player)));
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiClose(HAMIDI handle) {
    if (handle == nullptr) return 1;
    return RunExport(0, [&] {
        PlayerOf(handle, "MidiClose");
        std::unique_ptr<CMidiPlayer> player = Players().Remove(handle);
        try {
            player->Stop();
        } catch (...) {
            // The handle is gone either way. A player whose stream is still
            // open may yet be called by the platform's completion routine,
            // so it is kept alive rather than deleted under it.
            if (player->IsPlaying() != 0) static_cast<void>(player.release());
            throw;
        }
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiLoad(HAMIDI handle, const char* name) {
    return RunExport(0, [&] {
        CMidiPlayer& player = PlayerOf(handle, "MidiLoad");
        if (name == nullptr) DOZ_RAISE("%s: 引数が NULL です", "MidiLoad");
        player.Load(name);
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiPlay(HAMIDI handle, int loop) {
    return RunExport(0, [&] {
        PlayerOf(handle, "MidiPlay").Play(std::uint32_t(loop));
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiStop(HAMIDI handle) {
    return RunExport(0, [&] {
        PlayerOf(handle, "MidiStop").Stop();
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiEnable(HAMIDI handle, int flag) {
    return RunExport(0, [&] {
        PlayerOf(handle, "MidiEnable").Enable(std::uint32_t(flag));
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiIsPlaying(HAMIDI handle) {
    return RunExport(0, [&] { return int(PlayerOf(handle, "MidiIsPlaying").IsPlaying()); });
}

DOZ2ORAR_API int DOZ2ORAR_CALL MidiIsEnabled(HAMIDI handle) {
    return RunExport(0, [&] { return int(PlayerOf(handle, "MidiIsEnabled").IsEnabled()); });
}

}  // extern "C"
