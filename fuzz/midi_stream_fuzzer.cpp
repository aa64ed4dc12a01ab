// Arbitrary bytes as MIDI stream buffers played by the native engine: the
// first two bytes are the time division, then each buffer is a length byte
// (in words, plus one stray byte count) and its bytes. Every buffer must
// come back, nothing may be read past its recorded bytes (each has a heap
// block of exactly that size), and no pull may hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/mm_result.h"
#include "platform/posix/midi/midi_stream_engine.h"
#include "platform/posix/midi/stream_event_reader.h"

namespace {

using namespace doz::platform;
using namespace doz::platform::posix;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

class SilentSynth final : public midi::MidiSynth {
public:
    void ShortMessage(std::span<const std::uint8_t> message) override { Check(!message.empty() && message.size() <= 3); }
    void LongMessage(std::span<const std::uint8_t> message) override { Check(!message.empty()); }
    void Render(std::span<float>) override {}
    void Reset() override {}
};

class PulledOutput final : public audio::SoundOutput {
public:
    bool HasDevice() const override { return true; }
    std::uint32_t SampleRate() const override { return 44100; }
    std::string SoundFontPath() const override { return {}; }
    bool Attach(std::shared_ptr<audio::PcmSource> source) override {
        source_ = std::move(source);
        return true;
    }
    void Detach(const audio::PcmSource&) override { source_.reset(); }
    void Pull(std::size_t frames) {
        std::vector<float> mix(frames * 2);
        if (source_) source_->MixInto(mix, 44100);
    }

private:
    std::shared_ptr<audio::PcmSource> source_;
};

void ReadEveryEvent(std::span<const std::byte> buffer) {
    std::uint32_t offset = 0;
    while (const auto event = midi::ReadStreamEvent(buffer, offset)) {
        Check(event->next > offset && event->next <= buffer.size());
        Check(event->bytes.empty() || (event->bytes.data() >= buffer.data() &&
                                       event->bytes.data() + event->bytes.size() <= buffer.data() + buffer.size()));
        offset = event->next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PulledOutput output;
    static midi::MidiStreamEngine engine(output, [](std::uint32_t, const std::string&) {
        return std::unique_ptr<midi::MidiSynth>(new SilentSynth);
    });
    if (size < 2) return 0;
    const std::uint32_t division = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::vector<std::unique_ptr<MidiHeader>> headers;
    std::size_t offset = 2;
    while (offset < size && headers.size() < 8) {
        const std::size_t length = std::min<std::size_t>((data[offset] >> 2) * 12 + (data[offset] & 3),
                                                         size - offset - 1);
        ++offset;
        auto block = std::make_unique<std::byte[]>(length == 0 ? 1 : length);
        for (std::size_t i = 0; i < length; ++i) block[i] = std::byte(data[offset + i]);
        ReadEveryEvent(std::span<const std::byte>(block.get(), length));
        auto header = std::make_unique<MidiHeader>();
        header->data = block.get();
        header->bufferLength = std::uint32_t(length);
        header->bytesRecorded = std::uint32_t(length);
        headers.push_back(std::move(header));
        blocks.push_back(std::move(block));
        offset += length;
    }

    MidiStreamHandle stream{};
    std::uint32_t device = kMidiMapper;
    Check(engine.Open(stream, device, nullptr, 0) == kMmNoError);
    engine.SetProperty(stream, kMidiPropertySet | kMidiPropertyTimeDivision, division);
    for (const auto& header : headers) {
        Check(engine.PrepareHeader(stream, header.get(), 64) == kMmNoError);
        Check(engine.Out(stream, header.get(), 64) == kMmNoError);
    }
    engine.Restart(stream);
    // Deltas may put events hours away: a bounded number of pulls, then
    // a stop hands back whatever is left.
    for (int i = 0; i < 16; ++i) output.Pull(1024 + i * 97);
    engine.Pause(stream);
    engine.Stop(stream);
    for (const auto& header : headers) {
        Check((header->flags & (kMidiHeaderDone | kMidiHeaderInQueue)) == kMidiHeaderDone);
        Check(engine.UnprepareHeader(stream, header.get(), 64) == kMmNoError);
    }
    Check(engine.Close(stream) == kMmNoError);
    return 0;
}
