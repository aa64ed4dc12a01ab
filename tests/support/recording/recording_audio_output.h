// Wave and MIDI stream outputs for tests: scripted devices that log every
// call into the recording log and let the test decide when queued blocks and
// buffers come back.
//
// - Headers are named in the log by the order in which they were first
//   prepared: h0, h1, ...
// - FailNth(operation, n, code): the n-th call (from 1) of that operation
//   answers `code`; FailAll(operation, code): every call does.
// - The wave device posts MM_WOM_OPEN, MM_WOM_DONE and MM_WOM_CLOSE to the
//   window given at open, through the build's own windowing (unlogged), in
//   the order the blocks were written; Reset hands every queued block back.
// - The MIDI device calls the completion routine on a thread of its own, in
//   queue order, while the stream plays (it opens paused, plays from
//   midiStreamRestart until a pause or stop); Stop hands back every buffer
//   queued at that moment.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi_stream_output.h"
#include "platform/wave_output.h"
#include "platform/windowing.h"
#include "support/recording/recording_log.h"

namespace doz::platform {

class FaultPlan {
public:
    void FailNth(const std::string& operation, int nth, std::uint32_t code);
    void FailAll(const std::string& operation, std::uint32_t code);
    // The result the call gets: 0 or the injected code.
    std::uint32_t Next(const std::string& operation);

private:
    std::mutex mutex_;
    std::map<std::string, int> counts_;
    std::map<std::pair<std::string, int>, std::uint32_t> nth_;
    std::map<std::string, std::uint32_t> all_;
};

class FakeWaveOutput final : public WaveOutput {
public:
    FakeWaveOutput(RecordingLog& log, Windowing& system) : log_(log), system_(system) {}

    FaultPlan faults;
    std::uint32_t errorTextResult = 0;  // what GetErrorText answers (0: a text)

    // Hands the oldest queued block back (sets WHDR_DONE, posts MM_WOM_DONE);
    // false when none is queued.
    bool CompleteNext();
    std::size_t Queued();
    // Every byte written, in order.
    std::vector<std::byte> Played();
    bool IsOpen();
    std::size_t PreparedHeaders();
    std::span<const std::byte> LastFormat();

    std::uint32_t Open(WaveOutHandle& device, std::uint32_t deviceId,
                       std::span<const std::byte> format, WindowHandle window,
                       std::uintptr_t instance, std::uint32_t flags) override;
    std::uint32_t Pause(WaveOutHandle device) override;
    std::uint32_t Restart(WaveOutHandle device) override;
    std::uint32_t Reset(WaveOutHandle device) override;
    std::uint32_t Close(WaveOutHandle device) override;
    std::uint32_t PrepareHeader(WaveOutHandle device, WaveHeader* header,
                                std::uint32_t headerSize) override;
    std::uint32_t UnprepareHeader(WaveOutHandle device, WaveHeader* header,
                                  std::uint32_t headerSize) override;
    std::uint32_t Write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) override;
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override;

private:
    std::string Name(const WaveHeader* header);
    void Post(std::uint32_t message, std::uintptr_t param);
    void Return(WaveHeader* header);

    RecordingLog& log_;
    Windowing& system_;
    std::mutex mutex_;
    std::map<const WaveHeader*, int> names_;
    std::deque<WaveHeader*> queue_;
    std::vector<std::byte> played_;
    std::vector<std::byte> format_;
    WindowHandle window_ = kNoWindow;
    WaveOutHandle device_ = kNoWaveOut;
    std::uintptr_t nextDevice_ = 0x5000;
    std::size_t prepared_ = 0;
};

class FakeMidiStreamOutput final : public MidiStreamOutput {
public:
    explicit FakeMidiStreamOutput(RecordingLog& log);
    ~FakeMidiStreamOutput() override;

    FaultPlan faults;
    std::uint32_t errorTextResult = 0;

    // Hands the oldest `count` queued buffers back, one by one, on the
    // device's thread (each one that is queued when its turn comes).
    void Complete(int count = 1);
    // Waits until the device's thread has done everything asked of it so far.
    void WaitIdle();
    std::size_t Queued();
    // The event bytes of every buffer queued, in order.
    std::vector<std::vector<std::byte>> Streamed();
    bool IsOpen();
    std::size_t PreparedHeaders();

    std::uint32_t Open(MidiStreamHandle& stream, std::uint32_t& deviceId,
                       MidiStreamCallback callback, std::uintptr_t instance) override;
    std::uint32_t SetProperty(MidiStreamHandle stream, std::uint32_t property,
                              std::uint32_t value) override;
    std::uint32_t PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                std::uint32_t headerSize) override;
    std::uint32_t UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                  std::uint32_t headerSize) override;
    std::uint32_t Out(MidiStreamHandle stream, MidiHeader* header,
                      std::uint32_t headerSize) override;
    std::uint32_t Restart(MidiStreamHandle stream) override;
    std::uint32_t Pause(MidiStreamHandle stream) override;
    std::uint32_t Stop(MidiStreamHandle stream) override;
    std::uint32_t Close(MidiStreamHandle stream) override;
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override;

private:
    std::string Name(const MidiHeader* header);
    void Run();
    void Enqueue(std::function<void()> work);
    void ReturnOldest();
    void Deliver(MidiHeader* header);

    RecordingLog& log_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool quit_ = false;
    std::map<const MidiHeader*, int> names_;
    std::deque<MidiHeader*> queue_;
    std::vector<std::vector<std::byte>> streamed_;
    MidiStreamCallback callback_ = nullptr;
    std::uintptr_t instance_ = 0;
    MidiStreamHandle stream_ = kNoMidiStream;
    bool playing_ = false;  // restarted and neither paused nor stopped since
    std::uintptr_t nextStream_ = 0x7000;
    std::size_t prepared_ = 0;
    std::thread thread_;  // last: started once everything above exists
};

}  // namespace doz::platform
