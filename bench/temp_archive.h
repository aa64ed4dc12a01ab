// An archive file in a fresh temporary directory, removed with it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "archive_writer/archive_image.h"

namespace doz::bench {

class TempArchive {
public:
    // Builds the archive's bytes and writes them to a file.
    explicit TempArchive(const archive::ArchiveLayout& layout);
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;
    ~TempArchive() = default;

    // The file's path as the platform takes it.
    const std::string& Path() const { return path_; }

private:
    // Removes the directory and everything in it.
    struct OwnedDirectory {
        std::string path;
        ~OwnedDirectory();
    };
    OwnedDirectory directory_;
    std::string path_;
};

}  // namespace doz::bench
