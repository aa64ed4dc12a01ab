// Writing files so that nothing is lost: every output goes to a new
// temporary file in its destination folder (created with O_EXCL and
// O_NOFOLLOW, so that no planted file or link is written through) and is
// renamed onto its final name only when complete. A failed or interrupted
// run leaves the final name as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "temporary_files.h"
#include "unique_fd.h"

namespace vuv2 {

// An open folder, for creating files and subfolders in it without
// following links below it.
class Folder {
public:
    // The folder at `path`, created (with its parents) when missing; links in
    // `path` itself are followed, as the user named it.
    static Folder OpenOrCreate(const std::string& path);
    // The parent folder of the file `path` ("." for a bare name).
    static Folder ParentOf(const std::string& path);

    // The subfolder `name`, created when missing. ToolError naming the path
    // when it is a symbolic link (never followed) or not a folder.
    Folder Sub(const std::string& name) const;

    int Descriptor() const { return fd_.Get(); }
    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view name) const;

private:
    Folder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    UniqueFd fd_;
    std::string path_;
};

// The file name part of an output path given by the user; ToolError when
// the path names a directory.
std::string OutputFileName(const std::string& path);

class OutputFile {
public:
    // A new temporary file beside `name` in `folder`.
    OutputFile(const Folder& folder, std::string name);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~OutputFile();

    // ToolError naming the final path and the system's reason when the
    // bytes cannot be written.
    void Write(std::span<const std::byte> bytes);
    void Write(std::string_view text);
    // Writes `bytes` at `offset` of the file written so far (a header whose
    // sizes are known only at the end).
    void WriteAt(std::uint64_t offset, std::span<const std::byte> bytes);
    // Closes the temporary file and renames it onto the final name.
    void Commit();

    // The final path, for messages.
    const std::string& FinalPath() const { return finalPath_; }
private:
    void Fail(const char* what, int error) const;

    UniqueFd folderFd_;
    std::string name_;
    std::string temporaryName_;
    std::string finalPath_;
    std::unique_ptr<RegisteredTemporary> registration_;
    UniqueFd fd_;
    bool committed_ = false;
};

// Writes `bytes` as the file `path` through an OutputFile.
void WriteOutputFile(const std::string& path, std::span<const std::byte> bytes);

}  // namespace vuv2
