// A temporary directory for one test, removed with everything in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doz::test {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& Path() const { return path_; }
    // The path of `relative` inside the directory, as the platform takes it.
    std::string Native(const std::string& relative = "") const;
    // Writes a file (creating its folders); returns its native path.
    std::string Write(const std::string& relative, std::span<const std::byte> bytes) const;
    std::string WriteText(const std::string& relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

std::vector<std::byte> Bytes(std::string_view text);
std::vector<std::byte> ReadFileBytes(const std::filesystem::path& path);
// A recognisable pattern of `size` bytes.
std::vector<std::byte> Pattern(std::size_t size, std::uint8_t salt = 0);

}  // namespace doz::test
