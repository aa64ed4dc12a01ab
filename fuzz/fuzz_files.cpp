#include "fuzz_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <stdlib.h>

namespace doz::fuzz {
namespace {

class FuzzDirectory {
public:
    FuzzDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "doz-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();  // nothing can be fuzzed without it
        path_ = pattern;
    }
    FuzzDirectory(const FuzzDirectory&) = delete;
    FuzzDirectory& operator=(const FuzzDirectory&) = delete;
    ~FuzzDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const FuzzDirectory& Directory() {
    static const FuzzDirectory directory;
    return directory;
}

}  // namespace

std::string WriteFuzzFile(const std::string& name, std::span<const std::byte> bytes) {
    const std::string path = Directory().Path() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::abort();
    return path;
}

}  // namespace doz::fuzz
