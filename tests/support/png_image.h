// Reads and writes PNG files as 8-bit RGB pixels, for comparing pictures with
// reference images and for saving what a test drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace doz::test {

// Pixels as 0x00RRGGBB, top row first.
struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// Any PNG (grey, palette or RGB, with or without alpha, 1 to 16 bits) as RGB;
// alpha is dropped. nullopt when the file cannot be read or is not a PNG.
std::optional<PngImage> ReadPng(const std::filesystem::path& path);

// Writes an 8-bit RGB PNG; false when it cannot be written.
bool WritePng(const std::filesystem::path& path, const PngImage& image);

}  // namespace doz::test
