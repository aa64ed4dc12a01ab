#include "bitmap_fixtures.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "dib/bitmap_element.h"
#include "frame/error.h"
#include "platform/posix/display/dib_decoder.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

std::uint32_t Le32(const std::vector<std::byte>& bytes, std::size_t at) {
    return std::to_integer<std::uint32_t>(bytes[at]) | std::to_integer<std::uint32_t>(bytes[at + 1]) << 8 |
           std::to_integer<std::uint32_t>(bytes[at + 2]) << 16 |
           std::to_integer<std::uint32_t>(bytes[at + 3]) << 24;
}

void WritePngBytes(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                   png_uint_32 format, const std::vector<png_byte>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = format;
    const bool written =
        png_image_write_to_file(&png, path.string().c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&png);
    ASSERT_TRUE(written) << path;
}

}  // namespace

PngImage Runs(std::uint32_t width, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
    PngImage image;
    for (const auto& [colour, count] : runs) image.pixels.insert(image.pixels.end(), count, colour);
    image.width = width;
    image.height = std::uint32_t(image.pixels.size() / width);
    EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * image.height) << "runs must fill the rows";
    return image;
}

void WriteRgbaPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint32_t>& argb) {
    std::vector<png_byte> rgba;
    for (std::uint32_t pixel : argb) {
        rgba.insert(rgba.end(), {png_byte(pixel >> 16), png_byte(pixel >> 8), png_byte(pixel),
                                 png_byte(pixel >> 24)});
    }
    WritePngBytes(path, width, height, PNG_FORMAT_RGBA, rgba);
}

void WriteGreyPng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
    WritePngBytes(path, width, height, PNG_FORMAT_GRAY,
                  std::vector<png_byte>(std::size_t(width) * height, 0x80));
}

OpenedElement OpenElement(const std::filesystem::path& path) {
    OpenedElement element;
    const std::vector<std::byte> bytes = ReadFileBytes(path);
    dib::BitmapElementLayout layout;
    try {
        layout = dib::MeasureBitmapElement("ELEMENT", bytes.data(), std::uint32_t(bytes.size()));
    } catch (const frame::Error& error) {
        element.problem = error.Text();
        return element;
    }
    const std::span<const std::byte> all(bytes);
    const auto info = all.subspan(dib::kFileHeaderSize, layout.bitsOffset - dib::kFileHeaderSize);
    const auto bits = all.subspan(layout.bitsOffset, layout.bitsLength);
    const auto indexed = platform::posix::DecodeDibIndices(info, bits);
    const auto rgb = platform::posix::DecodeDib(info, bits);
    if (!indexed || !rgb) {
        element.problem = "the BMP part does not decode as an indexed DIB";
        return element;
    }
    element.opened = true;
    element.picture.width = std::uint32_t(rgb->width);
    element.picture.height = std::uint32_t(rgb->height);
    element.picture.pixels = rgb->pixels;
    element.table = indexed->colours;
    for (std::int32_t i = 0; i < layout.colourCount; ++i) {
        const std::size_t at = layout.colourTableOffset + std::size_t(i) * 8;
        element.uses.push_back({Le32(bytes, at), std::int32_t(Le32(bytes, at + 4))});
    }
    return element;
}

ToolRun RunVuv2WithStdout(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    TempDir capture;
    const std::string errPath = capture.Native("err");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(stdoutPath.c_str(), O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        std::vector<std::string> texts{VUV2_TOOL_PATH};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        char locale[] = "LC_ALL=C.UTF-8";
        char* envp[] = {locale, nullptr};
        ::execve(VUV2_TOOL_PATH, argv.data(), envp);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errPath, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace doz::test
