// An image from a bitmap element: the element is held for the image's life
// and its pixels are never copied; a device bitmap made from them for the
// palette realized at the time is kept until the shared palette changes.
#pragma once

#include <cstdint>

#include "archive/element_source.h"
#include "dib/bitmap_element.h"
#include "dib/image.h"

namespace doz::dib {

class CBmpImage final : public CImageBase {
public:
    // Fetches bitmap element `name` from `source` and checks it; raises
    // through ThrowError (the element goes back to the source first).
    CBmpImage(platform::Display& display, archive::ElementSource& source, const char* name);
    // Ends a session still open, drops the cache and gives the element back.
    ~CBmpImage() override;

    void BeginPaint(platform::DeviceContext dc) override;
    void Paint(std::int32_t x, std::int32_t y, const platform::Rectangle* source,
               std::uint32_t rop) override;
    void EndPaint() override;
    void ChangePalette(CSharedPalette& palette) override;
    ImageSize Size() const override { return {layout_.width, layout_.height}; }

    std::int32_t ColourCount() const { return layout_.colourCount; }
    const std::byte* ColourTable() const { return element_.Get() + layout_.colourTableOffset; }
    bool Painting() const { return target_ != platform::kNoDeviceContext; }
    bool Cached() const { return memoryDc_ != platform::kNoDeviceContext; }

private:
    void BuildCache();
    void DropCache();

    platform::Display& display_;
    // Held from the opening to the destruction, and given back last.
    archive::HeldBlock element_;
    BitmapElementLayout layout_;
    platform::DeviceContext target_ = platform::kNoDeviceContext;
    // The cache: a device bitmap selected into a memory device context
    // together with the shared palette; present together or not at all.
    platform::GdiObject bitmap_ = platform::kNoObject;
    platform::DeviceContext memoryDc_ = platform::kNoDeviceContext;
    platform::GdiObject oldBitmap_ = platform::kNoObject;
    platform::GdiObject oldPalette_ = platform::kNoObject;
};

}  // namespace doz::dib
