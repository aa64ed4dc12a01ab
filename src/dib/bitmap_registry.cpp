#include "dib/bitmap_registry.h"

#include <mutex>

#include "archive/orphaned_block.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::dib {


BitmapRegistry::BitmapRegistry(platform::Display& display) : display_(display), palette_(display) {}

BitmapRegistry::~BitmapRegistry() {
    // Images still open when the library goes are left as they are: their
    // elements may belong to sources that are gone already.
    for (auto& [handle, image] : openImages_) archive::KeepForProcessLifetime(image.release());
}

std::size_t BitmapRegistry::OpenCount() const {
    std::lock_guard lock(mutex_);
    return openImages_.size();
}

CBmpImage& BitmapRegistry::OpenImage(ImageHandle image, const char* function) {
    const auto it = openImages_.find(image);
    if (it == openImages_.end()) DOZ_RAISE("%s: 不正なHADIB", function);
    return *it->second;
}

ImageHandle BitmapRegistry::Open(archive::ElementSource& source, const char* name) {
    auto image = std::make_unique<CBmpImage>(display_, source, name);
    std::lock_guard lock(mutex_);
    const ImageHandle handle = image.get();
    CBmpImage& opened = *openImages_.emplace(handle, std::move(image)).first->second;
    palette_.AddColours(opened.ColourCount(), opened.ColourTable());
    return handle;
}

void BitmapRegistry::EndSession(ImageHandle image, CBmpImage& bitmap) {
    const auto target = paintTargets_.find(image);
    const auto saved = savedPalettes_.find(image);
    if (target == paintTargets_.end() || saved == savedPalettes_.end()) {
        DOZ_RAISE("DibEndPaint: 不正なHADIB");
    }
    display_.SelectPalette(target->second, saved->second, true);
    bitmap.EndPaint();
    paintTargets_.erase(target);
    savedPalettes_.erase(saved);
}

void BitmapRegistry::Close(ImageHandle image) {
    std::lock_guard lock(mutex_);
    CBmpImage& bitmap = OpenImage(image, "DibClose");
    // An image closed in the middle of a session ends it first, so that the
    // device context gets its palette back and no later DibEndPaint reaches
    // the destroyed image.
    if (paintTargets_.contains(image)) EndSession(image, bitmap);
    auto node = openImages_.extract(image);
    palette_.RemoveColours(bitmap.ColourCount(), bitmap.ColourTable());
    node.mapped().reset();
}

void BitmapRegistry::BeginPaint(ImageHandle image, platform::DeviceContext dc) {
    std::lock_guard lock(mutex_);
    CBmpImage& bitmap = OpenImage(image, "DibBeginPaint");
    paintTargets_.insert_or_assign(image, dc);
    const platform::GdiObject previous = display_.SelectPalette(dc, palette_.Handle(), true);
    display_.RealizePalette(dc);
    savedPalettes_.insert_or_assign(image, previous);
    bitmap.BeginPaint(dc);
}

void BitmapRegistry::Paint(ImageHandle image, std::int32_t x, std::int32_t y,
                           const platform::Rectangle* source, std::uint32_t rop) {
    std::lock_guard lock(mutex_);
    CBmpImage& bitmap = OpenImage(image, "DibPaint");
    // A session is what the registry holds, whatever device context it was
    // begun on (a null one included: the transfer then simply fails).
    if (!paintTargets_.contains(image)) DOZ_RAISE("DibPaint: 描画中ではありません");
    bitmap.Paint(x, y, source, rop);
}

void BitmapRegistry::EndPaint(ImageHandle image) {
    std::lock_guard lock(mutex_);
    // Both look-ups come before the image is touched: a handle without a
    // session (or no image at all) is refused with nothing changed.
    if (!paintTargets_.contains(image) || !savedPalettes_.contains(image)) {
        DOZ_RAISE("DibEndPaint: 不正なHADIB");
    }
    EndSession(image, *openImages_.at(image));
}

ImageSize BitmapRegistry::Size(ImageHandle image) {
    std::lock_guard lock(mutex_);
    return OpenImage(image, "DibSize").Size();
}

bool BitmapRegistry::ChangePalette(platform::WindowHandle window, bool forceBackground) {
    std::lock_guard lock(mutex_);
    const platform::DeviceContext dc = display_.GetDC(window);
    const platform::GdiObject previous = display_.SelectPalette(dc, palette_.Handle(), forceBackground);
    const std::uint32_t changed = display_.RealizePalette(dc);
    display_.SelectPalette(dc, previous, true);
    display_.ReleaseDC(window, dc);
    for (auto& [handle, image] : openImages_) image->ChangePalette(palette_);
    if (changed == 0) return false;
    display_.RedrawWindow(window, platform::kRedrawInvalidate | platform::kRedrawErase |
                                      platform::kRedrawAllChildren);
    return true;
}

}  // namespace doz::dib
