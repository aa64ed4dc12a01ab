#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "archive_writer/archive_packer.h"
#include "archive/directory_source.h"
#include "commands.h"
#include "element_type.h"
#include "progress_line.h"
#include "source_access.h"
#include "startup_tree.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

namespace fs = std::filesystem;
using doz::archive::PackInput;

// The archive is written beside its final name and renamed at the end, so
// that a failed pack leaves no half-written archive under that name.
class PartialFile {
public:
    explicit PartialFile(fs::path target)
        : target_(std::move(target)), partial_(target_.string() + ".part") {}
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() {
        if (!committed_) {
            std::error_code ignored;
            fs::remove(partial_, ignored);
        }
    }
    const fs::path& Path() const { return partial_; }
    void Commit() {
        std::error_code error;
        fs::rename(partial_, target_, error);
        if (error) throw ToolError(target_.string() + ": " + error.message());
        committed_ = true;
    }

private:
    fs::path target_;
    fs::path partial_;
    bool committed_ = false;
};

std::vector<PackInput> ToInputs(const TreeScan& scan) {
    std::vector<PackInput> inputs;
    for (const FoundElement& element : scan.elements) {
        if (element.size > 0x7FFFFFFFu) {
            throw ToolError(element.file + ": too large for an archive (2 GiB at most)");
        }
        inputs.push_back(PackInput{element.type, element.name, std::uint32_t(element.size)});
    }
    return inputs;
}

}  // namespace

int RunPack(ToolContext& context, const PackOptionsFromCli& options) {
    if (options.copies < 1 || options.copies > doz::archive::kMaxCopies) {
        throw UsageError("--copies must be 1 to " + std::to_string(doz::archive::kMaxCopies));
    }
    std::error_code missing;
    if (!fs::is_regular_file(options.startupFile, missing)) {
        throw ToolError(options.startupFile + ": no such startup file");
    }
    doz::archive::DirectorySource source(context.platform.files, context.platform.system,
                                         AbsolutePath(options.startupFile));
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

    PartialFile output{fs::path(options.output)};
    {
        std::ofstream out(output.Path(), std::ios::binary | std::ios::trunc);
        if (!out) {
            throw ToolError(output.Path().string() + ": cannot create this file: " +
                            std::strerror(errno));
        }
        ProgressLine progress("packing");
        doz::archive::WriteArchive(
            out, inputs, layout,
            [&](std::size_t index) {
                const PackInput& input = inputs[index];
                const HeldBlock block(source, source.GetElement(input.type, input.name.c_str()));
                const auto bytes = block.Bytes();
                return std::vector<std::byte>(bytes.begin(), bytes.end());
            },
            [&](std::size_t written, std::size_t total) { progress.Update(written, total); });
        out.close();
        if (!out) throw ToolError(output.Path().string() + ": cannot write this file");
    }
    output.Commit();

    std::cout << "packed " << inputs.size() << " elements (" << layout.entries.size()
              << " copies, " << (options.scramble ? "scrambled" : "plain") << ") into "
              << options.output << ": " << layout.fileSize << " bytes, table at "
              << layout.tableOffset << "\n";
    return kExitSuccess;
}

}  // namespace vuv2
