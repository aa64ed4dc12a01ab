// The engine's objects: palettes, device contexts and windows.
#include "platform/posix/display/gdi_engine.h"

#include <algorithm>

#include "platform/posix/display/gdi_constants.h"

namespace doz::platform::posix {
namespace {

std::uintptr_t Raw(GdiObject object) { return std::uintptr_t(object); }
std::uintptr_t Raw(DeviceContext dc) { return std::uintptr_t(dc); }
std::uintptr_t Raw(WindowHandle window) { return std::uintptr_t(window); }

}  // namespace

GdiEngine::GdiEngine(DisplayKind kind) : kind_(kind) {
    auto palette = std::make_shared<PaletteObject>();
    for (std::uint32_t i = 0; i < kStaticColourCount; ++i) {
        const Rgb c = kStaticColours[i];
        palette->entries.push_back({std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
        palette->colours.push_back(c);
        palette->systemIndex.push_back(std::uint8_t(StaticEntryIndex(i)));
    }
    palette->realized = true;
    palette->stock = true;
    stockPalette_ = NextHandle();
    palettes_.emplace(stockPalette_, std::move(palette));

    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = *MakeSurface(1, 1, PixelFormat::kMono);
    bitmap->stock = true;
    stockBitmap_ = NextHandle();
    bitmaps_.emplace(stockBitmap_, std::move(bitmap));
}

bool GdiEngine::ChooseKind(DisplayKind kind) {
    std::lock_guard lock(mutex_);
    if (committed_) return false;
    kind_ = kind;
    return true;
}

DisplayKind GdiEngine::Kind() const {
    std::lock_guard lock(mutex_);
    return kind_;
}

std::shared_ptr<PaletteObject> GdiEngine::FindPalette(GdiObject palette) const {
    const auto it = palettes_.find(Raw(palette));
    return it == palettes_.end() ? nullptr : it->second;
}

std::shared_ptr<BitmapObject> GdiEngine::FindBitmap(GdiObject bitmap) const {
    const auto it = bitmaps_.find(Raw(bitmap));
    return it == bitmaps_.end() ? nullptr : it->second;
}

DcObject* GdiEngine::FindDc(DeviceContext dc) {
    const auto it = dcs_.find(Raw(dc));
    return it == dcs_.end() ? nullptr : &it->second;
}

WindowObject* GdiEngine::FindWindow(std::uintptr_t window) {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

Surface* GdiEngine::SurfaceOf(DcObject& dc) {
    if (dc.window == 0) return &dc.bitmap->surface;
    WindowObject* window = FindWindow(dc.window);
    return window == nullptr ? nullptr : &window->surface;
}

DcObject GdiEngine::NewDc(std::uintptr_t window) {
    committed_ = true;
    DcObject dc;
    dc.window = window;
    dc.palette = palettes_.at(stockPalette_);
    dc.paletteHandle = stockPalette_;
    if (window == 0) {
        dc.bitmap = bitmaps_.at(stockBitmap_);
        dc.bitmapHandle = stockBitmap_;
    }
    return dc;
}

std::optional<Surface> GdiEngine::MakeDeviceSurface(std::int32_t width, std::int32_t height) const {
    if (kind_ == DisplayKind::kTrueColour) return MakeSurface(width, height, PixelFormat::kRgb32);
    std::optional<Surface> surface = MakeSurface(width, height, PixelFormat::kIndex8);
    if (surface) surface->systemIndices = true;
    return surface;
}

// Palettes.

GdiObject GdiEngine::CreatePalette(std::span<const PaletteEntry> entries) {
    if (entries.empty() || entries.size() > 0xFFFF) return kNoObject;
    auto palette = std::make_shared<PaletteObject>();
    palette->entries.assign(entries.begin(), entries.end());
    for (const PaletteEntry& e : entries) palette->colours.push_back(RgbOf(e));
    std::lock_guard lock(mutex_);
    const std::uintptr_t handle = NextHandle();
    palettes_.emplace(handle, std::move(palette));
    return GdiObject{handle};
}

std::uint32_t GdiEngine::GetPaletteEntries(GdiObject palette, std::uint32_t start, std::span<PaletteEntry> out) {
    std::lock_guard lock(mutex_);
    const auto found = FindPalette(palette);
    if (!found || start >= found->entries.size()) return 0;
    const std::size_t count = std::min(out.size(), found->entries.size() - start);
    std::copy_n(found->entries.begin() + std::ptrdiff_t(start), count, out.begin());
    return std::uint32_t(count);
}

std::uint32_t GdiEngine::PaletteEntryCount(GdiObject palette) const {
    std::lock_guard lock(mutex_);
    const auto found = FindPalette(palette);
    return found ? std::uint32_t(found->entries.size()) : 0;
}

std::uint32_t GdiEngine::GetNearestPaletteIndex(GdiObject palette, std::uint32_t colorRef) {
    std::lock_guard lock(mutex_);
    const auto found = FindPalette(palette);
    if (!found) return gdi::kClrInvalid;
    return NearestColour(found->colours, RgbOfColorRef(colorRef));
}

bool GdiEngine::UnrealizeObject(GdiObject object) {
    std::lock_guard lock(mutex_);
    const auto found = FindPalette(object);
    if (!found) return FindBitmap(object) != nullptr;
    if (!found->stock) found->realized = false;
    return true;
}

GdiObject GdiEngine::SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground) {
    std::lock_guard lock(mutex_);
    DcObject* context = FindDc(dc);
    auto found = FindPalette(palette);
    if (context == nullptr || !found) return kNoObject;
    const std::uintptr_t previous = context->paletteHandle;
    context->palette = std::move(found);
    context->paletteHandle = Raw(palette);
    context->forceBackground = forceBackground;
    return GdiObject{previous};
}

std::uint32_t GdiEngine::RealizePalette(DeviceContext dc) {
    std::lock_guard lock(mutex_);
    DcObject* context = FindDc(dc);
    if (context == nullptr) return kGdiError;
    if (kind_ == DisplayKind::kTrueColour || context->palette->stock) return 0;
    const bool foreground = context->window != 0 && !context->forceBackground;
    Realization realization = system_.Realize(context->paletteHandle, context->palette->colours, foreground);
    // The count is of the palette's entries whose mapping changed: all of
    // them the first time a palette is realized, none when it is realized
    // again onto the same entries.
    PaletteObject& palette = *context->palette;
    std::uint32_t changed = 0;
    for (std::size_t i = 0; i < realization.systemIndex.size(); ++i) {
        if (!palette.realized || i >= palette.systemIndex.size() ||
            palette.systemIndex[i] != realization.systemIndex[i]) {
            ++changed;
        }
    }
    palette.systemIndex = std::move(realization.systemIndex);
    palette.realized = true;
    return changed;
}

std::uint32_t GdiEngine::GetSystemPaletteEntries(std::uint32_t start, std::span<PaletteEntry> out) {
    std::lock_guard lock(mutex_);
    if (start >= kSystemPaletteSize) return 0;
    const std::uint32_t count = std::min<std::uint32_t>(std::uint32_t(out.size()), kSystemPaletteSize - start);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t index = start + i;
        const bool shown = kind_ == DisplayKind::kPalette8 || index < kFirstFreeEntry || index > kLastFreeEntry;
        const Rgb c = shown ? system_.Colour(index) : 0;
        out[i] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0};
    }
    // A display without a palette fills the entries but counts none, as GDI does.
    return kind_ == DisplayKind::kPalette8 ? count : 0;
}

// Objects.

bool GdiEngine::DeleteObject(GdiObject object) {
    std::lock_guard lock(mutex_);
    const std::uintptr_t handle = Raw(object);
    if (handle == stockPalette_ || handle == stockBitmap_) return true;
    if (palettes_.erase(handle) != 0) {
        system_.Release(handle);
        return true;
    }
    return bitmaps_.erase(handle) != 0;
}

GdiObject GdiEngine::GetStockObject(int which) {
    return which == gdi::kDefaultPalette ? GdiObject{stockPalette_} : kNoObject;
}

std::uint32_t GdiEngine::GetObjectType(std::uintptr_t handle) {
    std::lock_guard lock(mutex_);
    if (palettes_.contains(handle)) return gdi::kObjPalette;
    if (bitmaps_.contains(handle)) return gdi::kObjBitmap;
    const auto dc = dcs_.find(handle);
    if (dc == dcs_.end()) return 0;
    return dc->second.window == 0 ? gdi::kObjMemoryDc : gdi::kObjDc;
}

GdiObject GdiEngine::GetCurrentObject(DeviceContext dc, std::uint32_t type) {
    std::lock_guard lock(mutex_);
    DcObject* context = FindDc(dc);
    if (context == nullptr) return kNoObject;
    if (type == gdi::kObjPalette) return GdiObject{context->paletteHandle};
    if (type == gdi::kObjBitmap) return GdiObject{context->bitmapHandle};
    return kNoObject;
}

// Device contexts.

DeviceContext GdiEngine::CreateCompatibleDC(DeviceContext dc) {
    std::lock_guard lock(mutex_);
    if (dc != kNoDeviceContext && FindDc(dc) == nullptr) return kNoDeviceContext;
    const std::uintptr_t handle = NextHandle();
    dcs_.emplace(handle, NewDc(0));
    return DeviceContext{handle};
}

bool GdiEngine::DeleteDC(DeviceContext dc) {
    std::lock_guard lock(mutex_);
    const auto it = dcs_.find(Raw(dc));
    if (it == dcs_.end() || it->second.window != 0) return false;
    if (!it->second.bitmap->stock) it->second.bitmap->selected = false;
    dcs_.erase(it);
    return true;
}

GdiObject GdiEngine::SelectObject(DeviceContext dc, GdiObject object) {
    std::lock_guard lock(mutex_);
    DcObject* context = FindDc(dc);
    auto bitmap = FindBitmap(object);
    if (context == nullptr || context->window != 0 || !bitmap) return kNoObject;
    if (bitmap == context->bitmap) return object;
    if (bitmap->selected) return kNoObject;
    if (!context->bitmap->stock) context->bitmap->selected = false;
    if (!bitmap->stock) bitmap->selected = true;
    const std::uintptr_t previous = context->bitmapHandle;
    context->bitmap = std::move(bitmap);
    context->bitmapHandle = Raw(object);
    return GdiObject{previous};
}

int GdiEngine::GetDeviceCaps(DeviceContext dc, int index) {
    std::lock_guard lock(mutex_);
    if (FindDc(dc) == nullptr) return 0;
    const bool palette = kind_ == DisplayKind::kPalette8;
    switch (index) {
        case gdi::kHorzRes: return gdi::kScreenWidth;
        case gdi::kVertRes: return gdi::kScreenHeight;
        case gdi::kBitsPixel: return palette ? 8 : 32;
        case gdi::kPlanes: return 1;
        case gdi::kNumColors: return palette ? int(kStaticColourCount) : -1;
        case gdi::kRasterCaps: return palette ? gdi::kRcPalette : 0;
        case gdi::kSizePalette: return palette ? int(kSystemPaletteSize) : 0;
        case gdi::kNumReserved: return int(kStaticColourCount);
        default: return 0;
    }
}

DeviceContext GdiEngine::GetDC(WindowHandle window) {
    std::lock_guard lock(mutex_);
    if (FindWindow(Raw(window)) == nullptr) return kNoDeviceContext;
    const std::uintptr_t handle = NextHandle();
    dcs_.emplace(handle, NewDc(Raw(window)));
    return DeviceContext{handle};
}

int GdiEngine::ReleaseDC(WindowHandle window, DeviceContext dc) {
    std::lock_guard lock(mutex_);
    const auto it = dcs_.find(Raw(dc));
    if (it == dcs_.end() || it->second.window == 0 || it->second.window != Raw(window)) return 0;
    dcs_.erase(it);
    return 1;
}

// Windows.

std::optional<Surface> GdiEngine::MakeWindowSurface(std::int32_t width, std::int32_t height) const {
    if (width > 0 && height > 0) return MakeDeviceSurface(width, height);
    if (width < 0 || height < 0) return std::nullopt;
    // A window without area still has a device context that draws nothing.
    Surface empty;
    empty.format = kind_ == DisplayKind::kTrueColour ? PixelFormat::kRgb32 : PixelFormat::kIndex8;
    empty.systemIndices = kind_ == DisplayKind::kPalette8;
    return empty;
}

WindowHandle GdiEngine::CreateWindowSurface(std::int32_t width, std::int32_t height) {
    std::lock_guard lock(mutex_);
    std::optional<Surface> surface = MakeWindowSurface(width, height);
    if (!surface) return WindowHandle{0};
    committed_ = true;
    const std::uintptr_t handle = NextHandle();
    windows_.emplace(handle, WindowObject{std::move(*surface)});
    return WindowHandle{handle};
}

bool GdiEngine::AttachWindowSurface(WindowHandle window, std::int32_t width, std::int32_t height) {
    std::lock_guard lock(mutex_);
    if (Raw(window) == 0 || FindWindow(Raw(window)) != nullptr) return false;
    std::optional<Surface> surface = MakeWindowSurface(width, height);
    if (!surface) return false;
    committed_ = true;
    windows_.emplace(Raw(window), WindowObject{std::move(*surface)});
    return true;
}

bool GdiEngine::ResizeWindowSurface(WindowHandle window, std::int32_t width, std::int32_t height) {
    std::lock_guard lock(mutex_);
    WindowObject* found = FindWindow(Raw(window));
    if (found == nullptr) return false;
    std::optional<Surface> surface = MakeWindowSurface(width, height);
    if (!surface) return false;
    // What both sizes share keeps its pixels; the rest starts black.
    const Surface& old = found->surface;
    const std::int32_t rows = std::min(old.height, surface->height);
    const std::size_t rowBytes = std::size_t(std::min(old.width, surface->width)) * old.BytesPerPixel();
    for (std::int32_t y = 0; y < rows; ++y) std::copy_n(old.Row(y), rowBytes, surface->Row(y));
    found->surface = std::move(*surface);
    return true;
}

bool GdiEngine::DestroyWindowSurface(WindowHandle window) {
    std::lock_guard lock(mutex_);
    if (windows_.erase(Raw(window)) == 0) return false;
    std::erase_if(dcs_, [&](const auto& dc) { return dc.second.window == Raw(window); });
    return true;
}

std::optional<RgbImage> GdiEngine::WindowPicture(WindowHandle window) {
    std::lock_guard lock(mutex_);
    WindowObject* found = FindWindow(Raw(window));
    if (found == nullptr) return std::nullopt;
    const Surface& s = found->surface;
    RgbImage image{s.width, s.height, std::vector<std::uint32_t>(std::size_t(s.width) * std::size_t(s.height))};
    for (std::int32_t y = 0; y < s.height; ++y) {
        for (std::int32_t x = 0; x < s.width; ++x) {
            image.pixels[std::size_t(y) * std::size_t(s.width) + std::size_t(x)] = ColourOfValue(s, s.Get(x, y));
        }
    }
    return image;
}

}  // namespace doz::platform::posix
