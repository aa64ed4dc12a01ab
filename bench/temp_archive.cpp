#include "temp_archive.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace doz::bench {

TempArchive::TempArchive(const archive::ArchiveLayout& layout) {
    std::string pattern = (std::filesystem::temp_directory_path() / "doz-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    directory_.path = pattern;
    path_ = directory_.path + "/bench.arc";

    const std::vector<std::byte> image = archive::BuildArchiveImage(layout);
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path_);
}

TempArchive::OwnedDirectory::~OwnedDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace doz::bench
