#include "source_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "archive/archive_format.h"
#include "archive/source_factory.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

std::array<std::byte, doz::archive::kHeaderSize> ReadHeaderBytes(const std::string& path,
                                                                 std::size_t& got) {
    std::array<std::byte, doz::archive::kHeaderSize> header{};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(path + ": cannot open: " + std::strerror(errno));
    in.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
    got = std::size_t(in.gcount());
    return header;
}

}  // namespace

void ChangeDirectory(const std::string& directory) {
    if (directory.empty()) return;
    if (::chdir(directory.c_str()) != 0) {
        throw ToolError(directory + ": cannot change to this directory: " + std::strerror(errno));
    }
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) throw ToolError(path + ": " + error.message());
    return absolute.string();
}

std::unique_ptr<doz::archive::ElementSource> OpenSource(doz::platform::Services platform,
                                                        const std::string& path) {
    return doz::archive::OpenElementSource(platform, AbsolutePath(path));
}

std::unique_ptr<doz::archive::PackedArchive> OpenArchive(doz::platform::Services platform,
                                                         const std::string& path) {
    std::size_t got = 0;
    const auto header = ReadHeaderBytes(path, got);
    if (got < 4 || doz::archive::LoadLe32(header.data()) != doz::archive::kArchiveMagic) {
        throw ToolError(path + ": not a packed archive (it does not start with \"vuv2\")");
    }
    std::unique_ptr<doz::archive::ElementSource> source = OpenSource(platform, path);
    auto* archive = dynamic_cast<doz::archive::PackedArchive*>(source.get());
    if (archive == nullptr) throw ToolError(path + ": not a packed archive");
    source.release();
    return std::unique_ptr<doz::archive::PackedArchive>(archive);
}

std::uint32_t ReadTableOffset(const std::string& path) {
    std::size_t got = 0;
    const auto header = ReadHeaderBytes(path, got);
    if (got < header.size()) throw ToolError(path + ": the header is cut short");
    return doz::archive::ParseHeader(header.data()).tableOffset;
}

std::uint64_t ReadFileSize(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw ToolError(path + ": cannot read its size: " + std::strerror(errno));
    }
    return std::uint64_t(status.st_size);
}

}  // namespace vuv2
