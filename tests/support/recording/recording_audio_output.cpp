#include "support/recording/recording_audio_output.h"

#include <cstdio>
#include <cstring>

#include "platform/mm_result.h"

namespace doz::platform {

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(value));
    return text;
}

std::uint32_t WriteErrorText(std::uint32_t result, std::uint32_t code, char* text,
                             std::uint32_t size) {
    if (result != 0) return result;
    std::snprintf(text, size, "device error %u", unsigned(code));
    return 0;
}

}  // namespace

// --- FaultPlan ---------------------------------------------------------------

void FaultPlan::FailNth(const std::string& operation, int nth, std::uint32_t code) {
    std::lock_guard guard(mutex_);
    nth_[{operation, nth}] = code;
}

void FaultPlan::FailAll(const std::string& operation, std::uint32_t code) {
    std::lock_guard guard(mutex_);
    all_[operation] = code;
}

std::uint32_t FaultPlan::Next(const std::string& operation) {
    std::lock_guard guard(mutex_);
    const int count = ++counts_[operation];
    if (const auto it = nth_.find({operation, count}); it != nth_.end()) return it->second;
    if (const auto it = all_.find(operation); it != all_.end()) return it->second;
    return kMmNoError;
}

// --- FakeWaveOutput ------------------------------------------------------------

std::string FakeWaveOutput::Name(const WaveHeader* header) {
    const auto it = names_.find(header);
    if (it != names_.end()) return "h" + Number(it->second);
    const int index = int(names_.size());
    names_.emplace(header, index);
    return "h" + Number(index);
}

void FakeWaveOutput::Post(std::uint32_t message, std::uintptr_t param) {
    system_.PostMessage(window_, message, static_cast<std::uintptr_t>(device_),
                        static_cast<std::intptr_t>(param));
}

std::uint32_t FakeWaveOutput::Open(WaveOutHandle& device, std::uint32_t deviceId,
                                   std::span<const std::byte> format, WindowHandle window,
                                   std::uintptr_t instance, std::uint32_t flags) {
    std::lock_guard guard(mutex_);
    log_.Record("waveOutOpen " + std::string(deviceId == kWaveMapper ? "WAVE_MAPPER" : Hex(deviceId)) +
                " format=" + Number(format.size()) + " instance=" + Number(instance) + " " +
                (flags == kCallbackWindow ? "CALLBACK_WINDOW" : Hex(flags)));
    if (const std::uint32_t fault = faults.Next("waveOutOpen")) return fault;
    format_.assign(format.begin(), format.end());
    window_ = window;
    nextDevice_ += 0x10;
    device_ = WaveOutHandle{nextDevice_};
    device = device_;
    names_.clear();
    Post(kWaveOutOpenMessage, 0);
    return kMmNoError;
}

std::uint32_t FakeWaveOutput::Pause(WaveOutHandle) {
    log_.Record("waveOutPause");
    return faults.Next("waveOutPause");
}

std::uint32_t FakeWaveOutput::Restart(WaveOutHandle) {
    log_.Record("waveOutRestart");
    return faults.Next("waveOutRestart");
}

