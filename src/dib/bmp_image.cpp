/*
 * Makes one bitmap element drawable: the constructor fetches and measures the element, BeginPaint
 * records the target device context, and the first session builds a device bitmap in a memory
 * device context that later sessions reuse. Paint copies from that memory context to the target,
 * and ChangePalette or destruction drops the cache so that the next session builds it again.
 */
#include "dib/bmp_image.h"

#include <utility>

namespace doz::dib {

CBmpImage::CBmpImage(platform::Display& display, archive::ElementSource& source, const char* name)
    : display_(display),
      element_(source, source.GetElement(archive::kBitmapType, name)),
      layout_(MeasureBitmapElement(name, element_.Get(), element_.Size())) {}

CBmpImage::~CBmpImage() {
    // The session ends before the cache goes; the element is given back afterwards, when the
    // members are destroyed.
    if (Painting()) EndPaint();
    DropCache();
}

void CBmpImage::BeginPaint(platform::DeviceContext dc) {
    target_ = dc;
    // Only the first session after a palette change builds the cache; EndPaint leaves it in place.
    if (!Cached()) BuildCache();
}

void CBmpImage::BuildCache() {
    // The palette the target has selected now: select the stock palette to
    // learn it, and put it straight back.
    const platform::GdiObject current =
        display_.SelectPalette(target_, display_.DefaultPalette(), true);
    // When the registry calls BeginPaint it has just selected the shared palette, so that is the
    // palette learned here.
    display_.SelectPalette(target_, current, true);

    bitmap_ = display_.CreateDIBitmap(
        target_, std::span(element_.Get() + kFileHeaderSize, layout_.infoLength),
        std::span(element_.Get() + layout_.bitsOffset, layout_.bitsLength));
    memoryDc_ = display_.CreateCompatibleDC(target_);
    oldBitmap_ = display_.SelectObject(memoryDc_, bitmap_);
    oldPalette_ = display_.SelectPalette(memoryDc_, current, true);
    display_.RealizePalette(memoryDc_);
}

void CBmpImage::DropCache() {
    if (!Cached()) return;
    display_.SelectObject(memoryDc_, oldBitmap_);
    display_.SelectPalette(memoryDc_, oldPalette_, true);
    // The originals are selected back before deleting, and the exchange makes Cached() false, so a
    // second call returns at once.
    display_.DeleteDC(std::exchange(memoryDc_, platform::kNoDeviceContext));
    display_.DeleteObject(std::exchange(bitmap_, platform::kNoObject));
}

void CBmpImage::Paint(std::int32_t x, std::int32_t y, const platform::Rectangle* source,
                      std::uint32_t rop) {
    const platform::Rectangle whole{0, 0, layout_.width, layout_.height};
    const platform::Rectangle& r = source != nullptr ? *source : whole;
    // Differences are taken in 64 bits and wrapped as the 32-bit arguments
    // of the transfer: a rectangle with extreme coordinates must not overflow.
    const auto width = std::int32_t(std::uint32_t(std::int64_t(r.right) - r.left));
    // Example: top = INT32_MIN and bottom = INT32_MAX give 4294967295, which wraps to a height of
    // -1.
    const auto height = std::int32_t(std::uint32_t(std::int64_t(r.bottom) - r.top));
    display_.BitBlt(target_, x, y, width, height, memoryDc_, r.left, r.top, rop);
    display_.GdiFlush();
}

void CBmpImage::EndPaint() { target_ = platform::kNoDeviceContext; }

void CBmpImage::ChangePalette(CSharedPalette&) { DropCache(); }

}  // namespace doz::dib
