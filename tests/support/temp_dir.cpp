#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace doz::test {
namespace {

std::filesystem::path UniqueDirectory() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                          ("doz2orar-test-" + std::to_string(stamp) + "-" +
                                           std::to_string(counter++));
        if (std::filesystem::create_directory(candidate)) return candidate;
    }
}

}  // namespace

TempDir::TempDir() : path_(UniqueDirectory()) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Native(const std::string& relative) const {
    return relative.empty() ? path_.string() : (path_ / relative).string();
}

std::string TempDir::Write(const std::string& relative, std::span<const std::byte> bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

std::string TempDir::WriteText(const std::string& relative, std::string_view text) const {
    return Write(relative, Bytes(text));
}

std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = std::byte(text[i]);
    return bytes;
}

std::vector<std::byte> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = std::byte(chars[i]);
    return bytes;
}

std::vector<std::byte> Pattern(std::size_t size, std::uint8_t salt) {
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::byte((i * 131 + salt * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

}  // namespace doz::test
