// vuv2: list, read, check and build the packed archives and startup-file
// trees of the doz2orar library.
#include <clocale>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "archive_writer/archive_packer.h"
#include "commands.h"
#include "frame/error.h"
#include "platform/services.h"
#include "seed_argument.h"
#include "source_access.h"
#include "standard_output.h"
#include "temporary_files.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace {

using namespace vuv2;

void AddDirectoryOption(CLI::App& command, std::string& directory) {
    command.add_option("-C,--directory", directory,
                       "Change to this directory first; relative paths, also the relative "
                       "directories of a startup file, are then taken from it");
}

// `text` is ready for the terminal (escaped where needed).
int Report(const std::string& text) {
    // The library's archive messages already begin with "vuv2: ".
    constexpr std::string_view kPrefix = "vuv2: ";
    std::cerr << (text.starts_with(kPrefix) ? "" : kPrefix) << text << "\n";
    return kExitFailure;
}

int RunCommand(ToolContext& context, const std::string& outerDirectory,
               const std::string& directory, const std::function<int()>& command) {
    try {
        ChangeDirectory(outerDirectory);
        ChangeDirectory(directory);
        return command();
    } catch (const UsageError& error) {
        std::cerr << "vuv2: " << ShowUtf8(error.what()) << "\n";
        return kExitUsage;
    } catch (const doz::frame::Error& error) {
        return Report(context.text.Show(error.Text()));
    } catch (const ToolError& error) {
        return Report(ShowUtf8(error.what()));
    } catch (const doz::archive::PackError& error) {
        // Plain ASCII apart from element names, which are CP932.
        return Report(context.text.Show(error.what()));
    } catch (const std::exception& error) {
        return Report(ShowUtf8(error.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    GuardStandardDescriptors();
    RemoveTemporaryFilesOnSignal();
    std::setlocale(LC_ALL, "");
    ToolContext context{doz::platform::DefaultServices(), TerminalText::FromLocale()};

    CLI::App app{"vuv2: inspect, extract, pack and verify the packed archives (\"vuv2\" files) "
                 "and startup-file trees of scenario-driven games"};
    app.require_subcommand(1);
    std::string outerDirectory;  // -C before the command
    app.add_option("-C,--directory", outerDirectory,
                   "Change to this directory first (also allowed after the command)");
    std::string directory;

    ListOptions list;
    CLI::App* listCommand = app.add_subcommand("list", "List the elements of a packed archive");
    listCommand->add_option("ARCHIVE", list.archive, "The packed archive")->required();
    listCommand->add_flag("--json", list.json, "Print JSON for scripts");
    AddDirectoryOption(*listCommand, directory);

    ElementOptions cat;
    CLI::App* catCommand = app.add_subcommand(
        "cat", "Write the bytes of one element to standard output");
    catCommand->add_option("SOURCE", cat.source, "A packed archive or a startup file")->required();
    catCommand->add_option("TYPE", cat.type,
                           "Element type: one character (s scenario, b bitmap, w wave, m MIDI "
                           "stream, x SysEx, or any other) or a number 0-255")
        ->required();
    catCommand->add_option("NAME", cat.name, "Element name")->required();
    AddDirectoryOption(*catCommand, directory);

    ElementOptions extract;
    CLI::App* extractCommand = app.add_subcommand(
        "extract", "Write one element to a file, as the library's Vuv2Extract does");
    extractCommand->add_option("SOURCE", extract.source, "A packed archive or a startup file")
        ->required();
    extractCommand->add_option("TYPE", extract.type,
                               "Element type: one character or a number 0-255")
        ->required();
    extractCommand->add_option("NAME", extract.name, "Element name")->required();
    extractCommand->add_option("-o,--output", extract.output, "The file to write")->required();
    AddDirectoryOption(*extractCommand, directory);

    ExtractAllOptions extractAll;
    CLI::App* extractAllCommand = app.add_subcommand(
        "extract-all",
        "Write every element of a packed archive into DIR, one file each, with a startup file "
        "DIR/startup.ini that opens DIR as a directory source");
    extractAllCommand->add_option("ARCHIVE", extractAll.archive, "The packed archive")->required();
    extractAllCommand->add_option("DIR", extractAll.directory, "The folder to fill")->required();
    extractAllCommand->add_flag(
        "--relative", extractAll.relative,
        "Write the folders into the startup file relative to DIR (open it with -C DIR) instead "
        "of as absolute paths");
    AddDirectoryOption(*extractAllCommand, directory);

    PackOptionsFromCli pack;
    CLI::App* packCommand = app.add_subcommand(
        "pack", "Pack every element of the directory source that a startup file describes");
    packCommand->add_option("STARTUP_FILE", pack.startupFile, "The startup file")->required();
    packCommand->add_option("-o,--output", pack.output, "The archive to write")->required();
    packCommand->add_flag("--scramble", pack.scramble, "Store the elements scrambled");
    packCommand->add_option("--copies", pack.copies,
                            "Copies of every element, spread through the file (1-" +
                                std::to_string(doz::archive::kMaxCopies) + ")")
        ->capture_default_str();
    std::string seed = "1";
    packCommand->add_option("--seed", seed,
                            "Seed from which the scrambling seeds are derived (0 to "
                            "18446744073709551615)")
        ->capture_default_str();
    AddDirectoryOption(*packCommand, directory);

    VerifyOptions verify;
    CLI::App* verifyCommand = app.add_subcommand(
        "verify", "Check that every copy of every element lies in the file and reads back");
    verifyCommand->add_option("ARCHIVE", verify.archive, "The packed archive")->required();
    AddDirectoryOption(*verifyCommand, directory);

    BitmapOptions bitmap;
    CLI::App* bitmapCommand = app.add_subcommand(
        "bitmap", "Make a bitmap element (8-bit BMP and colour-use table) of a PNG or BMP file; "
                  "more than 236 colours are quantized to 236");
    bitmapCommand->add_option("IMAGE", bitmap.image, "The PNG or BMP file")->required();
    bitmapCommand->add_option("-o,--output", bitmap.output, "The element file to write")
        ->required();
    AddDirectoryOption(*bitmapCommand, directory);

    PaletteOptions palette;
    CLI::App* paletteCommand = app.add_subcommand(
        "palette", "Print the shared palette that opening the named bitmap elements in order "
                   "gives: slot, colour, weight");
    paletteCommand->add_option("SOURCE", palette.source, "A packed archive or a startup file")
        ->required();
    paletteCommand->add_option("NAME", palette.names, "Bitmap element names")->required();
    paletteCommand->add_flag("--json", palette.json, "Print JSON for scripts");
    AddDirectoryOption(*paletteCommand, directory);

    ShowOptions show;
    CLI::App* showCommand = app.add_subcommand(
        "show", "Paint the named bitmap elements as the library does and save the window as PNG");
    showCommand->add_option("SOURCE", show.source, "A packed archive or a startup file")->required();
    showCommand->add_option("NAME", show.names, "Bitmap element names, painted in this order")->required();
    showCommand->add_option("-o,--output", show.output, "The PNG file to write")->required();
    showCommand->add_option("--display", show.display, "truecolour (default) or 8bit");
    showCommand->add_option("--at", show.at, "X,Y of each image in order (default 0,0)");
    AddDirectoryOption(*showCommand, directory);

    MdsOptions mds;
    CLI::App* mdsCommand = app.add_subcommand(
        "mds", "Make an MDS music element (ready-made MIDI stream buffers) of a Standard MIDI "
               "File of format 0 or 1");
    mdsCommand->add_option("MIDI_FILE", mds.midiFile, "The Standard MIDI File")->required();
    mdsCommand->add_option("-o,--output", mds.output, "The MDS file to write")->required();
    mdsCommand->add_option("--buffer-size", mds.bufferSize,
                           "Most bytes of one stream buffer, a multiple of 4 from 12 to 65532")
        ->capture_default_str();
    AddDirectoryOption(*mdsCommand, directory);

    MidiOptions midi;
    CLI::App* midiCommand = app.add_subcommand(
        "midi", "Write a music element (type m) as a Standard MIDI File of format 0");
    midiCommand->add_option("SOURCE", midi.source, "A packed archive or a startup file")->required();
    midiCommand->add_option("NAME", midi.name, "Element name")->required();
    midiCommand->add_option("-o,--output", midi.output, "The MIDI file to write")->required();
    AddDirectoryOption(*midiCommand, directory);

    const auto addSoundOptions = [&](CLI::App& command, SoundOptions& sound) {
        command.add_option("SOURCE", sound.source, "A packed archive or a startup file")->required();
        command.add_option("TYPE", sound.type, "m (a music element, MDS) or w (a sound element, RIFF WAVE)")
            ->required();
        command.add_option("NAME", sound.name, "Element name")->required();
        command.add_option("--rate", sound.rate, "Sample rate of the output in Hz (8000-192000)")
            ->capture_default_str();
        command.add_option("--soundfont", sound.soundFont,
                           "The SoundFont that music is synthesized with (default: Debian's General "
                           "MIDI SoundFont, /usr/share/sounds/sf2/FluidR3_GM.sf2)");
        command.add_option("--loops", sound.loops,
                           "Play the element this many times, each pass right after the last (1-1000)")
            ->capture_default_str();
        AddDirectoryOption(command, directory);
    };
    SoundOptions render;
    CLI::App* renderCommand = app.add_subcommand(
        "render", "Play a music or sound element through the library's own players into a 16-bit "
                  "stereo WAV file, faster than real time");
    addSoundOptions(*renderCommand, render);
    renderCommand->add_option("-o,--output", render.output, "The WAV file to write")->required();

    SoundOptions play;
    CLI::App* playCommand = app.add_subcommand(
        "play", "Play a music or sound element through the library's own players on the sound "
                "device; Ctrl-C stops it");
    addSoundOptions(*playCommand, play);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitSuccess : kExitUsage;
    }

    if (const auto parsed = ParseUnsigned64(seed)) {
        pack.seed = *parsed;
    } else {
        std::cerr << "vuv2: --seed must be a whole number from 0 to 18446744073709551615, not \""
                  << ShowUtf8(seed) << "\"\n";
        return kExitUsage;
    }

    const int status = RunCommand(context, outerDirectory, directory, [&] {
        if (listCommand->parsed()) return RunList(context, list);
        if (catCommand->parsed()) return RunCat(context, cat);
        if (extractCommand->parsed()) return RunExtract(context, extract);
        if (extractAllCommand->parsed()) return RunExtractAll(context, extractAll);
        if (packCommand->parsed()) return RunPack(context, pack);
        if (verifyCommand->parsed()) return RunVerify(context, verify);
        if (bitmapCommand->parsed()) return RunBitmap(context, bitmap);
        if (paletteCommand->parsed()) return RunPalette(context, palette);
        if (showCommand->parsed()) return RunShow(context, show);
        if (mdsCommand->parsed()) return RunMds(context, mds);
        if (midiCommand->parsed()) return RunMidi(context, midi);
        if (renderCommand->parsed()) return RunRender(context, render);
        if (playCommand->parsed()) return RunPlay(context, play);
        return kExitUsage;
    });
    if (const auto failure = FinishStandardOutput()) {
        Report(StandardOutputFailure(*failure));
        return status == kExitSuccess ? kExitFailure : status;
    }
    return status;
}
