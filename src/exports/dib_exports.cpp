// The Dib family and PalChangePalette: bitmap elements painted through one
// shared palette into the host's device contexts.
#include "doz2orar.h"

#include "archive/element_source.h"
#include "dib/bitmap_registry.h"
#include "frame/cp932.h"
#include "frame/error.h"
#include "frame/export_frame.h"
#include "platform/display.h"

namespace {

using doz::dib::BitmapRegistry;
using doz::dib::ImageHandle;
using doz::frame::RunExport;
using doz::platform::DeviceContext;
using doz::platform::WindowHandle;

// The shared palette and the registries, made at the first bitmap call: no
// GDI call runs while the library is being loaded.
BitmapRegistry& Bitmaps() {
    // This is a function-local static, so it is built once on the first call, even when first
    // calls race. It is destroyed at exit, where open images are kept rather than closed.
    static BitmapRegistry registry(doz::platform::DefaultDisplay());
    return registry;
}

// A HADIB is the address that Open returned, converted back unchanged.
ImageHandle ImageOf(HADIB image) { return reinterpret_cast<ImageHandle>(image); }

}  // namespace

extern "C" {

DOZ2ORAR_API HADIB DOZ2ORAR_CALL DibOpen(HVUV2 source, const char* name) {
    return RunExport<HADIB>(nullptr, [&] {
        // The source is checked first, so when both arguments are null it is the handle that is
        // reported.
        if (source == nullptr) DOZ_RAISE("%s: ハンドルが NULL です", "DibOpen");
        if (name == nullptr) DOZ_RAISE("%s: 引数が NULL です", "DibOpen");
        // A non-null HVUV2 is taken as the address of an element source.
        auto& elements = *reinterpret_cast<doz::archive::ElementSource*>(source);
        // The const_cast is needed because ImageHandle points to const while HADIB does not.
        return reinterpret_cast<HADIB>(const_cast<void*>(Bitmaps().Open(elements, name)));
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL DibClose(HADIB image) {
    return RunExport(0, [&] {
        Bitmaps().Close(ImageOf(image));
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL DibBeginPaint(HADIB image, HDC dc) {
    return RunExport(0, [&] {
        // The HDC is passed on as its integer value, unchecked here.
        Bitmaps().BeginPaint(ImageOf(image), DeviceContext{reinterpret_cast<std::uintptr_t>(dc)});
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL DibPaint(HADIB image, int x, int y, const RECT* source,
                                        DWORD rop) {
    return RunExport(0, [&] {
        doz::platform::Rectangle rectangle;
        // Without a rectangle, null is passed on and the whole image is drawn.
        if (source != nullptr) {
            rectangle = {std::int32_t(source->left), std::int32_t(source->top),
                         std::int32_t(source->right), std::int32_t(source->bottom)};
        }
        Bitmaps().Paint(ImageOf(image), x, y, source != nullptr ? &rectangle : nullptr, rop);
        return 1;
    });
}

DOZ2ORAR_API int DOZ2ORAR_CALL DibEndPaint(HADIB image) {
    return RunExport(0, [&] {
        Bitmaps().EndPaint(ImageOf(image));
        return 1;
    });
}

DOZ2ORAR_API SIZE DOZ2ORAR_CALL DibSize(HADIB image) {
    return RunExport(SIZE{0, 0}, [&] {
        const doz::dib::ImageSize size = Bitmaps().Size(ImageOf(image));
        return SIZE{size.width, size.height};
    });
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL PalChangePalette(HWND window, BOOL forceBackground) {
    // Raises nothing, whatever happens beneath it.
    try {
        // Any non-zero BOOL counts as true. FALSE comes back both when no system palette entry
        // changed and when something beneath raised.
        return Bitmaps().ChangePalette(WindowHandle{reinterpret_cast<std::uintptr_t>(window)},
                                       forceBackground != FALSE)
                   ? TRUE
                   : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
