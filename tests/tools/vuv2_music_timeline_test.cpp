// Real music through the library's own MIDI player: the MIDI files of
// Debian's openttd-openmsx (read in place) converted with `vuv2 mds`, played
// by the MIDI player (as MidiOpen, MidiLoad and MidiPlay make and drive it)
// through the native stream engine and FluidSynth into the in-memory
// recorder. Every note-on and note-off the recorder noted must fall within
// 1 ms of its time in mido's reading of the original file.
//
// Each piece plays in a child process of its own: the process's sound
// output is chosen once, and a recorder keeps every sample it mixed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "archive/element_source.h"
#include "audio/midi_player.h"
#include "platform/midi_stream_output.h"
#include "platform/posix/audio/memory_recorder.h"
#include "platform/posix/audio/process_sound_output.h"
#include "platform/posix/midi/midi_stream_engine.h"
#include "platform/threading.h"
#include "run_tool.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;
namespace audio = platform::posix::audio;

const fs::path kMusic = "/usr/share/games/openttd/baseset/openmsx";
constexpr std::uint32_t kRate = 44100;
constexpr double kTolerance = 0.001;  // seconds

// A source with one music element.
class OneElementSource final : public archive::ElementSource {
public:
    explicit OneElementSource(std::vector<std::byte> element) : element_(std::move(element)) {}
    const std::byte* GetElement(std::uint8_t, const char*) override { return element_.data(); }
    void FreeElement(const void*) override {}
    std::uint32_t GetSize(const void* block) override {
        return block == element_.data() ? std::uint32_t(element_.size()) : 0;
    }

private:
    std::vector<std::byte> element_;
};

// A note as both timelines give it: on or off, channel, note, velocity (0
// for offs, whose velocity the two spellings of a note-off do not share).
using NoteKey = std::tuple<bool, int, int, int>;
using NoteTimes = std::map<NoteKey, std::vector<double>>;

void Add(NoteTimes& times, double seconds, bool on, int channel, int note, int velocity) {
    times[{on, channel, note, on ? velocity : 0}].push_back(seconds);
}

// In the child: plays `mds` through the MIDI player into the recorder,
// pulling it by hand and letting the completion routine refill the stream
// after every pull, and writes the recorder's note messages to `notes`
// (frame, status, data bytes, one a line). Never returns.
[[noreturn]] void PlayInChild(std::vector<std::byte> mds, const std::string& notes) {
    int status = 1;
    try {
        auto recorder = std::make_shared<audio::MemoryRecorder>(kRate, false);
        if (!audio::ChooseProcessSoundOutput(recorder)) ::_exit(2);
        auto* engine = dynamic_cast<platform::posix::midi::MidiStreamEngine*>(&platform::DefaultMidiStreamOutput());
        if (engine == nullptr) ::_exit(3);
        OneElementSource source(std::move(mds));
        doz::audio::CMidiPlayer player(source, 512,
                                       doz::audio::MidiServices{platform::DefaultThreading(), *engine});
        player.Load("PIECE");
        player.Play(0);
        if (player.IsEnabled() == 0) ::_exit(4);
        while (player.IsPlaying() != 0) {
            recorder->Pump(audio::kRenderChunkFrames);
            engine->DrainNotices();
        }
        std::ofstream out(notes);
        for (const audio::RecordedMidi& noted : recorder->Midi()) {
            if (noted.message.size() != 3 || (noted.message[0] & 0xE0) != 0x80) continue;
            out << noted.frame << ' ' << int(noted.message[0]) << ' ' << int(noted.message[1]) << ' '
                << int(noted.message[2]) << '\n';
        }
        out.close();
        status = out ? 0 : 5;
    } catch (...) {
        status = 6;
    }
    ::_exit(status);
}

NoteTimes Played(std::vector<std::byte> mds, const std::string& notes) {
    const pid_t child = ::fork();
    if (child == 0) PlayInChild(std::move(mds), notes);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the player's child: status " << status;
    NoteTimes times;
    std::ifstream in(notes);
    std::uint64_t frame = 0;
    int statusByte = 0, note = 0, velocity = 0;
    while (in >> frame >> statusByte >> note >> velocity) {
        const bool on = (statusByte & 0xF0) == 0x90 && velocity > 0;
        Add(times, double(frame) / kRate, on, statusByte & 0x0F, note, velocity);
    }
    return times;
}

NoteTimes FromMido(const fs::path& file) {
    NoteTimes times;
    const std::string command = "/usr/bin/python3 " DOZ_MIDO_SCRIPT " '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return times;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        double seconds = 0;
        std::string kind;
        int channel = 0, note = 0, velocity = 0;
        if (fields >> seconds >> kind >> channel >> note >> velocity) {
            Add(times, seconds, kind == "on", channel, note, velocity);
        }
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return times;
}

TEST(Vuv2MusicTimeline, EveryNoteOfRealMusicPlaysWithin1MsOfMidosTime) {
    ASSERT_TRUE(fs::is_directory(kMusic)) << "install openttd-openmsx (scripts/install-deps.sh)";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kMusic)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 3u);
#ifdef DOZ_SANITIZED_BUILD
    // Under the sanitizers FluidSynth is many times slower: three pieces.
    files.resize(3);
#endif
    TempDir dir;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string mds = dir.Native(file.stem().string() + ".mds");
        const ToolRun converted = RunVuv2({"mds", file.string(), "-o", mds});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        const NoteTimes expected = FromMido(file);
        const NoteTimes played = Played(ReadFileBytes(mds), dir.Native(file.stem().string() + ".notes"));
        ASSERT_FALSE(expected.empty());
        std::size_t notes = 0;
        double worst = 0;
        for (const auto& [key, times] : expected) {
            const auto found = played.find(key);
            ASSERT_NE(found, played.end()) << "channel " << std::get<1>(key) << " note " << std::get<2>(key);
            ASSERT_EQ(found->second.size(), times.size())
                << "channel " << std::get<1>(key) << " note " << std::get<2>(key) << (std::get<0>(key) ? " on" : " off");
            std::vector<double> want = times;
            std::vector<double> got = found->second;
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            for (std::size_t i = 0; i < want.size(); ++i) {
                worst = std::max(worst, std::abs(got[i] - want[i]));
                ASSERT_NEAR(got[i], want[i], kTolerance)
                    << "channel " << std::get<1>(key) << " note " << std::get<2>(key) << " #" << i;
            }
            notes += times.size();
        }
        EXPECT_EQ(played.size(), expected.size());
        RecordProperty(file.stem().string(), std::to_string(notes) + " notes, worst " +
                                                 std::to_string(worst * 1000) + " ms");
    }
}

}  // namespace
}  // namespace doz::test
