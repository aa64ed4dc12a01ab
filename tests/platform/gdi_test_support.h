// Small pictures for the display engine's tests: DIBs made byte by byte and
// windows read back.
#pragma once

#include <cstdint>
#include <vector>

#include "dib_builder.h"
#include "platform/posix/display/gdi_engine.h"

namespace doz::test {

struct TestDib {
    std::vector<std::byte> info;
    std::vector<std::byte> bits;
};

// A top-down 32-bit DIB of `width` x rows with `pixels` (0x00RRGGBB).
inline TestDib Rgb32Dib(std::int32_t width, const std::vector<std::uint32_t>& pixels) {
    const auto rows = std::int32_t(pixels.size()) / width;
    TestDib dib{HeaderBytes({.width = width, .height = -rows, .bitCount = 32}), {}};
    for (std::uint32_t p : pixels) AppendLe32(dib.bits, p);
    return dib;
}

// A bottom-up 8-bit DIB with a colour table; `indices` top row first.
inline TestDib Index8Dib(std::int32_t width, std::initializer_list<std::uint32_t> table,
                         const std::vector<std::uint8_t>& indices) {
    const auto rows = std::int32_t(indices.size()) / width;
    TestDib dib{HeaderBytes({.width = width, .height = rows, .bitCount = 8,
                             .coloursUsed = std::uint32_t(table.size())}),
                {}};
    AppendColours(dib.info, table);
    const std::size_t stride = (std::size_t(width) + 3) / 4 * 4;
    for (std::int32_t row = rows - 1; row >= 0; --row) {
        for (std::int32_t x = 0; x < width; ++x) dib.bits.push_back(std::byte(indices[std::size_t(row * width + x)]));
        dib.bits.resize(dib.bits.size() + stride - std::size_t(width));
    }
    return dib;
}

// A window of the engine with its device context, given back at the end.
class TestWindow {
public:
    TestWindow(platform::posix::GdiEngine& engine, std::int32_t width, std::int32_t height)
        : engine_(engine), window_(engine.CreateWindowSurface(width, height)), dc_(engine.GetDC(window_)) {}
    ~TestWindow() {
        engine_.ReleaseDC(window_, dc_);
        engine_.DestroyWindowSurface(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    platform::WindowHandle Handle() const { return window_; }
    platform::DeviceContext Dc() const { return dc_; }
    std::vector<std::uint32_t> Picture() const { return engine_.WindowPicture(window_)->pixels; }

private:
    platform::posix::GdiEngine& engine_;
    platform::WindowHandle window_;
    platform::DeviceContext dc_;
};

// A device bitmap made from `dib` through `dc`, selected into a memory
// device context of its own.
class TestBitmap {
public:
    TestBitmap(platform::posix::GdiEngine& engine, platform::DeviceContext dc, const TestDib& dib)
        : engine_(engine),
          bitmap_(engine.CreateDIBitmap(dc, dib.info, dib.bits)),
          dc_(engine.CreateCompatibleDC(dc)),
          previous_(engine.SelectObject(dc_, bitmap_)) {}
    ~TestBitmap() {
        engine_.SelectObject(dc_, previous_);
        engine_.DeleteDC(dc_);
        engine_.DeleteObject(bitmap_);
    }
    TestBitmap(const TestBitmap&) = delete;
    TestBitmap& operator=(const TestBitmap&) = delete;

    platform::GdiObject Bitmap() const { return bitmap_; }
    platform::DeviceContext Dc() const { return dc_; }

private:
    platform::posix::GdiEngine& engine_;
    platform::GdiObject bitmap_;
    platform::DeviceContext dc_;
    platform::GdiObject previous_;
};

}  // namespace doz::test