void FakeWaveOutput::Return(WaveHeader* header) {
    header->flags = (header->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
    Post(kWaveOutDoneMessage, reinterpret_cast<std::uintptr_t>(header));
}

std::uint32_t FakeWaveOutput::Reset(WaveOutHandle device) {
    std::lock_guard guard(mutex_);
    log_.Record("waveOutReset");
    if (device != device_) return kMmInvalidHandle;
    while (!queue_.empty()) {
        Return(queue_.front());
        queue_.pop_front();
    }
    return faults.Next("waveOutReset");
}

std::uint32_t FakeWaveOutput::Close(WaveOutHandle device) {
    std::lock_guard guard(mutex_);
    log_.Record("waveOutClose");
    if (const std::uint32_t fault = faults.Next("waveOutClose")) return fault;
    if (device != device_ || device_ == kNoWaveOut) return kMmInvalidHandle;
    if (!queue_.empty()) return kWaveStillPlaying;
    Post(kWaveOutCloseMessage, 0);
    device_ = kNoWaveOut;
    return kMmNoError;
}

std::uint32_t FakeWaveOutput::PrepareHeader(WaveOutHandle device, WaveHeader* header,
                                            std::uint32_t headerSize) {
    std::lock_guard guard(mutex_);
    log_.Record("waveOutPrepareHeader " + Name(header) + " " + Number(header->bufferLength) +
                " size=" + Number(headerSize));
    if (const std::uint32_t fault = faults.Next("waveOutPrepareHeader")) return fault;
    if (device != device_) return kMmInvalidHandle;
    if ((header->flags & kWaveHeaderPrepared) == 0) ++prepared_;
    header->flags |= kWaveHeaderPrepared;
    return kMmNoError;
}

std::uint32_t FakeWaveOutput::UnprepareHeader(WaveOutHandle device, WaveHeader* header,
                                              std::uint32_t) {
    std::lock_guard guard(mutex_);
    log_.Record("waveOutUnprepareHeader " + Name(header));
    if (const std::uint32_t fault = faults.Next("waveOutUnprepareHeader")) return fault;
    if (device != device_) return kMmInvalidHandle;
    if ((header->flags & kWaveHeaderInQueue) != 0) return kWaveStillPlaying;
    if ((header->flags & kWaveHeaderPrepared) != 0) --prepared_;
    header->flags &= ~kWaveHeaderPrepared;
    return kMmNoError;
}

std::uint32_t FakeWaveOutput::Write(WaveOutHandle device, WaveHeader* header, std::uint32_t) {
    std::lock_guard guard(mutex_);
    log_.Record("waveOutWrite " + Name(header) + " " + Number(header->bufferLength));
    if (const std::uint32_t fault = faults.Next("waveOutWrite")) return fault;
    if (device != device_) return kMmInvalidHandle;
    if ((header->flags & kWaveHeaderPrepared) == 0) return kWaveUnprepared;
    header->flags = (header->flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
    played_.insert(played_.end(), header->data, header->data + header->bufferLength);
    queue_.push_back(header);
    return kMmNoError;
}

std::uint32_t FakeWaveOutput::GetErrorText(std::uint32_t code, char* text, std::uint32_t size) {
    return WriteErrorText(errorTextResult, code, text, size);
}

bool FakeWaveOutput::CompleteNext() {
    std::lock_guard guard(mutex_);
    if (queue_.empty()) return false;
    Return(queue_.front());
    queue_.pop_front();
    return true;
}

std::size_t FakeWaveOutput::Queued() {
    std::lock_guard guard(mutex_);
    return queue_.size();
}

std::vector<std::byte> FakeWaveOutput::Played() {
    std::lock_guard guard(mutex_);
    return played_;
}

bool FakeWaveOutput::IsOpen() {
    std::lock_guard guard(mutex_);
    return device_ != kNoWaveOut;
}

std::size_t FakeWaveOutput::PreparedHeaders() {
    std::lock_guard guard(mutex_);
    return prepared_;
}

std::span<const std::byte> FakeWaveOutput::LastFormat() {
    std::lock_guard guard(mutex_);
    return format_;
}

// --- FakeMidiStreamOutput ----------------------------------------------------------

FakeMidiStreamOutput::FakeMidiStreamOutput(RecordingLog& log) : log_(log), thread_([this] { Run(); }) {}

FakeMidiStreamOutput::~FakeMidiStreamOutput() {
    {
        std::lock_guard guard(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FakeMidiStreamOutput::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return quit_ || !work_.empty(); });
        if (work_.empty()) return;
        auto work = std::move(work_.front());
        work_.pop_front();
        busy_ = true;
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void FakeMidiStreamOutput::Enqueue(std::function<void()> work) {
    {
        std::lock_guard guard(mutex_);
        work_.push_back(std::move(work));
    }
    changed_.notify_all();
}

void FakeMidiStreamOutput::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return work_.empty() && !busy_; });
}

void FakeMidiStreamOutput::Deliver(MidiHeader* header) {
    MidiStreamCallback callback = nullptr;
    std::uintptr_t instance = 0;
    MidiStreamHandle stream = kNoMidiStream;
    {
        std::lock_guard guard(mutex_);
        header->flags = (header->flags & ~kMidiHeaderInQueue) | kMidiHeaderDone;
        callback = callback_;
        instance = instance_;
        stream = stream_;
    }
    if (callback != nullptr) {
        callback(stream, kMidiOutDoneMessage, instance, reinterpret_cast<std::uintptr_t>(header), 0);
    }
}

void FakeMidiStreamOutput::ReturnOldest() {
    MidiHeader* header = nullptr;
    {
        std::lock_guard guard(mutex_);
        // A paused stream plays nothing, so gives nothing back.
        if (queue_.empty() || !playing_) return;
        header = queue_.front();
        queue_.pop_front();
    }
    Deliver(header);
}

void FakeMidiStreamOutput::Complete(int count) {
    for (int i = 0; i < count; ++i) Enqueue([this] { ReturnOldest(); });
}

std::size_t FakeMidiStreamOutput::Queued() {
    std::lock_guard guard(mutex_);
    return queue_.size();
}

std::vector<std::vector<std::byte>> FakeMidiStreamOutput::Streamed() {
    std::lock_guard guard(mutex_);
    return streamed_;
}

bool FakeMidiStreamOutput::IsOpen() {
    std::lock_guard guard(mutex_);
    return stream_ != kNoMidiStream;
}

std::size_t FakeMidiStreamOutput::PreparedHeaders() {
    std::lock_guard guard(mutex_);
    return prepared_;
}

std::string FakeMidiStreamOutput::Name(const MidiHeader* header) {
    const auto it = names_.find(header);
    if (it != names_.end()) return "h" + Number(it->second);
    const int index = int(names_.size());
    names_.emplace(header, index);
    return "h" + Number(index);
}

