// vuv2 render and play, run as child processes: sounds land in the WAV file
// sample for sample (the repository's 8-bit sample and the real 16-bit
// sounds of Debian's alsa-utils, read in place), --loops repeats without a
// gap, music renders the same from run to run, play ends by itself or
// stops cleanly on Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"
#include "support/temp_dir.h"

extern char** environ;

namespace doz::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = DOZ_SAMPLES_DIR;
const fs::path kAlsaSounds = "/usr/share/sounds/alsa";

struct Wav {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::vector<std::byte> data;
};

std::uint32_t U32(const std::vector<std::byte>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::byte>& bytes, std::size_t at) {
    return std::uint16_t(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8);
}

// The format and data chunks of a RIFF WAVE file; the RIFF length must match
// the file's size.
Wav ReadWav(const std::vector<std::byte>& bytes) {
    Wav wav;
    EXPECT_GE(bytes.size(), 12u);
    if (bytes.size() < 12) return wav;
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(U32(bytes, 4) + 8, bytes.size());
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t length = U32(bytes, at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            wav.formatTag = U16(bytes, at + 8);
            wav.channels = U16(bytes, at + 10);
            wav.rate = U32(bytes, at + 12);
            wav.bits = U16(bytes, at + 22);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            const std::size_t size = std::min<std::size_t>(length, bytes.size() - at - 8);
            wav.data.assign(bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + 8 + size));
        }
        at += 8 + length + (length & 1);
    }
    return wav;
}

