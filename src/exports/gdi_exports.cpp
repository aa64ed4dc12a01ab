// Native hosts only: the GDI functions of doz2orar_win32.h over the
// library's display engine.
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "exports/native_handles.h"
#include "platform/dib_measure.h"
#include "platform/posix/display/gdi_constants.h"

namespace {

using doz::exports::DcOf;
using doz::exports::DisplayWindowOf;
using doz::exports::Engine;
using doz::exports::ObjectOf;
using doz::exports::ToHdc;
using doz::exports::ToObject;
using doz::platform::DibCompression;
using doz::platform::DibMeasure;
using doz::platform::MeasureDib;
using doz::platform::PaletteEntry;
using doz::platform::posix::GdiEngine;
namespace gdi = doz::platform::posix::gdi;

// The host vouches for its BITMAPINFO: as many bytes as its header asks for.
std::optional<DibMeasure> Measure(const void* info) {
    // A null BITMAPINFO measures as nothing, and each caller turns that into its failure value.
    if (info == nullptr) return std::nullopt;
    // The limit is the largest size_t, so only the header itself bounds how far MeasureDib reads.
    return MeasureDib(static_cast<const std::byte*>(info), std::numeric_limits<std::size_t>::max());
}

std::span<const std::byte> InfoBytes(const void* info, const DibMeasure& dib) {
    // These are the bytes up to the measure's tableEnd; the pixels are passed separately.
    return {static_cast<const std::byte*>(info), std::size_t(dib.tableEnd)};
}

// The bytes `lines` uncompressed scan lines take; a compressed DIB's own size.
std::size_t LineBytes(const DibMeasure& dib, std::uint64_t lines) {
    // For RLE compression the line count is ignored and the measured pixel size is used.
    if (dib.compression == DibCompression::kRle8 || dib.compression == DibCompression::kRle4) {
        return std::size_t(dib.pixelBytes);
    }
    // Rows are padded to 4 bytes: width 10 at 8 bits gives (80 + 31) / 32 * 4 = 12 bytes, so 5
    // lines take 60.
    const std::uint64_t stride = (std::uint64_t(std::uint32_t(dib.width)) * dib.bitCount + 31) / 32 * 4;
    return std::size_t(stride * lines);
}

// A negative height marks a top-down DIB. Negating in 64 bits keeps INT32_MIN from overflowing:
// -2147483648 gives 2147483648 rows.
std::uint64_t Rows(const DibMeasure& dib) { return dib.height < 0 ? -std::int64_t(dib.height) : dib.height; }

PaletteEntry ToEntry(const PALETTEENTRY& e) { return {e.peRed, e.peGreen, e.peBlue, e.peFlags}; }
PALETTEENTRY FromEntry(const PaletteEntry& e) { return {e.red, e.green, e.blue, e.flags}; }

// Copies exactly `count` entries, the number the engine reported, from `got` into the host's
// buffer.
UINT CopyOut(const std::vector<PaletteEntry>& got, UINT count, LPPALETTEENTRY entries) {
    for (UINT i = 0; i < count; ++i) entries[i] = FromEntry(got[i]);
    return count;
}

}  // namespace

