// vuv2 bitmap: a bitmap element made from a PNG or BMP file.
#include <cstdio>
#include <iostream>
#include <string>

#include "bmp_picture.h"
#include "commands.h"
#include "dib/bitmap_element.h"
#include "element_encoder.h"
#include "indexed_picture.h"
#include "input_file.h"
#include "output_file.h"
#include "png_picture.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

Picture ReadPicture(const std::string& path) {
    const std::vector<std::byte> bytes = ReadInputFile(path, kMaxImageFileBytes);
    if (LooksLikePng(bytes)) return DecodePng(bytes, path);
    if (LooksLikeBmp(bytes)) return DecodeBmp(bytes, path);
    throw ToolError(ShowUtf8(path) + ": not a PNG or BMP file");
}

}  // namespace

int RunBitmap(ToolContext&, const BitmapOptions& options) {
    RefuseOutputOntoInput(options.output,
                          {NamedInput{options.image, InspectInput(options.image).identity}});
    const Picture picture = ReadPicture(options.image);
    if (picture.translucentPixels > 0) {
        std::cerr << "vuv2: note: " << options.image << ": " << picture.translucentPixels
                  << " pixel(s) not fully opaque, composited on black\n";
    }
    const IndexedPicture indexed = ToIndexed(picture);
    const std::vector<std::byte> element = EncodeBitmapElement(indexed);
    // What the library checks when it opens the element.
    doz::dib::MeasureBitmapElement(options.output.c_str(), element.data(),
                                   std::uint32_t(element.size()));
    WriteOutputFile(options.output, element);
    std::cout << (ShowUtf8(options.output) + ": " + std::to_string(indexed.width) + "x" +
                        std::to_string(indexed.height) + ", " +
                        std::to_string(indexed.colours.size()) + " colours" +
                        (indexed.quantized ? " (quantized from more than " +
                                                 std::to_string(kMaxElementColours) + ")"
                                           : "") +
                        "\n");
    return kExitSuccess;
}

}  // namespace vuv2
