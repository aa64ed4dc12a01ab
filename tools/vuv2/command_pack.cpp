#include <filesystem>
#include <iostream>

#include "archive_writer/archive_packer.h"
#include "archive/directory_source.h"
#include "commands.h"
#include "element_type.h"
#include "output_file.h"
#include "output_stream.h"
#include "progress_line.h"
#include "source_access.h"
#include "startup_tree.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using doz::archive::PackInput;

std::vector<PackInput> ToInputs(const TreeScan& scan) {
    std::vector<PackInput> inputs;
    for (const FoundElement& element : scan.elements) {
        if (element.size > 0x7FFFFFFFu) {
            throw ToolError(ShowUtf8(element.file) + ": too large for an archive (2 GiB at most)");
        }
        inputs.push_back(PackInput{element.type, element.name, std::uint32_t(element.size)});
    }
    return inputs;
}

// Every file that packing reads: the startup file, each element's file as
// the scan found it and as the directory source resolves its name.
std::vector<NamedInput> FilesRead(const std::string& startupFile, const OpenedDirectorySource& opened,
                                  const TreeScan& scan) {
    std::vector<NamedInput> inputs{{startupFile, opened.file.identity}};
    for (const FoundElement& element : scan.elements) {
        if (auto identity = IdentityOf(element.file)) inputs.push_back({element.file, *identity});
        if (auto identity = ElementFileIdentity(*opened.source, element.type, element.name)) {
            inputs.push_back({element.file, *identity});
        }
    }
    return inputs;
}

}  // namespace

int RunPack(ToolContext& context, const PackOptionsFromCli& options) {
    if (options.copies < 1 || options.copies > doz::archive::kMaxCopies) {
        throw UsageError("--copies must be 1 to " + std::to_string(doz::archive::kMaxCopies));
    }
    const OpenedDirectorySource opened = OpenDirectorySource(context.platform, options.startupFile);
    doz::archive::DirectorySource& source = *opened.source;
    const TreeScan scan = ScanStartupTree(source.Layout());
    for (const std::string& note : scan.notes) std::cerr << "vuv2: " << note << "\n";
    if (!scan.problems.empty()) {
        for (const std::string& problem : scan.problems) std::cerr << "vuv2: " << problem << "\n";
        throw ToolError(std::to_string(scan.problems.size()) +
                        " file(s) cannot be packed; nothing written");
    }
    const std::vector<PackInput> inputs = ToInputs(scan);
    const doz::archive::PackLayout layout = doz::archive::LayOutArchive(
        inputs, doz::archive::PackOptions{options.copies, options.scramble, options.seed});

    const std::string leaf = OutputFileName(options.output);
    RefuseOutputOntoInput(options.output, FilesRead(options.startupFile, opened, scan));
    const Folder folder = Folder::ParentOf(options.output);
    OutputFile output(folder, leaf);
    {
        OutputFileBuffer buffer(output);
        std::ostream out(&buffer);
        ProgressLine progress("packing");
        try {
            doz::archive::WriteArchive(
                out, inputs, layout,
                [&](std::size_t index) {
                    const PackInput& input = inputs[index];
                    const HeldBlock block(source, source.GetElement(input.type, input.name.c_str()));
                    const auto bytes = block.Bytes();
                    return std::vector<std::byte>(bytes.begin(), bytes.end());
                },
                [&](std::size_t written, std::size_t total) { progress.Update(written, total); });
        } catch (const doz::archive::PackError&) {
            buffer.Check();  // a failed write says where and why
            throw;
        }
        buffer.Check();
    }
    output.Commit();

    std::cout << "packed " << inputs.size() << " elements (" << layout.entries.size()
              << " copies, " << (options.scramble ? "scrambled" : "plain") << ") into "
              << ShowUtf8(options.output) << ": " << layout.fileSize << " bytes, table at "
              << layout.tableOffset << "\n";
    return kExitSuccess;
}

}  // namespace vuv2
