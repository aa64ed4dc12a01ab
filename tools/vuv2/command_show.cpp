// vuv2 show: bitmap elements painted as the library paints them, into a
// window of the native display, saved as a PNG picture.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "dib/bitmap_registry.h"
#include "file_names.h"
#include "input_file.h"
#include "output_file.h"
#include "platform/posix/display/gdi_engine.h"
#include "platform/posix/display/posix_display.h"
#include "picture.h"
#include "png_picture.h"
#include "source_access.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vuv2 {
namespace {

using doz::platform::posix::DisplayKind;

constexpr std::uint32_t kSrcCopy = 0x00CC0020;

struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// "X,Y" with whole numbers of at most six digits and a sign.
std::optional<Placement> ParsePlacement(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto number = [](const std::string& part) -> std::optional<std::int32_t> {
        if (part.empty() || part.size() > 7) return std::nullopt;
        std::size_t i = (part[0] == '-' || part[0] == '+') ? 1 : 0;
        if (i == part.size()) return std::nullopt;
        for (std::size_t j = i; j < part.size(); ++j) {
            if (part[j] < '0' || part[j] > '9') return std::nullopt;
        }
        return std::int32_t(std::strtol(part.c_str(), nullptr, 10));
    };
    const auto x = number(text.substr(0, comma));
    const auto y = number(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Placement{*x, *y};
}

// Closes the images it opened, whatever happens.
class OpenImages {
public:
    explicit OpenImages(doz::dib::BitmapRegistry& registry) : registry_(registry) {}
    OpenImages(const OpenImages&) = delete;
    OpenImages& operator=(const OpenImages&) = delete;
    ~OpenImages() {
        for (auto it = images_.rbegin(); it != images_.rend(); ++it) registry_.Close(*it);
    }
    doz::dib::ImageHandle Open(doz::archive::ElementSource& source, const std::string& name) {
        images_.push_back(registry_.Open(source, name.c_str()));
        return images_.back();
    }
    const std::vector<doz::dib::ImageHandle>& All() const { return images_; }

private:
    doz::dib::BitmapRegistry& registry_;
    std::vector<doz::dib::ImageHandle> images_;
};

}  // namespace

int RunShow(ToolContext& context, const ShowOptions& options) {
    DisplayKind kind = DisplayKind::kTrueColour;
    if (options.display == "8bit") {
        kind = DisplayKind::kPalette8;
    } else if (options.display != "truecolour") {
        throw ToolError("--display must be truecolour or 8bit, not \"" + ShowUtf8(options.display) + "\"");
    }
    if (options.at.size() > options.names.size()) {
        throw ToolError("there are more --at positions (" + std::to_string(options.at.size()) +
                        ") than images (" + std::to_string(options.names.size()) + ")");
    }
    std::vector<Placement> places;
    for (const std::string& at : options.at) {
        const auto place = ParsePlacement(at);
        if (!place) throw ToolError("--at takes X,Y in whole numbers, not \"" + ShowUtf8(at) + "\"");
        places.push_back(*place);
    }
    places.resize(options.names.size());
    const std::string leaf = OutputFileName(options.output);

    const OpenedSource opened = OpenSource(context.platform, options.source);
    doz::platform::posix::GdiEngine engine(kind);
    doz::platform::posix::PosixDisplay display(engine);
    doz::dib::BitmapRegistry registry(display);
    OpenImages images(registry);

    // The window holds every image at its place (and the origin).
    std::int64_t width = 1;
    std::int64_t height = 1;
    for (std::size_t i = 0; i < options.names.size(); ++i) {
        const doz::dib::ImageHandle image = images.Open(*opened.source, ElementNameArgument(options.names[i]));
        const doz::dib::ImageSize size = registry.Size(image);
        width = std::max(width, std::int64_t(places[i].x) + std::abs(std::int64_t(size.width)));
        height = std::max(height, std::int64_t(places[i].y) + std::abs(std::int64_t(size.height)));
    }
    // The window holds as many pixels as the largest picture the tool reads.
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels) {
        throw ToolError("the picture would be " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels; at most " + std::to_string(kMaxPicturePixels) + " pixels");
    }
    const auto window = engine.CreateWindowSurface(std::int32_t(width), std::int32_t(height));
    const auto dc = engine.GetDC(window);
    if (window == doz::platform::WindowHandle{0} || dc == doz::platform::kNoDeviceContext) {
        throw ToolError("the display could not make a window of " + std::to_string(width) + "x" +
                        std::to_string(height) + " pixels");
    }
    registry.ChangePalette(window, false);
    for (std::size_t i = 0; i < images.All().size(); ++i) {
        registry.BeginPaint(images.All()[i], dc);
        registry.Paint(images.All()[i], places[i].x, places[i].y, nullptr, kSrcCopy);
        registry.EndPaint(images.All()[i]);
    }
    engine.ReleaseDC(window, dc);

    const auto shown = engine.WindowPicture(window);
    engine.DestroyWindowSurface(window);
    if (!shown) throw ToolError("the display could not give the window's picture");
    Picture picture;
    picture.width = std::uint32_t(shown->width);
    picture.height = std::uint32_t(shown->height);
    picture.pixels = shown->pixels;

    const std::vector<std::byte> png = EncodePng(picture);
    // Never onto what was read: the source, or an element's own file.
    std::vector<NamedInput> inputs;
    for (const std::string& name : options.names) {
        const auto read = InputsOf(opened, options.source, doz::archive::kBitmapType, ElementNameArgument(name));
        inputs.insert(inputs.end(), read.begin(), read.end());
    }
    RefuseOutputOntoInput(options.output, inputs);
    OutputFile output(Folder::ParentOf(options.output), leaf);
    output.Write(png);
    output.Commit();
    return kExitSuccess;
}

}  // namespace vuv2