// What the 16-bit stereo output holds for PCM of 8 or 16 bits, mono or
// stereo, at its own rate.
std::vector<std::byte> AsStereo16(const Wav& source) {
    std::vector<std::int16_t> samples;
    const std::size_t frameBytes = std::size_t(source.channels) * (source.bits / 8);
    for (std::size_t at = 0; at + frameBytes <= source.data.size(); at += frameBytes) {
        for (int channel = 0; channel < 2; ++channel) {
            const std::size_t from = at + std::size_t(source.channels == 2 ? channel : 0) * (source.bits / 8);
            samples.push_back(source.bits == 8 ? std::int16_t((int(source.data[from]) - 128) * 256)
                                               : std::int16_t(U16(source.data, from)));
        }
    }
    std::vector<std::byte> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = std::byte(std::uint16_t(samples[i]) & 0xFF);
        bytes[2 * i + 1] = std::byte(std::uint16_t(samples[i]) >> 8);
    }
    return bytes;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Vuv2SoundTest : public ::testing::Test {
protected:
    TempDir dir;

    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    std::string PackSamples() const {
        const ToolRun run = RunVuv2({"pack", "-C", kSamples.string(), "startup.ini", "-o", Path("samples.arc")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Path("samples.arc");
    }

    // Renders and reads back; the summary line names the file.
    Wav Render(const std::vector<std::string>& arguments, const std::string& output) const {
        std::vector<std::string> command{"render"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.insert(command.end(), {"-o", Path(output)});
        const ToolRun run = RunVuv2(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with(Path(output) + ": ")) << run.out;
        EXPECT_TRUE(Contains(run.out, " Hz, 16-bit stereo\n")) << run.out;
        if (run.exitCode != 0) return {};
        return ReadWav(ReadFileBytes(Path(output)));
    }
};

TEST_F(Vuv2SoundTest, SoundsLandInTheFileSampleForSample) {
    ASSERT_TRUE(fs::is_directory(kAlsaSounds)) << "alsa-utils is missing (scripts/install-deps.sh installs it)";
    // The real sounds as the wave elements of a tree, read where they lie.
    dir.WriteText("alsa/startup.ini", "[Path]\r\nScenario=scenario\r\nWave=" + kAlsaSounds.string() + "\r\n");
    fs::create_directories(Path("alsa/scenario"));
    const std::string archive = PackSamples();
    struct Case {
        std::string source;
        std::string name;
        fs::path file;
    };
    std::vector<Case> cases{{archive, "CHIME", kSamples / "wave" / "CHIME.wav"}};  // 8-bit mono, 11,025 Hz
    for (const auto& entry : fs::directory_iterator(kAlsaSounds)) {
        if (entry.path().extension() != ".wav") continue;
        cases.push_back({Path("alsa/startup.ini"), entry.path().stem().string(), entry.path()});
    }
    ASSERT_GE(cases.size(), 2u);
    for (const Case& c : cases) {
        const Wav source = ReadWav(ReadFileBytes(c.file));
        const Wav rendered =
            Render({c.source, "w", c.name, "--rate", std::to_string(source.rate)}, c.name + ".out.wav");
        EXPECT_EQ(rendered.formatTag, 1) << c.name;
        EXPECT_EQ(rendered.channels, 2) << c.name;
        EXPECT_EQ(rendered.bits, 16) << c.name;
        EXPECT_EQ(rendered.rate, source.rate) << c.name;
        EXPECT_EQ(rendered.data.size(), AsStereo16(source).size()) << c.name;
        EXPECT_TRUE(rendered.data == AsStereo16(source)) << c.name;
    }
}

TEST_F(Vuv2SoundTest, LoopsFollowEachOtherWithoutAGap) {
    const std::string archive = PackSamples();
    const Wav source = ReadWav(ReadFileBytes(kSamples / "wave" / "CHIME.wav"));
    const Wav sound = Render({archive, "w", "CHIME", "--rate", "11025", "--loops", "3"}, "chime3.wav");
    std::vector<std::byte> three;
    for (int i = 0; i < 3; ++i) {
        const auto once = AsStereo16(source);
        three.insert(three.end(), once.begin(), once.end());
    }
    EXPECT_TRUE(sound.data == three);

    // Music: the first pass of two is the piece played once, up to where a
    // single render stops pulling (at most one pull of 1,024 frames past
    // its end).
    const Wav once = Render({archive, "m", "THEME"}, "theme.wav");
    const Wav twice = Render({archive, "m", "THEME", "--loops", "2"}, "theme2.wav");
    ASSERT_GT(once.data.size(), 1024u * 4);
    const std::size_t pass = once.data.size() - 1024 * 4;
    ASSERT_GT(twice.data.size(), 2 * pass);
    EXPECT_TRUE(std::equal(once.data.begin(), once.data.begin() + std::ptrdiff_t(pass), twice.data.begin()));
    EXPECT_LE(twice.data.size(), 2 * once.data.size());
}

TEST_F(Vuv2SoundTest, MusicRendersTheSameEveryTimeAtTheRateAsked) {
    const std::string archive = PackSamples();
    const Wav first = Render({archive, "m", "THEME"}, "a.wav");
    const Wav second = Render({archive, "m", "THEME"}, "b.wav");
    EXPECT_EQ(first.rate, 44100u);
    EXPECT_TRUE(first.data == second.data);
    // Not silence: FluidSynth played the notes.
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < first.data.size(); i += 2) {
        loudest = std::max(loudest, std::abs(int(std::int16_t(U16(first.data, i)))));
    }
    EXPECT_GT(loudest, 1000);

    const Wav half = Render({archive, "m", "THEME", "--rate", "22050"}, "half.wav");
    EXPECT_EQ(half.rate, 22050u);
    EXPECT_NEAR(double(half.data.size()) * 2, double(first.data.size()), 1024.0 * 4 * 2);
}

TEST_F(Vuv2SoundTest, PlayEndsByItselfOrStopsCleanlyOnCtrlC) {
    const std::string archive = PackSamples();
    ToolRunOptions dummy;
    dummy.environment = {"SDL_AUDIODRIVER=dummy"};
    const ToolRun sound = RunVuv2({"play", archive, "w", "CHIME"}, dummy);
    EXPECT_EQ(sound.exitCode, 0) << sound.err;
    // Standard error is no terminal here: only the final line.
    EXPECT_TRUE(sound.err.starts_with("vuv2: played type w name \"CHIME\" (0:")) << sound.err;
    EXPECT_EQ(std::count(sound.err.begin(), sound.err.end(), '\n'), 1) << sound.err;

    // Ctrl-C a second into the music (8 s long).
    for (const char* type : {"m", "w"}) {
        const std::string errors = Path(std::string("play-") + type + ".err");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const char* chosen = std::getenv("VUV2_TOOL_UNDER_TEST");
        const std::string tool = chosen != nullptr && *chosen != '\0' ? chosen : VUV2_TOOL_PATH;
        const std::string name = std::string(type) == "m" ? "THEME" : "CHIME";
        // CHIME played 1000 times lasts long enough to be stopped too.
        std::vector<std::string> arguments{tool, "play", archive, type, name, "--loops", "1000"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
        if (const char* threads = std::getenv("OMP_NUM_THREADS"); threads != nullptr) {
            environment.push_back(std::string("OMP_NUM_THREADS=") + threads);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(child, SIGINT);
        int status = 0;
        // It must end promptly: killed after 20 s otherwise.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                ADD_FAILURE() << type << ": play did not stop on SIGINT";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << type << " status " << status;
        const auto text = ReadFileBytes(errors);
        const std::string err(reinterpret_cast<const char*>(text.data()), text.size());
        EXPECT_TRUE(err.starts_with("vuv2: stopped type " + std::string(type) + " name \"" + name + "\" (0:"))
            << type << ": " << err;
    }
}

}  // namespace
}  // namespace doz::test
