// The DLL's bitmap family over Wine's GDI on a real X display (label display).
// scripts/test-win32.sh runs these tests twice, on a 24-bit true-colour
// screen and on an 8-bit palette screen, with DOZ_DISPLAY_DEPTH naming the
// depth it started; the tests check that the screen is of that kind and hold
// each display to what Wine gives there (see README.md beside this file).
//
// Every test is a process of its own (CTest runs each case apart), so each
// starts with the library's shared palette as loaded: one black entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doz2orar.h"
#include "frame/cp932.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

// ---------------------------------------------------------------------------
// The screen.

enum class Screen { TrueColour, Palette };

// What Wine reports for the screen of each depth the script starts.
struct ScreenFacts {
    int bitsPixel;
    bool rcPalette;
    int sizePalette;
    int numReserved;
    int numColors;
};

constexpr ScreenFacts kTrueColourFacts{32, false, 0, 20, -1};
constexpr ScreenFacts kPaletteFacts{8, true, 256, 20, -1};

constexpr char kNeedsDepth[] =
    "DOZ_DISPLAY_DEPTH must be 24 or 8: these tests run on the displays that "
    "scripts/test-win32.sh starts (label display)";

std::optional<Screen> ScreenAskedFor() {
    const char* depth = std::getenv("DOZ_DISPLAY_DEPTH");
    if (depth == nullptr) return std::nullopt;
    if (std::strcmp(depth, "24") == 0) return Screen::TrueColour;
    if (std::strcmp(depth, "8") == 0) return Screen::Palette;
    return std::nullopt;
}

const ScreenFacts& FactsOf(Screen screen) {
    return screen == Screen::Palette ? kPaletteFacts : kTrueColourFacts;
}

// ---------------------------------------------------------------------------
// Colours, pictures and bitmap elements.

using Colour = std::uint32_t;  // 0xRRGGBB

constexpr Colour Rgb(int r, int g, int b) { return Colour(r) << 16 | Colour(g) << 8 | Colour(b); }
constexpr int Red(Colour c) { return int(c >> 16 & 0xFF); }
constexpr int Green(Colour c) { return int(c >> 8 & 0xFF); }
constexpr int Blue(Colour c) { return int(c & 0xFF); }

std::string Hex(Colour c) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(c & 0xFFFFFF));
    return text;
}

// One entry of a colour-use table.
struct Use {
    Colour colour;
    std::int32_t weight;
    std::uint8_t fourth = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;  // top row first
    int bitsPerPixel = 8;        // 4, 8 or 24
    bool topDown = false;        // stored with a negative height