std::uint32_t FakeMidiStreamOutput::Open(MidiStreamHandle& stream, std::uint32_t& deviceId,
                                         MidiStreamCallback callback, std::uintptr_t instance) {
    std::lock_guard guard(mutex_);
    log_.Record("midiStreamOpen " +
                std::string(deviceId == kMidiMapper ? "MIDI_MAPPER" : Hex(deviceId)));
    if (const std::uint32_t fault = faults.Next("midiStreamOpen")) return fault;
    callback_ = callback;
    instance_ = instance;
    nextStream_ += 0x10;
    stream_ = MidiStreamHandle{nextStream_};
    stream = stream_;
    playing_ = false;  // a stream starts paused
    names_.clear();
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::SetProperty(MidiStreamHandle stream, std::uint32_t property,
                                                std::uint32_t value) {
    std::lock_guard guard(mutex_);
    log_.Record("midiStreamProperty " + Hex(kMidiPropertySet | property) + " " + Hex(value));
    if (const std::uint32_t fault = faults.Next("midiStreamProperty")) return fault;
    return stream == stream_ ? kMmNoError : kMmInvalidHandle;
}

std::uint32_t FakeMidiStreamOutput::PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                                  std::uint32_t headerSize) {
    std::lock_guard guard(mutex_);
    log_.Record("midiOutPrepareHeader " + Name(header) + " size=" + Number(headerSize));
    if (const std::uint32_t fault = faults.Next("midiOutPrepareHeader")) return fault;
    if (stream != stream_) return kMmInvalidHandle;
    if ((header->flags & kMidiHeaderPrepared) == 0) ++prepared_;
    header->flags |= kMidiHeaderPrepared;
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                                    std::uint32_t) {
    std::lock_guard guard(mutex_);
    log_.Record("midiOutUnprepareHeader " + Name(header));
    if (const std::uint32_t fault = faults.Next("midiOutUnprepareHeader")) return fault;
    if (stream != stream_) return kMmInvalidHandle;
    if ((header->flags & kMidiHeaderInQueue) != 0) return kMidiStillPlaying;
    if ((header->flags & kMidiHeaderPrepared) != 0) --prepared_;
    header->flags &= ~kMidiHeaderPrepared;
    return kMmNoError;
}

// The player resets the status word to MHDR_ISSTRM before each queueing;
// this device keeps the prepared mark across that, as the system does.
std::uint32_t FakeMidiStreamOutput::Out(MidiStreamHandle stream, MidiHeader* header,
                                        std::uint32_t) {
    std::lock_guard guard(mutex_);
    log_.Record("midiStreamOut " + Name(header) + " " + Number(header->bytesRecorded));
    if (const std::uint32_t fault = faults.Next("midiStreamOut")) return fault;
    if (stream != stream_) return kMmInvalidHandle;
    header->flags = (header->flags & ~kMidiHeaderDone) | kMidiHeaderInQueue | kMidiHeaderPrepared;
    streamed_.emplace_back(header->data, header->data + header->bytesRecorded);
    queue_.push_back(header);
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::Restart(MidiStreamHandle stream) {
    std::lock_guard guard(mutex_);
    log_.Record("midiStreamRestart");
    if (const std::uint32_t fault = faults.Next("midiStreamRestart")) return fault;
    if (stream != stream_) return kMmInvalidHandle;
    playing_ = true;
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::Pause(MidiStreamHandle stream) {
    std::lock_guard guard(mutex_);
    log_.Record("midiStreamPause");
    if (const std::uint32_t fault = faults.Next("midiStreamPause")) return fault;
    if (stream != stream_) return kMmInvalidHandle;
    playing_ = false;
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::Stop(MidiStreamHandle stream) {
    std::deque<MidiHeader*> returned;
    {
        std::lock_guard guard(mutex_);
        log_.Record("midiStreamStop");
        if (const std::uint32_t fault = faults.Next("midiStreamStop")) return fault;
        if (stream != stream_) return kMmInvalidHandle;
        playing_ = false;
        returned.swap(queue_);
    }
    for (MidiHeader* header : returned) Enqueue([this, header] { Deliver(header); });
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::Close(MidiStreamHandle stream) {
    std::lock_guard guard(mutex_);
    log_.Record("midiStreamClose");
    if (const std::uint32_t fault = faults.Next("midiStreamClose")) return fault;
    if (stream != stream_ || stream_ == kNoMidiStream) return kMmInvalidHandle;
    if (!queue_.empty()) return kMidiStillPlaying;
    stream_ = kNoMidiStream;
    return kMmNoError;
}

std::uint32_t FakeMidiStreamOutput::GetErrorText(std::uint32_t code, char* text,
                                                 std::uint32_t size) {
    return WriteErrorText(errorTextResult, code, text, size);
}

}  // namespace doz::platform
