// MIDI timing in real time: a piece of music converted to an MDS element is
// played by the library's MIDI player through the native stream engine into
// an output pulled at the pace of a real device (a period of 256 frames at
// 44,100 Hz, timed by the clock). The player refills the stream from the
// engine's notices while it plays, as it does for a host. Every note-on and
// note-off the engine hands its synthesizer is compared with its due time in
// the original file; the lateness figures are printed (p50, p99, max) and the
// exit status is 1 when p99 is over 1 ms.
//
//   doz_midi_lateness [FILE.mid] [SECONDS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/midi_player.h"
#include "one_element_source.h"
#include "midi_convert/mds_writer.h"
#include "midi_convert/smf_reader.h"
#include "platform/midi_stream_output.h"
#include "platform/posix/audio/memory_recorder.h"
#include "platform/posix/audio/process_sound_output.h"
#include "platform/threading.h"

namespace {

using namespace doz;

constexpr const char* kDefaultPiece = "/usr/share/games/openttd/baseset/openmsx/coconut_run2.mid";
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kPeriod = 256;

bool IsNote(const std::uint8_t status) { return (status & 0xE0) == 0x80; }  // 8n or 9n

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : kDefaultPiece;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.empty()) {
        std::fprintf(stderr, "doz_midi_lateness: %s: cannot read it\n", path.c_str());
        return 2;
    }
    const midi::StandardMidiFile smf =
        midi::ReadStandardMidiFile(std::span(reinterpret_cast<const std::byte*>(file.data()), file.size()));
    const midi::MdsImage image = midi::BuildMds(smf.timeline, 4096);

    // The due frame of every note message of the file, in play order.
    std::vector<double> due;
    {
        long double elapsedUs = 0;
        std::uint64_t last = 0;
        std::uint32_t tempo = 500000;
        for (const midi::TimedEvent& event : smf.timeline.events) {
            elapsedUs += (long double)(event.tick - last) * tempo / smf.timeline.division;
            last = event.tick;
            if (event.kind == midi::EventKind::kTempo) tempo = event.value;
            if (event.kind != midi::EventKind::kShort || !IsNote(std::uint8_t(event.value))) continue;
            due.push_back(double(elapsedUs * kRate / 1e6L));
        }
    }

    auto recorder = std::make_shared<platform::posix::audio::MemoryRecorder>(kRate, false);
    if (!platform::posix::audio::ChooseProcessSoundOutput(recorder)) {
        std::fprintf(stderr, "doz_midi_lateness: the sound output is already in use\n");
        return 2;
    }
    bench::OneElementSource source(image.bytes);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t pulled = 0;
    {
        audio::CMidiPlayer player(source, 4,
                                  {platform::DefaultThreading(), platform::DefaultMidiStreamOutput()});
        player.Load("PIECE");
        player.Play(0);
        // The device: one period whenever the clock says it is due.
        const auto periodTime = std::chrono::duration<double>(double(kPeriod) / kRate);
        while (player.IsPlaying() && pulled < std::uint64_t(seconds * kRate)) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      periodTime * double(pulled / kPeriod + 1)));
            recorder->Pump(kPeriod);
            pulled += kPeriod;
        }
        player.Stop();
    }

    // Lateness of each note message against the first one's place.
    std::vector<double> lateness;
    std::vector<double> played;
    for (const auto& message : recorder->Midi()) {
        if (!message.message.empty() && IsNote(message.message[0])) played.push_back(double(message.frame));
    }
    const std::size_t count = std::min(played.size(), due.size());
    if (count < 2) {
        std::fprintf(stderr, "doz_midi_lateness: only %zu note messages were played\n", count);
        return 2;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double late = (played[i] - played[0]) - (due[i] - due[0]);
        lateness.push_back(std::abs(late) * 1000.0 / kRate);
    }
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return lateness[std::min(lateness.size() - 1, std::size_t(q * lateness.size()))]; };
    std::printf("MIDI lateness in real time (%zu note messages, %.1f s, periods of %u frames at %u Hz): "
                "p50 %.3f ms, p99 %.3f ms, max %.3f ms (goal: p99 <= 1 ms)\n",
                count, double(pulled) / kRate, kPeriod, kRate, at(0.5), at(0.99), lateness.back());
    return at(0.99) <= 1.0 ? 0 : 1;
}