    Colour At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

void Put16(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b[at + std::size_t(i)] = std::byte(v >> (8 * i));
}
void Put32(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::byte(v >> (8 * i));
}

// A BMP file of `picture` followed by a colour-use block listing `uses`; the
// block has room for one entry at least, as an element must.
std::vector<std::byte> BitmapElement(const Picture& picture, const std::vector<Use>& uses) {
    std::vector<Colour> table;
    if (picture.bitsPerPixel <= 8) {
        for (Colour c : picture.pixels) {
            if (std::find(table.begin(), table.end(), c) == table.end()) table.push_back(c);
        }
        if (table.empty()) table.push_back(0);
    }
    const std::size_t rowBytes = std::size_t((picture.width * picture.bitsPerPixel + 31) / 32 * 4);
    const std::size_t headers = 14 + 40 + 4 * table.size();
    const std::size_t bitsEnd = headers + rowBytes * std::size_t(picture.height);
    std::vector<std::byte> b(bitsEnd + 8 + 8 * std::max<std::size_t>(uses.size(), 1));

    std::memcpy(b.data(), "BM", 2);
    Put32(b, 2, std::uint32_t(bitsEnd));  // where the colour-use block starts
    Put32(b, 10, std::uint32_t(headers));
    Put32(b, 14, 40);
    Put32(b, 18, std::uint32_t(picture.width));
    Put32(b, 22, std::uint32_t(picture.topDown ? -picture.height : picture.height));
    Put16(b, 26, 1);
    Put16(b, 28, std::uint32_t(picture.bitsPerPixel));
    Put32(b, 46, std::uint32_t(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::size_t at = 54 + 4 * i;  // RGBQUAD: blue, green, red, 0
        b[at] = std::byte(Blue(table[i]));
        b[at + 1] = std::byte(Green(table[i]));
        b[at + 2] = std::byte(Red(table[i]));
    }
    for (int stored = 0; stored < picture.height; ++stored) {
        const int y = picture.topDown ? stored : picture.height - 1 - stored;
        const std::size_t row = headers + rowBytes * std::size_t(stored);
        for (int x = 0; x < picture.width; ++x) {
            const Colour c = picture.At(x, y);
            if (picture.bitsPerPixel == 24) {
                const std::size_t at = row + 3 * std::size_t(x);
                b[at] = std::byte(Blue(c));
                b[at + 1] = std::byte(Green(c));
                b[at + 2] = std::byte(Red(c));
                continue;
            }
            const auto index = std::uint8_t(std::find(table.begin(), table.end(), c) - table.begin());
            if (picture.bitsPerPixel == 8) {
                b[row + std::size_t(x)] = std::byte(index);
            } else {
                const std::size_t at = row + std::size_t(x / 2);
                b[at] |= std::byte(x % 2 == 0 ? index << 4 : index);
            }
        }
    }
    std::memcpy(b.data() + bitsEnd, "WPAL", 4);
    Put32(b, bitsEnd + 4, std::uint32_t(uses.size()));
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const std::size_t at = bitsEnd + 8 + 8 * i;
        b[at] = std::byte(Red(uses[i].colour));
        b[at + 1] = std::byte(Green(uses[i].colour));
        b[at + 2] = std::byte(Blue(uses[i].colour));
        b[at + 3] = std::byte(uses[i].fourth);
        Put32(b, at + 4, std::uint32_t(uses[i].weight));
    }
    return b;
}

// A small picture whose pixels are all different (up to `colours` of them).
Picture Distinct(int width, int height, int bitsPerPixel, int colours, bool topDown = false) {
    Picture p{width, height, {}, bitsPerPixel, topDown};
    for (int i = 0; i < width * height; ++i) {
        const int k = i % colours;
        p.pixels.push_back(Rgb((k * 37 + 11) & 0xFF, (k * 91 + 200) & 0xFF, (k * 53 + 7) & 0xFF));
    }
    return p;
}

// The colour-use entries of a picture: each colour once, weight by count.
std::vector<Use> UsesOf(const Picture& picture) {
    std::map<Colour, std::int32_t> counts;
    for (Colour c : picture.pixels) ++counts[c];
    std::vector<Use> uses;
    for (const auto& [colour, count] : counts) uses.push_back({colour, count});
    return uses;
}

// ---------------------------------------------------------------------------
// A startup-file tree whose bitmap folder the test fills, opened as a source.

std::string ErrorText() {
    char buffer[512];
    const int length = Vuv2GetErrorText(buffer, sizeof buffer);
    return std::string(buffer, std::size_t(std::max(length, 0)));
}

class Game {
public:
    Game() {
        const std::string startup = dir_.WriteText(
            "GAME.INI", "[Path]\r\nScenario=" + dir_.Native("s") + "\r\nBitmap=" + dir_.Native("b") + "\r\n");
        source_ = Vuv2Open(startup.c_str());
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() {
        for (HADIB image : open_) DibClose(image);
        if (source_ != nullptr) Vuv2Close(source_);
    }

    HVUV2 Source() const { return source_; }
    std::string BitmapPath(const std::string& name) const { return dir_.Native("b\\" + name + ".bmp"); }
    void Write(const std::string& name, const std::vector<std::byte>& bytes) {
        dir_.Write("b/" + name + ".bmp", bytes);
    }
    // Writes the element and opens it; null (with the error text) on failure.
    HADIB Open(const std::string& name, const std::vector<std::byte>& bytes) {
        Write(name, bytes);
        HADIB image = DibOpen(source_, name.c_str());
        if (image != nullptr) open_.push_back(image);
        return image;
    }
    int Close(HADIB image) {
        open_.erase(std::remove(open_.begin(), open_.end(), image), open_.end());
        return DibClose(image);
    }

private:
    TempDir dir_;
    HVUV2 source_ = nullptr;
    std::vector<HADIB> open_;
};

// ---------------------------------------------------------------------------
// A shown top-level window, made the foreground window, with its DC.

constexpr int kWindowWidth = 96;
constexpr int kWindowHeight = 64;

class TestWindow {
public:
    TestWindow() {
        static const ATOM kClass = [] {
            WNDCLASSA c{};
            c.lpfnWndProc = DefWindowProcA;
            c.hInstance = GetModuleHandleA(nullptr);
            c.lpszClassName = "DozDibDisplayTest";
            return RegisterClassA(&c);
        }();
        static_cast<void>(kClass);
        hwnd_ = CreateWindowExA(0, "DozDibDisplayTest", "dib display test", WS_POPUP | WS_VISIBLE, 0, 0,
                                kWindowWidth, kWindowHeight, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
        if (hwnd_ == nullptr) return;
        SetForegroundWindow(hwnd_);
        dc_ = GetDC(hwnd_);
        ValidateRect(hwnd_, nullptr);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    // The window stays until the process ends: without a window manager,
    // Wine's DestroyWindow waits two seconds for the X window to withdraw.
    ~TestWindow() {
        if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
    }

    HWND Handle() const { return hwnd_; }
    HDC Dc() const { return dc_; }
    bool NeedsPainting() const {
        RECT r{};
        return GetUpdateRect(hwnd_, &r, FALSE) != FALSE;
    }

private:
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// The base of every test here: the screen the run asks for, and a window.
class DisplayTest : public ::testing::Test {
protected:
    Screen screen = Screen::TrueColour;
    std::optional<TestWindow> window;

    void SetUp() override {
        const std::optional<Screen> asked = ScreenAskedFor();
        ASSERT_TRUE(asked.has_value()) << kNeedsDepth;
        screen = *asked;
        window.emplace();
        ASSERT_NE(window->Handle(), nullptr) << "no window (no X display?): " << kNeedsDepth;
        ASSERT_NE(window->Dc(), nullptr);
        ASSERT_EQ(GetDeviceCaps(window->Dc(), BITSPIXEL), FactsOf(screen).bitsPixel)
            << "the screen is not of the depth DOZ_DISPLAY_DEPTH names";
    }
    HDC Dc() const { return window->Dc(); }
    bool PaletteScreen() const { return screen == Screen::Palette; }
};

// ---------------------------------------------------------------------------
// Pixels: a 32-bit DIB section to read from or write to a DC.

class PixelBuffer {
public:
    PixelBuffer(HDC like, int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        dc_ = CreateCompatibleDC(like);
        old_ = SelectObject(dc_, bitmap_);
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }

    bool Valid() const { return bits_ != nullptr && dc_ != nullptr; }
    HDC Dc() const { return dc_; }
    Colour& At(int x, int y) { return bits_[y * width_ + x]; }
    Colour Get(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
    void ReadFrom(HDC dc) {
        BitBlt(dc_, 0, 0, width_, height_, dc, 0, 0, SRCCOPY);
        GdiFlush();
    }
    void WriteTo(HDC dc) {
        GdiFlush();
        BitBlt(dc, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
        GdiFlush();
    }

private:
    int width_;
    int height_;
    HBITMAP bitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A destination pattern in which every bit of every channel varies.
Colour Background(int x, int y) {
    return Rgb((x * 29 + y * 3) & 0xFF, (y * 41 + x * 7 + 0x5A) & 0xFF, (x * y * 13 + 0xA5) & 0xFF);
}

// ---------------------------------------------------------------------------
// Palettes.

std::vector<Colour> ColoursOf(HPALETTE palette) {
    const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
    std::vector<PALETTEENTRY> entries(count);
    if (count != 0) GetPaletteEntries(palette, 0, count, entries.data());
    std::vector<Colour> colours;
    for (const PALETTEENTRY& e : entries) {
        EXPECT_EQ(e.peFlags, 0) << "entry " << colours.size() << " carries flags";
        colours.push_back(Rgb(e.peRed, e.peGreen, e.peBlue));
    }
    return colours;
}

std::vector<Colour> SystemPalette(HDC dc, UINT* returned = nullptr) {
    PALETTEENTRY entries[256] = {};
    const UINT count = GetSystemPaletteEntries(dc, 0, 256, entries);
    if (returned != nullptr) *returned = count;
    std::vector<Colour> colours;
    for (const PALETTEENTRY& e : entries) colours.push_back(Rgb(e.peRed, e.peGreen, e.peBlue));
    return colours;
}

// "10-19,30" for the indices 10 to 19 and 30.
std::string Ranges(const std::vector<int>& indices) {
    std::string text;
    for (std::size_t i = 0; i < indices.size();) {
        std::size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) ++j;
        if (!text.empty()) text += ",";
        text += std::to_string(indices[i]);
        if (j > i) text += "-" + std::to_string(indices[j]);
        i = j + 1;
    }
    return text;
}

std::vector<int> ChangedIndices(const std::vector<Colour>& before, const std::vector<Colour>& after) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(int(i));
    }
    return changed;
}

HPALETTE MakePalette(const std::vector<Colour>& colours) {
    std::vector<std::byte> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colours.size());
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        logical->palPalEntry[i] = {BYTE(Red(colours[i])), BYTE(Green(colours[i])), BYTE(Blue(colours[i])), 0};
    }
    return CreatePalette(logical);
}

// N colours that no system palette of Wine holds (green 0x11 appears in none).
std::vector<Colour> NewColours(int n) {
    std::vector<Colour> colours;
    for (int i = 0; i < n; ++i) colours.push_back(Rgb(i, 0x11, 0x23));
    return colours;
}

HPALETTE CurrentPalette(HDC dc) { return static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL)); }


// ---------------------------------------------------------------------------
// What Wine gives on each screen, printed and held (README.md lists them).

constexpr Colour kStaticEntries[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

using WineScreen = DisplayTest;

TEST_F(WineScreen, DeviceCapsAreThoseOfTheScreenKind) {
    const ScreenFacts& want = FactsOf(screen);
    const int rasterCaps = GetDeviceCaps(Dc(), RASTERCAPS);
    std::printf("figures: BITSPIXEL %d PLANES %d RC_PALETTE %d SIZEPALETTE %d NUMRESERVED %d NUMCOLORS %d COLORRES %d\n",
                GetDeviceCaps(Dc(), BITSPIXEL), GetDeviceCaps(Dc(), PLANES), (rasterCaps & RC_PALETTE) != 0,
                GetDeviceCaps(Dc(), SIZEPALETTE), GetDeviceCaps(Dc(), NUMRESERVED), GetDeviceCaps(Dc(), NUMCOLORS),
                GetDeviceCaps(Dc(), COLORRES));
    EXPECT_EQ(GetDeviceCaps(Dc(), BITSPIXEL), want.bitsPixel);
    EXPECT_EQ((rasterCaps & RC_PALETTE) != 0, want.rcPalette);
    EXPECT_EQ(GetDeviceCaps(Dc(), SIZEPALETTE), want.sizePalette);
    EXPECT_EQ(GetDeviceCaps(Dc(), NUMRESERVED), want.numReserved);
    EXPECT_EQ(GetDeviceCaps(Dc(), NUMCOLORS), want.numColors);
}

TEST_F(WineScreen, SystemPaletteStartsWithTheTwentyStaticColours) {
    UINT returned = 0;
    const std::vector<Colour> system = SystemPalette(Dc(), &returned);
    std::printf("figures: GetSystemPaletteEntries returns %u\n", returned);
    for (std::size_t i = 0; i < system.size(); ++i) {
        std::printf("%s%3zu:%s", i % 8 == 0 ? "figures:" : "", i, Hex(system[i]).c_str());
        std::printf(i % 8 == 7 ? "\n" : " ");
    }
    EXPECT_EQ(returned, PaletteScreen() ? 256u : 0u);
    // Wine fills the buffer with the static colours on either screen.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Hex(system[std::size_t(i)]), Hex(kStaticEntries[i])) << "entry " << i;
        EXPECT_EQ(Hex(system[std::size_t(246 + i)]), Hex(kStaticEntries[10 + i])) << "entry " << 246 + i;
    }
}

// Realizing a palette of N colours new to the system palette, in a process
// that has realized nothing before, or after a foreground realization of
// other new colours.
struct RealizeCase {
    const char* name;
    int colours;
    bool foreground;
    int foregroundBefore;  // other new colours realized in the foreground first
    // On the palette screen: the count of the first realization, of a second
    // one of the same palette, of a new palette object with the same colours,
    // how many of the colours the system palette then holds exactly, and the
    // system entries the first realization changed.
    UINT first;
    UINT again;
    UINT newObject;
    int held;
    const char* claimed;
};

class WineRealization : public DisplayTest, public ::testing::WithParamInterface<RealizeCase> {};

TEST_P(WineRealization, CountsAndClaimedEntries) {
    const RealizeCase& c = GetParam();
    if (c.foreground) {
        ASSERT_EQ(GetForegroundWindow(), window->Handle());
    }
    const std::vector<Colour> colours = NewColours(c.colours);
    HPALETTE earlier = nullptr;
    if (c.foregroundBefore > 0) {
        std::vector<Colour> others;
        for (int i = 0; i < c.foregroundBefore; ++i) others.push_back(Rgb(i, 0x13, 0x29));
        earlier = MakePalette(others);
        HPALETTE previous = SelectPalette(Dc(), earlier, FALSE);
        EXPECT_EQ(RealizePalette(Dc()), PaletteScreen() ? UINT(c.foregroundBefore) : 0u);
        SelectPalette(Dc(), previous, TRUE);
    }
    const std::vector<Colour> before = SystemPalette(Dc());

    HPALETTE palette = MakePalette(colours);
    ASSERT_NE(palette, nullptr);
    HPALETTE previous = SelectPalette(Dc(), palette, c.foreground ? FALSE : TRUE);
    const UINT first = RealizePalette(Dc());
    const std::vector<Colour> after = SystemPalette(Dc());
    const UINT again = RealizePalette(Dc());
    SelectPalette(Dc(), previous, TRUE);

    HPALETTE twin = MakePalette(colours);
    SelectPalette(Dc(), twin, c.foreground ? FALSE : TRUE);
    const UINT newObject = RealizePalette(Dc());
    SelectPalette(Dc(), previous, TRUE);
    DeleteObject(twin);
    DeleteObject(palette);
    if (earlier != nullptr) DeleteObject(earlier);

    int held = 0;
    for (Colour colour : colours) held += std::find(after.begin(), after.end(), colour) != after.end();
    const std::string claimed = Ranges(ChangedIndices(before, after));
    std::printf("figures: %d before, N=%d %s first=%u again=%u newObject=%u held=%d claimed=%s\n", c.foregroundBefore, c.colours,
                c.foreground ? "foreground" : "background", first, again, newObject, held,
                claimed.empty() ? "none" : claimed.c_str());

    if (PaletteScreen()) {
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(again, c.again);
        EXPECT_EQ(newObject, c.newObject);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(claimed, c.claimed);
    } else {
        // A true-colour screen has a fixed palette: nothing is ever realized.
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(again, 0u);
        EXPECT_EQ(newObject, 0u);
        EXPECT_EQ(claimed, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wine, WineRealization,
    ::testing::Values(RealizeCase{"Foreground1", 1, true, 0, 1, 0, 1, 1, "10"},
                      RealizeCase{"Background1", 1, false, 0, 1, 0, 1, 1, "10"},
                      RealizeCase{"Foreground10", 10, true, 0, 10, 0, 10, 10, "10-19"},
                      RealizeCase{"Background10", 10, false, 0, 10, 0, 10, 10, "10-19"},
                      RealizeCase{"Foreground236", 236, true, 0, 236, 0, 236, 172, "10-95,160-245"},
                      RealizeCase{"Background236", 236, false, 0, 236, 0, 236, 172, "10-95,160-245"},
                      // A foreground realization frees what the earlier one
                      // took; a background one takes what is still free.
                      RealizeCase{"Foreground10AfterForeground10", 10, true, 10, 10, 0, 10, 10, "10-19"},
                      RealizeCase{"Background10AfterForeground10", 10, false, 10, 10, 0, 10, 10, "20-29"},
                      RealizeCase{"Background10AfterForeground236", 10, false, 236, 10, 0, 10, 0, ""}),
    [](const ::testing::TestParamInfo<RealizeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The shared palette as a DC holds it during a session.

// The i-th of many colours: all different, none equal to the named ones.
constexpr Colour Filler(int i) { return Rgb(i, 0x40, 0x80); }
constexpr Colour kA = 0x102030, kB = 0x405060, kC = 0x708090, kD = 0xA0B0C0;

// One step: open an image with these colour uses, or close the image that
// step `closes` opened.
struct SlotStep {
    std::vector<Use> opens;
    int closes = -1;
};

struct SlotCase {
    const char* name;
    std::vector<SlotStep> steps;
    std::vector<Colour> palette;  // by slot
};

std::vector<Use> Many(int count, int firstWeight, int step) {
    std::vector<Use> uses;
    for (int i = 0; i < count; ++i) uses.push_back({Filler(i), firstWeight + step * i});
    return uses;
}

// The colours of Many(count, ...), heaviest first.
std::vector<Colour> ManyHeaviestFirst(int count) {
    std::vector<Colour> colours;
    for (int i = count - 1; i >= 0; --i) colours.push_back(Filler(i));
    return colours;
}

template <typename... Parts>
std::vector<Colour> Join(Parts... parts) {
    std::vector<Colour> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

std::vector<SlotCase> SlotCases() {
    const Colour y1 = Rgb(200, 0, 0), y2 = Rgb(0, 0, 200);
    const Colour x1 = Rgb(0, 10, 190), x2 = Rgb(190, 10, 0);
    std::vector<Use> heavyAndTwoLight = Many(234, 1000, 1);
    heavyAndTwoLight.push_back({y1, 50});
    heavyAndTwoLight.push_back({y2, 40});
    return {
        {"NoColoursLeaveOneBlackEntry", {}, {0x000000}},
        {"FirstImageHeaviestFirst", {{{{kA, 10}, {kB, 30}, {kC, 20}}}}, {kB, kC, kA}},
        {"WeightZeroAddsNothing", {{{{kA, 5}, {kB, 0}, {kC, 7}}}}, {kC, kA}},
        {"SharedColourHasOneSlotNewcomersNumberedOn",
         {{{{kA, 10}, {kB, 20}}}, {{{kC, 5}, {kA, 100}, {kD, 50}}}},
         {kB, kA, kD, kC}},
        {"FourthByteMakesTwoColours", {{{{kA, 10, 0}, {kA, 20, 1}}}}, {kA, kA}},
        {"ClosingKeepsSlotsAndSize", {{{{kA, 10}, {kB, 20}}}, {{{kC, 30}}}, {{}, 0}}, {kB, kA, kC}},
        // Full: the first colour, light after its image is closed, sits in
        // slot 0; a newcomer heavier than it takes slot 0.
        {"NewcomerTakesTheLightestSlotWhenFull",
         {{{{kA, 10000}}}, {Many(235, 500, 1)}, {{}, 0}, {{{kD, 3}}}},
         Join(std::vector<Colour>{kD}, ManyHeaviestFirst(235))},
        // Two displaced colours: the heavier (y1, slot 234) hands its slot to
        // its nearest newcomer x2 though x1 is heavier; x1 gets y2's slot.
        {"DisplacedSlotsGoToTheNearestNewcomer",
         {{heavyAndTwoLight}, {{{x1, 70}, {x2, 60}}}},
         Join(ManyHeaviestFirst(234), std::vector<Colour>{x2, x1})},
    };
}

class SharedPaletteInTheDc : public DisplayTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SharedPaletteInTheDc, HoldsTheColourUsesOnStableSlots) {
    const SlotCase& c = GetParam();
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    const Picture tiny = Distinct(2, 2, 8, 4);
    std::vector<HADIB> images;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const SlotStep& step = c.steps[i];
        if (step.closes >= 0) {
            ASSERT_EQ(game.Close(images[std::size_t(step.closes)]), 1) << ErrorText();
            images.push_back(nullptr);
            continue;
        }
        images.push_back(game.Open("IMG" + std::to_string(i), BitmapElement(tiny, step.opens)));
        ASSERT_NE(images.back(), nullptr) << ErrorText();
    }
    // The session is that of an image without colour uses: it adds nothing.
    HADIB reader = game.Open("READER", BitmapElement(tiny, {}));
    ASSERT_NE(reader, nullptr) << ErrorText();

    HPALETTE before = CurrentPalette(Dc());
    ASSERT_EQ(DibBeginPaint(reader, Dc()), 1) << ErrorText();
    HPALETTE shared = CurrentPalette(Dc());
    EXPECT_NE(shared, before);
    const std::vector<Colour> colours = ColoursOf(shared);
    ASSERT_EQ(colours.size(), c.palette.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(Hex(colours[i]), Hex(c.palette[i])) << "slot " << i;
    }
    ASSERT_EQ(DibEndPaint(reader), 1) << ErrorText();
    EXPECT_EQ(CurrentPalette(Dc()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedPaletteInTheDc, ::testing::ValuesIn(SlotCases()),
                         [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });


// A session realizes the shared palette as a background palette: on the
// palette screen its colours are then in the system palette.
TEST_F(DisplayTest, SessionRealizesTheSharedPaletteIntoTheSystemPalette) {
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    std::vector<Use> uses;
    for (int i = 0; i < 10; ++i) uses.push_back({Rgb(3 * i + 1, 0x11, 0x77), 100 - i});
    HADIB image = game.Open("TEN", BitmapElement(Distinct(2, 2, 8, 4), uses));
    ASSERT_NE(image, nullptr) << ErrorText();

    const std::vector<Colour> before = SystemPalette(Dc());
    ASSERT_EQ(DibBeginPaint(image, Dc()), 1) << ErrorText();
    UINT returned = 0;
    const std::vector<Colour> after = SystemPalette(Dc(), &returned);
    ASSERT_EQ(DibEndPaint(image), 1) << ErrorText();

    std::vector<int> where;
    for (const Use& use : uses) {
        const auto it = std::find(after.begin(), after.end(), use.colour);
        where.push_back(it == after.end() ? -1 : int(it - after.begin()));
    }
    const std::string changed = Ranges(ChangedIndices(before, after));
    std::printf("figures: after DibBeginPaint GetSystemPaletteEntries returns %u; colours at %s; changed %s\n",
                returned, Ranges(where).c_str(), changed.empty() ? "none" : changed.c_str());
    if (PaletteScreen()) {
        EXPECT_EQ(returned, 256u);
        EXPECT_EQ(Ranges(where), "10-19");
    } else {
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(changed, "");
    }
}

// PalChangePalette on a real window: what RealizePalette counts decides the
// result and the redraw. Each step's result is given per screen.
struct ChangeStep {
    const char* what;
    int openColours;  // open an image with this many new colours first (-1: none)
    BOOL forceBackground;
    BOOL onTrueColour;
    BOOL onPalette;
};

struct ChangeCase {
    const char* name;
    std::vector<ChangeStep> steps;
};

class PalChangePaletteOnAWindow : public DisplayTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PalChangePaletteOnAWindow, ReturnsAndRedrawsAsTheRealizationCounts) {
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    int opened = 0;
    int nextColour = 0;
    for (const ChangeStep& step : GetParam().steps) {
        SCOPED_TRACE(step.what);
        if (step.openColours >= 0) {
            std::vector<Use> uses;
            for (int i = 0; i < step.openColours; ++i, ++nextColour) {
                uses.push_back({Rgb(nextColour, 0x11, 0x55), 50 + i});
            }
            ASSERT_NE(game.Open("IMG" + std::to_string(opened++), BitmapElement(Distinct(2, 2, 8, 4), uses)),
                      nullptr)
                << ErrorText();
        }
        ValidateRect(window->Handle(), nullptr);
        ASSERT_FALSE(window->NeedsPainting());
        const BOOL want = PaletteScreen() ? step.onPalette : step.onTrueColour;
        EXPECT_EQ(PalChangePalette(window->Handle(), step.forceBackground), want);
        EXPECT_EQ(window->NeedsPainting(), want != FALSE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PalChangePaletteOnAWindow,
    ::testing::Values(
        ChangeCase{"ForegroundThenUnchanged",
                   {{"a first image", 3, FALSE, FALSE, TRUE},
                    {"nothing changed", -1, FALSE, FALSE, FALSE},
                    {"a second image", 4, FALSE, FALSE, TRUE},
                    {"nothing changed again", -1, FALSE, FALSE, FALSE}}},
        ChangeCase{"BackgroundThenUnchanged",
                   {{"a first image", 3, TRUE, FALSE, TRUE},
                    {"nothing changed", -1, TRUE, FALSE, FALSE},
                    {"an image without colours", 0, TRUE, FALSE, TRUE},
                    {"nothing changed again", -1, TRUE, FALSE, FALSE}}},
        ChangeCase{"NoImageRealizesTheBlackEntry",
                   {{"the palette as loaded", -1, FALSE, FALSE, TRUE},
                    {"nothing changed", -1, FALSE, FALSE, FALSE}}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });


// ---------------------------------------------------------------------------
// Pixels on the true-colour screen: the BMP's own colours, combined with the
// destination by the raster operation.

struct Rop {
    const char* name;
    DWORD code;
    Colour (*apply)(Colour source, Colour destination);
    bool readsSource = true;
};

constexpr Rop kRops[] = {
    {"SRCCOPY", SRCCOPY, [](Colour s, Colour) { return s; }},
    {"SRCPAINT", SRCPAINT, [](Colour s, Colour d) { return s | d; }},
    {"SRCAND", SRCAND, [](Colour s, Colour d) { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](Colour s, Colour d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](Colour s, Colour d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](Colour s, Colour) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](Colour s, Colour d) { return ~(s | d); }},
    {"MERGEPAINT", MERGEPAINT, [](Colour s, Colour d) { return ~s | d; }},
    {"DSTINVERT", DSTINVERT, [](Colour, Colour d) { return ~d; }, false},
    {"BLACKNESS", BLACKNESS, [](Colour, Colour) { return Colour(0); }, false},
    {"WHITENESS", WHITENESS, [](Colour, Colour) { return Colour(0xFFFFFF); }, false},
};

struct Placement {
    const char* name;
    int x;
    int y;
    std::optional<RECT> source;  // none: the whole image
};

struct PixelCase {
    const char* name;
    Picture picture;
    bool intoMemoryDc;  // a memory DC holding a DIB section, else the window's DC
};

class PaintedPixels : public DisplayTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PaintedPixels, AreTheImageCombinedWithTheDestinationByTheRop) {
    if (PaletteScreen()) {
        GTEST_SKIP() << "Wine does not map DIB colours onto a realized palette: pixels are checked on true colour";
    }
    const PixelCase& c = GetParam();
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    HADIB image = game.Open("PIC", BitmapElement(c.picture, UsesOf(c.picture)));
    ASSERT_NE(image, nullptr) << ErrorText();

    PixelBuffer background(Dc(), kWindowWidth, kWindowHeight);
    PixelBuffer result(Dc(), kWindowWidth, kWindowHeight);
    PixelBuffer memoryTarget(Dc(), kWindowWidth, kWindowHeight);
    ASSERT_TRUE(background.Valid() && result.Valid() && memoryTarget.Valid());
    GdiFlush();
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) background.At(x, y) = Background(x, y);
    }
    HDC target = c.intoMemoryDc ? memoryTarget.Dc() : Dc();

    const int w = c.picture.width, h = c.picture.height;
    const Placement placements[] = {
        {"whole image at (5, 3)", 5, 3, std::nullopt},
        {"part (1, 1)-(w-1, h-1) at (40, 20)", 40, 20, RECT{1, 1, w - 1, h - 1}},
        {"bottom-right corner at (70, 50)", 70, 50, RECT{w - 2, h - 2, w, h}},
    };
    for (const Rop& rop : kRops) {
        for (const Placement& at : placements) {
            SCOPED_TRACE(std::string(rop.name) + ", " + at.name);
            background.WriteTo(target);
            ASSERT_EQ(DibBeginPaint(image, target), 1) << ErrorText();
            const RECT* source = at.source ? &*at.source : nullptr;
            ASSERT_EQ(DibPaint(image, at.x, at.y, source, rop.code), 1) << ErrorText();
            ASSERT_EQ(DibEndPaint(image), 1) << ErrorText();
            result.ReadFrom(target);

            // Painted whole, a top-down image passes its negative stored
            // height to BitBlt. Wine then takes destination rows y-h+1..y
            // and source rows -h+1..0: an operation that reads the source
            // draws only where it exists, row 0 on row y; one that does not
            // draws every destination row.
            const bool negativeHeight = c.picture.topDown && !at.source;
            const RECT part = at.source.value_or(RECT{0, 0, w, h});
            int wrong = 0;
            std::string first;
            for (int y = 0; y < kWindowHeight; ++y) {
                for (int x = 0; x < kWindowWidth; ++x) {
                    const int sx = x - at.x + int(part.left), sy = y - at.y + int(part.top);
                    const bool across = sx >= part.left && sx < part.right;
                    const bool inside =
                        negativeHeight ? across && sy <= 0 && sy > -h && (sy == 0 || !rop.readsSource)
                                       : across && sy >= part.top && sy < part.bottom;
                    const Colour d = Background(x, y);
                    const Colour s = inside && rop.readsSource ? c.picture.At(sx, sy) : 0;
                    const Colour want = inside ? rop.apply(s, d) & 0xFFFFFF : d;
                    if (result.Get(x, y) == want) continue;
                    if (wrong++ == 0) {
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                Hex(result.Get(x, y)) + ", not " + Hex(want);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "first: " << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PaintedPixels,
    ::testing::Values(PixelCase{"EightBitsIntoTheWindow", Distinct(7, 5, 8, 35), false},
                      PixelCase{"EightBitsIntoAMemoryDc", Distinct(7, 5, 8, 35), true},
                      PixelCase{"FourBitsIntoTheWindow", Distinct(5, 4, 4, 16), false},
                      PixelCase{"TwentyFourBitsIntoTheWindow", Distinct(6, 3, 24, 18), false},
                      PixelCase{"TopDownIntoTheWindow", Distinct(4, 6, 8, 24, true), false}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Refusals through the DLL.

std::vector<std::byte> WithoutColourUses(const Picture& picture) {
    std::vector<std::byte> bmp = BitmapElement(picture, {});
    const std::size_t blockOffset = std::size_t(bmp[2]) | std::size_t(bmp[3]) << 8;
    bmp.resize(blockOffset);  // bfSize is then the file's size
    return bmp;
}

TEST_F(DisplayTest, DibOpenRefusesWhatIsNoBitmapElement) {
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    struct Refusal {
        const char* name;
        std::optional<std::vector<std::byte>> bytes;  // none: no such file
        std::string text;
    };
    const Refusal refusals[] = {
        {"GIF", Bytes("GIF89a not a bitmap"), std::string("GIF") + CP932(": BMPではありません")},
        {"NOWP", WithoutColourUses(Distinct(2, 2, 8, 4)), std::string("NOWP") + CP932(": WP情報がありません")},
        // The folder exists now: the file is not found (2), not its path (3).
        {"NOPE", std::nullopt, game.BitmapPath("NOPE") + CP932(": ファイルがオープンできません(2)")},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        if (r.bytes) game.Write(r.name, *r.bytes);
        EXPECT_EQ(DibOpen(game.Source(), r.name), nullptr);
        EXPECT_EQ(ErrorText(), r.text);
    }
}

TEST_F(DisplayTest, SessionlessAndClosedHandlesAreRefusedWithTheDcUntouched) {
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    HADIB image = game.Open("ONE", BitmapElement(Distinct(3, 2, 8, 6), {{kA, 5}}));
    ASSERT_NE(image, nullptr) << ErrorText();
    const std::string noSession = std::string("DibEndPaint") + CP932(": 不正なHADIB");
    HPALETTE before = CurrentPalette(Dc());

    EXPECT_EQ(DibEndPaint(image), 0);
    EXPECT_EQ(ErrorText(), noSession);
    EXPECT_EQ(DibPaint(image, 0, 0, nullptr, SRCCOPY), 0);
    ASSERT_EQ(DibBeginPaint(image, Dc()), 1) << ErrorText();
    ASSERT_EQ(DibEndPaint(image), 1) << ErrorText();
    EXPECT_EQ(DibEndPaint(image), 0);
    EXPECT_EQ(ErrorText(), noSession);
    EXPECT_EQ(CurrentPalette(Dc()), before);

    ASSERT_EQ(game.Close(image), 1) << ErrorText();
    for (HADIB stale : {image, HADIB(nullptr)}) {
        SCOPED_TRACE(stale == nullptr ? "null handle" : "closed handle");
        const SIZE size = DibSize(stale);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, 0);
        EXPECT_EQ(DibBeginPaint(stale, Dc()), 0);
        EXPECT_EQ(CurrentPalette(Dc()), before);
        EXPECT_EQ(DibPaint(stale, 0, 0, nullptr, SRCCOPY), 0);
        EXPECT_EQ(DibEndPaint(stale), 0);
        EXPECT_EQ(ErrorText(), noSession);
        EXPECT_EQ(DibClose(stale), 0);
    }
}

// ---------------------------------------------------------------------------
// Sessions give the DC its palette back.

TEST_F(DisplayTest, SessionsGiveTheDcItsPaletteBack) {
    Game game;
    ASSERT_NE(game.Source(), nullptr) << ErrorText();
    HADIB a = game.Open("A", BitmapElement(Distinct(2, 2, 8, 4), {{kA, 5}}));
    HADIB b = game.Open("B", BitmapElement(Distinct(2, 2, 8, 4), {{kB, 6}}));
    ASSERT_TRUE(a != nullptr && b != nullptr) << ErrorText();
    HPALETTE mine = MakePalette({kC, kD});
    SelectPalette(Dc(), mine, TRUE);

    // Nested: the inner session ends first.
    ASSERT_EQ(DibBeginPaint(a, Dc()), 1);
    HPALETTE shared = CurrentPalette(Dc());
    EXPECT_NE(shared, mine);
    ASSERT_EQ(DibBeginPaint(b, Dc()), 1);
    ASSERT_EQ(DibEndPaint(b), 1);
    EXPECT_EQ(CurrentPalette(Dc()), shared);
    ASSERT_EQ(DibEndPaint(a), 1);
    EXPECT_EQ(CurrentPalette(Dc()), mine);

    // Crossed: b saved the shared palette, so ending b last leaves it selected.
    ASSERT_EQ(DibBeginPaint(a, Dc()), 1);
    ASSERT_EQ(DibBeginPaint(b, Dc()), 1);
    ASSERT_EQ(DibEndPaint(a), 1);
    EXPECT_EQ(CurrentPalette(Dc()), mine);
    ASSERT_EQ(DibEndPaint(b), 1);
    EXPECT_EQ(CurrentPalette(Dc()), shared);
    SelectPalette(Dc(), mine, TRUE);

    // Closing an image in its session ends the session.
    ASSERT_EQ(DibBeginPaint(a, Dc()), 1);
    ASSERT_EQ(game.Close(a), 1);
    EXPECT_EQ(CurrentPalette(Dc()), mine);
    EXPECT_EQ(DibEndPaint(a), 0);

    SelectPalette(Dc(), static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
    DeleteObject(mine);
}

}  // namespace
}  // namespace doz::test
