// Pictures and bitmap elements for the tests of the bitmap and palette
// commands: writing small PNG fixtures, reading back what the tool made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "support/png_image.h"

namespace doz::test {

// A picture of `width` columns filled row by row with runs of colours:
// `count` pixels of each (colour, count), in order; the runs must fill it.
PngImage Runs(std::uint32_t width, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs);

// Writes an 8-bit RGBA PNG; pixels are 0xAARRGGBB. Fails the test when it cannot.
void WriteRgbaPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint32_t>& argb);

// Writes an 8-bit grey PNG of one shade; for pictures too large for the tool.
void WriteGreyPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height);

// A bitmap element as the library sees it.
struct OpenedElement {
    bool opened = false;         // the library measured it without complaint
    std::string problem;         // why not, when it did not
    PngImage picture;            // the BMP part, decoded
    std::vector<std::uint32_t> table;  // the BMP colour table, 0x00RRGGBB
    struct Use {
        std::uint32_t key = 0;   // red, green, blue, fourth byte, little-endian
        std::int32_t weight = 0;
    };
    std::vector<Use> uses;       // the colour-use entries in order
};
OpenedElement OpenElement(const std::filesystem::path& path);

// Runs the tool with standard output going to `stdoutPath` (for example
// /dev/full); stderr is collected.
ToolRun RunVuv2WithStdout(const std::vector<std::string>& arguments, const std::string& stdoutPath);

}  // namespace doz::test