extern "C" {

// Like many functions below, this one only converts handles with the native_handles helpers and
// forwards to the engine call of the same name.
DOZ2ORAR_API HDC DOZ2ORAR_CALL doz_GetDC(HWND window) { return ToHdc(Engine().GetDC(DisplayWindowOf(window))); }

DOZ2ORAR_API int DOZ2ORAR_CALL doz_ReleaseDC(HWND window, HDC dc) {
    return Engine().ReleaseDC(DisplayWindowOf(window), DcOf(dc));
}

DOZ2ORAR_API HDC DOZ2ORAR_CALL doz_CreateCompatibleDC(HDC dc) { return ToHdc(Engine().CreateCompatibleDC(DcOf(dc))); }

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_DeleteDC(HDC dc) { return Engine().DeleteDC(DcOf(dc)) ? TRUE : FALSE; }

DOZ2ORAR_API HGDIOBJ DOZ2ORAR_CALL doz_SelectObject(HDC dc, HGDIOBJ object) {
    return ToObject(Engine().SelectObject(DcOf(dc), ObjectOf(object)));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_DeleteObject(HGDIOBJ object) {
    return Engine().DeleteObject(ObjectOf(object)) ? TRUE : FALSE;
}

DOZ2ORAR_API HGDIOBJ DOZ2ORAR_CALL doz_GetStockObject(int which) { return ToObject(Engine().GetStockObject(which)); }

DOZ2ORAR_API HPALETTE DOZ2ORAR_CALL doz_CreatePalette(const LOGPALETTE* palette) {
    // Only version 0x300 LOGPALETTEs are accepted; any other version, or null, yields a null
    // palette.
    if (palette == nullptr || palette->palVersion != 0x300) return nullptr;
    // palNumEntries entries are read from palPalEntry, so the host must supply that many.
    std::vector<PaletteEntry> entries(palette->palNumEntries);
    const PALETTEENTRY* given = palette->palPalEntry;
    // Each PALETTEENTRY is copied field for field, flags included.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = ToEntry(given[i]);
    return static_cast<HPALETTE>(ToObject(Engine().CreatePalette(entries)));
}

DOZ2ORAR_API HPALETTE DOZ2ORAR_CALL doz_SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    // Any non-zero forceBackground counts as true; the palette that was selected before is
    // returned.
    return static_cast<HPALETTE>(ToObject(Engine().SelectPalette(DcOf(dc), ObjectOf(palette), forceBackground != FALSE)));
}

DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_RealizePalette(HDC dc) { return Engine().RealizePalette(DcOf(dc)); }

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_UnrealizeObject(HGDIOBJ object) {
    return Engine().UnrealizeObject(ObjectOf(object)) ? TRUE : FALSE;
}

DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                                     LPPALETTEENTRY entries) {
    // A null buffer asks for the palette's entry count, and start and count are then ignored.
    if (entries == nullptr) return Engine().PaletteEntryCount(ObjectOf(palette));
    std::vector<PaletteEntry> got(count);
    // The engine fills a buffer of `count` entries from `start` and returns how many it filled;
    // only that many reach the host.
    return CopyOut(got, Engine().GetPaletteEntries(ObjectOf(palette), start, got), entries);
}

DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_GetSystemPaletteEntries(HDC dc, UINT start, UINT count,
                                                           LPPALETTEENTRY entries) {
    GdiEngine& engine = Engine();
    // The system palette is the display's; the context must still be one.
    if (engine.GetDeviceCaps(DcOf(dc), gdi::kBitsPixel) == 0) return 0;
    if (entries == nullptr) {
        std::vector<PaletteEntry> all(256);
        // With a null buffer, all 256 entries are read from 0 and their number is returned,
        // whatever start and count say.
        return engine.GetSystemPaletteEntries(0, all);
    }
    std::vector<PaletteEntry> got(count);
    return CopyOut(got, engine.GetSystemPaletteEntries(start, got), entries);
}

DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    return Engine().GetNearestPaletteIndex(ObjectOf(palette), colour);
}

DOZ2ORAR_API HGDIOBJ DOZ2ORAR_CALL doz_GetCurrentObject(HDC dc, UINT type) {
    return ToObject(Engine().GetCurrentObject(DcOf(dc), type));
}

DOZ2ORAR_API DWORD DOZ2ORAR_CALL doz_GetObjectType(HGDIOBJ object) {
    // The raw handle value is passed on, not converted through ObjectOf.
    return Engine().GetObjectType(reinterpret_cast<std::uintptr_t>(object));
}

DOZ2ORAR_API HBITMAP DOZ2ORAR_CALL doz_CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                                     const void* bits, const BITMAPINFO* info, UINT usage) {
    // Only DIB_RGB_COLORS is accepted, and a null header fails even without CBM_INIT.
    if (header == nullptr || usage != gdi::kDibRgbColors) return nullptr;
    if ((init & gdi::kCbmInit) != 0) {
        // With CBM_INIT the size comes from `info`, not from `header`, and the pixel span is as
        // long as that measure says.
        const std::optional<DibMeasure> dib = Measure(info);
        if (!dib || bits == nullptr) return nullptr;
        const std::span<const std::byte> pixels(static_cast<const std::byte*>(bits), std::size_t(dib->pixelBytes));
        return static_cast<HBITMAP>(ToObject(Engine().CreateDIBitmap(DcOf(dc), InfoBytes(info, *dib), pixels)));
    }
    // Without CBM_INIT: a black bitmap of the header's size.
    BITMAPINFOHEADER black{};
    // It is measured as a 32-bit uncompressed DIB, so the zero-filled pixels decode to black
    // whatever bit count the host's header gave.
    black.biSize = sizeof black;
    black.biWidth = header->biWidth;
    black.biHeight = header->biHeight;
    black.biPlanes = 1;
    black.biBitCount = 32;
    black.biCompression = BI_RGB;
    const std::optional<DibMeasure> dib = Measure(&black);
    if (!dib) return nullptr;
    // The zeros are as many as the measure of this header says its pixels take.
    const std::vector<std::byte> zeros(std::size_t(dib->pixelBytes));
    return static_cast<HBITMAP>(ToObject(Engine().CreateDIBitmap(DcOf(dc), InfoBytes(&black, *dib), zeros)));
}

