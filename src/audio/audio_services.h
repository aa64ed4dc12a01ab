// The platform services each player works through.
#pragma once

#include "platform/midi_stream_output.h"
#include "platform/threading.h"
#include "platform/wave_output.h"
#include "platform/windowing.h"
#include "wnd/application.h"

namespace doz::audio {

struct WaveServices {
    platform::Windowing& windowing;
    platform::Threading& threading;
    platform::WaveOutput& output;
    wnd::Application& application;  // the loading thread, the pump and the idle processing
};

struct MidiServices {
    platform::Threading& threading;
    platform::MidiStreamOutput& output;
};

}  // namespace doz::audio
