// The bitmap functions' process-wide state: the shared palette, the open
// images and the paint sessions, and the operations behind the Dib and Pal
// exports. Handles are image addresses; every handle a host passes is looked
// up before it is used, so a stale or foreign handle is refused, never used.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "archive/element_source.h"
#include "dib/bmp_image.h"
#include "dib/shared_palette.h"
#include "frame/mutex.h"
#include "platform/display.h"

namespace doz::dib {

using ImageHandle = const void*;

class BitmapRegistry {
public:
    explicit BitmapRegistry(platform::Display& display);
    // Images still open are neither closed nor told.
    ~BitmapRegistry();
    BitmapRegistry(const BitmapRegistry&) = delete;
    BitmapRegistry& operator=(const BitmapRegistry&) = delete;

    // DibOpen: the image's handle; raises through ThrowError.
    ImageHandle Open(archive::ElementSource& source, const char* name);
    // DibClose: ends a session the image still has, then closes it.
    void Close(ImageHandle image);
    // DibBeginPaint, DibPaint, DibEndPaint.
    void BeginPaint(ImageHandle image, platform::DeviceContext dc);
    void Paint(ImageHandle image, std::int32_t x, std::int32_t y, const platform::Rectangle* source,
               std::uint32_t rop);
    void EndPaint(ImageHandle image);
    // DibSize.
    ImageSize Size(ImageHandle image);
    // PalChangePalette: realizes the shared palette into the window, makes
    // every open image drop its cache and redraws the window when entries of
    // the system palette changed. True when they did.
    bool ChangePalette(platform::WindowHandle window, bool forceBackground);

    const CSharedPalette& Palette() const { return palette_; }
    std::size_t OpenCount() const;

private:
    CBmpImage& OpenImage(ImageHandle image, const char* function);
    // Puts the device context's previous palette back and forgets the session.
    void EndSession(ImageHandle image, CBmpImage& bitmap);

    platform::Display& display_;
    // The host's calls come from one thread; the lock keeps the state whole
    // should a host call from several.
    mutable frame::Mutex mutex_;
    CSharedPalette palette_;
    std::unordered_map<ImageHandle, std::unique_ptr<CBmpImage>> openImages_;
    std::unordered_map<ImageHandle, platform::DeviceContext> paintTargets_;
    std::unordered_map<ImageHandle, platform::GdiObject> savedPalettes_;
};

}  // namespace doz::dib
