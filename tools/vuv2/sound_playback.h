// What render and play share: checking their arguments, the element to
// play, and the library's players made as MidiOpen and WaveOpen make them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/element_source.h"
#include "audio/midi_player.h"
#include "audio/wave_player.h"
#include "commands.h"
#include "looped_music.h"
#include "source_access.h"
#include "wnd/application.h"

namespace vuv2 {

// The checked arguments of render and play.
struct SoundRequest {
    std::uint8_t type = 0;  // doz::archive::kMidiType or kWaveType
    std::string name;       // as the archives spell it
    std::string label;      // type and name, for messages
    std::uint32_t rate = 0;
    std::string soundFont;  // the path the library is given
    std::uint32_t loops = 1;
};
// UsageError for a type other than m or w, a rate outside 8000-192000, loops
// outside 1-kMaxLoops; ToolError for a SoundFont that is no readable
// regular file (music only).
SoundRequest CheckSoundRequest(const ToolContext& context, const SoundOptions& options);

// What the source holds for the request, looped for music; the library's
// error when the element is missing.
struct SoundElement {
    std::unique_ptr<SubstitutedMusicSource> looped;  // music with loops > 1
    doz::archive::ElementSource* source = nullptr;   // what the player reads
    // Seconds one pass lasts, when it can be told.
    std::optional<double> passSeconds;
};
SoundElement PrepareSoundElement(ToolContext& context, const OpenedSource& opened,
                                 const SoundRequest& request);

// The MIDI player, as MidiOpen makes it, with as many stream buffers queued
// as fit in 32 MiB: a renderer that runs ahead of the completion routine
// never finds the queue empty.
std::unique_ptr<doz::audio::CMidiPlayer> MakeMusicPlayer(doz::archive::ElementSource& source);

// The wave player, as WaveOpen makes it, over `application` (whose thread
// serves its window): blocks of 16 KiB, 4 queued.
std::unique_ptr<doz::audio::CWavePlayer> MakeSoundPlayer(doz::archive::ElementSource& source,
                                                         doz::wnd::Application& application);

// ToolError when the player switched itself off at its start: the output has
// no device, or the synthesizer could not start.
void RequireStarted(bool enabled, const SoundRequest& request, const std::string& device);

}  // namespace vuv2
