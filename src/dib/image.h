// An open image as the host's HADIB designates it.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace doz::dib {

class CSharedPalette;

struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class CImageBase {
public:
    CImageBase() = default;
    CImageBase(const CImageBase&) = delete;
    CImageBase& operator=(const CImageBase&) = delete;
    virtual ~CImageBase() = default;

    // A paint session starts on `dc`.
    virtual void BeginPaint(platform::DeviceContext dc) { static_cast<void>(dc); }
    // Draws the image (or `source`, in image coordinates) at (x, y) of the
    // session's device context with raster operation `rop`.
    virtual void Paint(std::int32_t x, std::int32_t y, const platform::Rectangle* source,
                       std::uint32_t rop) = 0;
    virtual void EndPaint() {}
    // The shared palette was realized anew.
    virtual void ChangePalette(CSharedPalette& palette) { static_cast<void>(palette); }
    virtual ImageSize Size() const = 0;
};

}  // namespace doz::dib
