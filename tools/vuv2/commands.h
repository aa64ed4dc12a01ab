// The commands of the vuv2 tool. Each returns the exit status; failures that
// stop a command are raised (ToolError, UsageError, the library's Error,
// PackError) and reported by main.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services.h"
#include "terminal_text.h"

namespace vuv2 {

struct ToolContext {
    doz::platform::Services platform;
    TerminalText text;
};

struct ListOptions {
    std::string archive;
    bool json = false;
};
int RunList(ToolContext& context, const ListOptions& options);

struct ElementOptions {
    std::string source;
    std::string type;
    std::string name;
    std::string output;  // extract only
};
int RunCat(ToolContext& context, const ElementOptions& options);
int RunExtract(ToolContext& context, const ElementOptions& options);

struct ExtractAllOptions {
    std::string archive;
    std::string directory;
    bool relative = false;  // relative folders in the startup file
};
int RunExtractAll(ToolContext& context, const ExtractAllOptions& options);

struct PackOptionsFromCli {
    std::string startupFile;
    std::string output;
    bool scramble = false;
    unsigned copies = 1;
    std::uint64_t seed = 1;
};
int RunPack(ToolContext& context, const PackOptionsFromCli& options);

struct VerifyOptions {
    std::string archive;
};
int RunVerify(ToolContext& context, const VerifyOptions& options);

struct BitmapOptions {
    std::string image;
    std::string output;
};
int RunBitmap(ToolContext& context, const BitmapOptions& options);

struct PaletteOptions {
    std::string source;
    std::vector<std::string> names;
    bool json = false;
};
int RunPalette(ToolContext& context, const PaletteOptions& options);

struct ShowOptions {
    std::string source;
    std::vector<std::string> names;
    std::string output;
    std::string display = "truecolour";
    std::vector<std::string> at;  // "X,Y", one per image in order; the rest at 0,0
};
int RunShow(ToolContext& context, const ShowOptions& options);

struct MdsOptions {
    std::string midiFile;
    std::string output;
    std::string bufferSize = "4096";  // checked by the command
};
int RunMds(ToolContext& context, const MdsOptions& options);

// The largest MIDI file that mds reads.
inline constexpr std::uint64_t kMaxMidiFileBytes = std::uint64_t{64} << 20;

struct MidiOptions {
    std::string source;
    std::string name;
    std::string output;
};
int RunMidi(ToolContext& context, const MidiOptions& options);

// render and play: a music (m) or sound (w) element through the library's
// players.
struct SoundOptions {
    std::string source;
    std::string type;
    std::string name;
    std::string output;     // render only
    std::string rate = "44100";
    std::string soundFont;  // empty: the library's default
    std::string loops = "1";
};
int RunRender(ToolContext& context, const SoundOptions& options);
int RunPlay(ToolContext& context, const SoundOptions& options);

// The name of the startup file that extract-all writes into its folder.
inline constexpr const char* kExtractedStartupFile = "startup.ini";

}  // namespace vuv2