DOZ2ORAR_API HBITMAP DOZ2ORAR_CALL doz_CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                                       HANDLE section, DWORD) {
    // It is cleared first, so every failing path leaves the host's pointer null.
    if (bits != nullptr) *bits = nullptr;
    const std::optional<DibMeasure> dib = Measure(info);
    // File mappings as pixel memory are not offered.
    if (!dib || usage != gdi::kDibRgbColors || section != nullptr) return nullptr;
    const doz::platform::posix::DibSection made = Engine().CreateDIBSection(DcOf(dc), InfoBytes(info, *dib));
    // The pixel pointer is handed out only when a bitmap was made.
    if (bits != nullptr && made.bitmap != doz::platform::kNoObject) *bits = made.bits.data();
    return static_cast<HBITMAP>(ToObject(made.bitmap));
}

DOZ2ORAR_API int DOZ2ORAR_CALL doz_GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                                             LPBITMAPINFO info, UINT usage) {
    // Filling in the header alone (no bits) is not offered.
    const std::optional<DibMeasure> dib = Measure(info);
    // A measurable BITMAPINFO, a buffer and DIB_RGB_COLORS are all required.
    if (!dib || bits == nullptr || usage != gdi::kDibRgbColors) return 0;
    // The output span is as long as `lines` rows by LineBytes, so the host's buffer must hold that
    // much.
    const std::span<std::byte> out(static_cast<std::byte*>(bits), LineBytes(*dib, lines));
    return Engine().GetDIBits(DcOf(dc), ObjectOf(bitmap), start, lines, out, InfoBytes(info, *dib));
}

DOZ2ORAR_API int DOZ2ORAR_CALL doz_SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height,
                                                     int xSource, int ySource, UINT startScan, UINT lines,
                                                     const void* bits, const BITMAPINFO* info, UINT usage) {
    const std::optional<DibMeasure> dib = Measure(info);
    if (!dib || bits == nullptr || usage != gdi::kDibRgbColors) return 0;
    const std::uint64_t rows = startScan < Rows(*dib) ? std::min<std::uint64_t>(lines, Rows(*dib) - startScan) : 0;
    const std::span<const std::byte> in(static_cast<const std::byte*>(bits), LineBytes(*dib, rows));
    // The engine still receives the host's unclipped line count, and width and height are passed
    // as 32-bit signed values.
    return Engine().SetDIBitsToDevice(DcOf(dc), x, y, std::int32_t(width), std::int32_t(height), xSource, ySource,
                                      startScan, lines, in, InfoBytes(info, *dib));
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_BitBlt(HDC destination, int x, int y, int width, int height, HDC source,
                                           int xSource, int ySource, DWORD rop) {
    return Engine().BitBlt(DcOf(destination), x, y, width, height, DcOf(source), xSource, ySource, rop) ? TRUE
                                                                                                        : FALSE;
}

DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GdiFlush(void) { return Engine().GdiFlush() ? TRUE : FALSE; }

DOZ2ORAR_API COLORREF DOZ2ORAR_CALL doz_GetPixel(HDC dc, int x, int y) { return Engine().GetPixel(DcOf(dc), x, y); }

// This is also the call that doz_GetSystemPaletteEntries uses to test for a live device context.
DOZ2ORAR_API int DOZ2ORAR_CALL doz_GetDeviceCaps(HDC dc, int index) { return Engine().GetDeviceCaps(DcOf(dc), index); }

}  // extern "C"
