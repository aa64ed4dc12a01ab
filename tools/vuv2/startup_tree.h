// The elements of a directory source: for each kind, the files below its
// directory whose names end in "." and its extension (compared without
// regard to ASCII case). A file in a subfolder is the element named by its
// folders and file name joined with "\".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/startup_file.h"

namespace vuv2 {

struct FoundElement {
    std::uint8_t type = 0;
    std::string name;        // CP932, as the directory source is asked for it
    std::uint64_t size = 0;
    std::string file;        // where it was found (UTF-8)
};

struct TreeScan {
    std::vector<FoundElement> elements;  // kind by kind (s, b, w, m, x), names in byte order
    std::vector<std::string> problems;   // files that cannot be elements of an archive
    std::vector<std::string> notes;      // kinds that were skipped, and why
};

// `layout` as read from a startup file. A kind with an empty directory is
// skipped (the directory source would look in the root of the drive), and
// so is one whose directory does not exist. Relative directories are taken
// from the current directory, as the directory source takes them.
TreeScan ScanStartupTree(const doz::archive::StartupFile& layout);

}  // namespace vuv2
