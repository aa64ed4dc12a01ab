// The audio players' platform for tests: windowing and threading recorded
// over the build's own, and scripted wave and MIDI devices, all logging into
// one ordered list; plus an application object over the recorded services.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "audio/audio_services.h"
#include "support/recording/recording_audio_output.h"
#include "support/recording/recording_log.h"
#include "support/recording/recording_windowing.h"
#include "wnd/application.h"

namespace doz::platform {

// An application object whose idle processing is counted.
class CountingApplication final : public wnd::Application {
public:
    using wnd::Application::Application;
    bool OnIdle(std::int32_t count) override {
        ++idleCalls;
        return wnd::Application::OnIdle(count);
    }
    int idleCalls = 0;
};

class RecordingAudioPlatform {
public:
    RecordingAudioPlatform()
        : windowing(DefaultWindowing(), log),
          threading(DefaultThreading(), log),
          wave(log, DefaultWindowing()),
          midi(log),
          application(windowing, threading) {}
    RecordingAudioPlatform(const RecordingAudioPlatform&) = delete;
    RecordingAudioPlatform& operator=(const RecordingAudioPlatform&) = delete;

    audio::WaveServices Wave() { return {windowing, threading, wave, application}; }
    audio::MidiServices Midi() { return {threading, midi}; }

    std::vector<std::string> Calls() const { return log.Calls(); }
    // The calls whose text starts with one of `prefixes`, in order.
    std::vector<std::string> CallsStartingWith(std::initializer_list<std::string> prefixes) const {
        std::vector<std::string> kept;
        for (const std::string& call : log.Calls()) {
            for (const std::string& prefix : prefixes) {
                if (call.rfind(prefix, 0) == 0) {
                    kept.push_back(call);
                    break;
                }
            }
        }
        return kept;
    }

    RecordingLog log;  // first: everything below logs into it
    RecordingWindowing windowing;
    RecordingThreading threading;
    FakeWaveOutput wave;
    FakeMidiStreamOutput midi;
    CountingApplication application;
};

}  // namespace doz::platform
