/*
 * A host written in C against doz2orar.h and doz2orar_win32.h only, as a
 * Windows game would be: it opens a startup file of two bitmap elements,
 * paints them into a 640x480 window with offsets, a source rectangle and
 * several raster operations, then prints the shared palette, the system
 * palette and the window's pixels. On a true-colour display it checks the
 * pixels against its own model of the drawing; it exits non-zero on any
 * failure.
 *
 *   host_paint DIRECTORY [DISPLAY_KIND]
 *
 * DIRECTORY (existing, writable, absolute) receives the startup file and the images.
 * DISPLAY_KIND (native builds only): 0 true colour, 1 8-bit palette.
 */
#include "doz2orar.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define IMAGE_A_WIDTH 16
#define IMAGE_A_HEIGHT 8
#define IMAGE_B_WIDTH 8
#define IMAGE_B_HEIGHT 8
#define CANVAS_WIDTH 128
#define CANVAS_HEIGHT 24
#define SAMPLE_STEP 2

static const DWORD kColoursA[] = {0xC02010, 0x10A040, 0x2040E0, 0xF0F0F0};
static const DWORD kColoursB[] = {0xE0D020, 0x20D0D0, 0x808080};

static int failures = 0;

static void Fail(const char* what) {
    printf("FAIL %s\n", what);
    ++failures;
}

/* The images' colours (0xRRGGBB) at (x, y), y from the top. */
static DWORD PixelA(int x, int y) { return kColoursA[(x / 4 + y / 2) % 4]; }
static DWORD PixelB(int x, int y) { return kColoursB[(x + y) % 3]; }

static void Put16(unsigned char* at, unsigned v) {
    at[0] = (unsigned char)v;
    at[1] = (unsigned char)(v >> 8);
}
static void Put32(unsigned char* at, DWORD v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
}

/* An 8-bit bottom-up BMP of the picture, followed by its colour-use block. */
static int WriteElement(const char* path, int width, int height, const DWORD* colours, int count,
                        DWORD (*pixel)(int, int)) {
    const int stride = (width + 3) / 4 * 4;
    const int bitsOffset = 14 + 40 + 4 * count;
    const int blockOffset = bitsOffset + stride * height;
    const int total = blockOffset + 8 + 8 * count;
    unsigned char* file = (unsigned char*)calloc((size_t)total, 1);
    FILE* out;
    int i, x, y, written;
    if (file == NULL) return 0;
    file[0] = 'B';
    file[1] = 'M';
    Put32(file + 2, (DWORD)blockOffset); /* the element's size field: where the block starts */
    Put32(file + 10, (DWORD)bitsOffset);
    Put32(file + 14, 40);
    Put32(file + 18, (DWORD)width);
    Put32(file + 22, (DWORD)height);
    Put16(file + 26, 1);
    Put16(file + 28, 8);
    Put32(file + 46, (DWORD)count);
    for (i = 0; i < count; ++i) {
        file[54 + 4 * i] = (unsigned char)colours[i];
        file[55 + 4 * i] = (unsigned char)(colours[i] >> 8);
        file[56 + 4 * i] = (unsigned char)(colours[i] >> 16);
    }
    for (y = 0; y < height; ++y) {
        unsigned char* row = file + bitsOffset + stride * (height - 1 - y);
        for (x = 0; x < width; ++x) {
            const DWORD c = pixel(x, y);
            for (i = 0; i < count && colours[i] != c; ++i) {
            }
            row[x] = (unsigned char)i;
        }
    }
    memcpy(file + blockOffset, "WPAL", 4);
    Put32(file + blockOffset + 4, (DWORD)count);
    for (i = 0; i < count; ++i) {
        const DWORD c = colours[i];
        Put32(file + blockOffset + 8 + 8 * i, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16);
        Put32(file + blockOffset + 12 + 8 * i, 1);
    }
    out = fopen(path, "wb");
    written = out != NULL && fwrite(file, 1, (size_t)total, out) == (size_t)total;
    if (out != NULL && fclose(out) != 0) written = 0;
    free(file);
    return written;
}

static int WriteText(const char* path, const char* text) {
    FILE* out = fopen(path, "wb");
    int written = out != NULL && fputs(text, out) >= 0;
    if (out != NULL && fclose(out) != 0) written = 0;
    return written;
}

/* What the window should show, as the host expects the drawing to come out
 * on a true-colour display. */
static DWORD canvas[CANVAS_HEIGHT][CANVAS_WIDTH];

static void Model(int x, int y, const RECT* source, DWORD (*pixel)(int, int), int width, int height, DWORD rop) {
    const int left = source != NULL ? source->left : 0;
    const int top = source != NULL ? source->top : 0;
    const int w = source != NULL ? source->right - source->left : width;
    const int h = source != NULL ? source->bottom - source->top : height;
    int i, j;
    for (j = 0; j < h; ++j) {
        for (i = 0; i < w; ++i) {
            const DWORD s = pixel(left + i, top + j);
            DWORD* d = &canvas[y + j][x + i];
            if (rop == SRCCOPY) *d = s;
            else if (rop == SRCINVERT) *d ^= s;
            else if (rop == SRCPAINT) *d |= s;
            else if (rop == SRCAND) *d &= s;
            else if (rop == NOTSRCCOPY) *d = ~s & 0xFFFFFF;
        }
    }
}

struct Step {
    int image; /* 0: A, 1: B */
    int x, y;
    int hasSource;
    RECT source;
    DWORD rop;
    const char* ropName;
};

static const struct Step kSteps[] = {
    {0, 10, 10, 0, {0, 0, 0, 0}, SRCCOPY, "SRCCOPY"},
    {1, 40, 10, 0, {0, 0, 0, 0}, SRCCOPY, "SRCCOPY"},
    {0, 60, 12, 1, {4, 2, 12, 6}, SRCCOPY, "SRCCOPY"},
    {1, 10, 10, 0, {0, 0, 0, 0}, SRCINVERT, "SRCINVERT"},
    {0, 80, 2, 0, {0, 0, 0, 0}, NOTSRCCOPY, "NOTSRCCOPY"},
    {0, 100, 4, 0, {0, 0, 0, 0}, SRCCOPY, "SRCCOPY"},
    {1, 102, 6, 1, {1, 1, 7, 5}, SRCPAINT, "SRCPAINT"},
    {1, 108, 4, 0, {0, 0, 0, 0}, SRCAND, "SRCAND"},
};

static int paints = 0;

/* WM_PAINT as a game handles it: BeginPaint validates what it reports. The
 * drawing itself happens outside, with the Dib family. */
static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        RECT client;
        HDC dc = BeginPaint(window, &paint);
        ++paints;
        if (dc == NULL || paint.hdc != dc) Fail("BeginPaint");
        if (!GetClientRect(window, &client) || paint.rcPaint.left < 0 || paint.rcPaint.top < 0 ||
            paint.rcPaint.right > client.right || paint.rcPaint.bottom > client.bottom) {
            Fail("BeginPaint's rectangle lies outside the client area");
        }
        if (GetUpdateRect(window, NULL, FALSE)) Fail("BeginPaint left something to update");
        if (!EndPaint(window, &paint)) Fail("EndPaint");
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

/* Handles what is queued, WM_PAINT included; a queue that never empties (a
 * paint that validates nothing) is a failure, not a hang. */
static void Pump(void) {
    MSG message;
    int handled = 0;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (++handled == 10000) {
            Fail("the message queue does not empty");
            return;
        }
    }
}

static void PrintEntries(const char* title, const PALETTEENTRY* entries, UINT count) {
    UINT i;
    printf("%s %u\n", title, count);
    for (i = 0; i < count; ++i) {
        printf("%s[%u] %02x%02x%02x %02x\n", title, i, entries[i].peRed, entries[i].peGreen, entries[i].peBlue,
               entries[i].peFlags);
    }
}

static int Contains(const PALETTEENTRY* entries, UINT count, DWORD colour) {
    UINT i;
    for (i = 0; i < count; ++i) {
        if (RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue) ==
            RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF)) {
            return 1;
        }
    }
    return 0;
}

static void Paint(HDC dc, HADIB images[2]) {
    size_t i;
    for (i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
        const struct Step* step = &kSteps[i];
        HADIB image = images[step->image];
        const RECT* source = step->hasSource ? &step->source : NULL;
        if (DibBeginPaint(image, dc) != 1) Fail("DibBeginPaint");
        if (i == 0) {
            /* The shared palette, as the session selected it into the context. */
            PALETTEENTRY entries[256];
            HPALETTE palette = (HPALETTE)GetCurrentObject(dc, OBJ_PAL);
            UINT count = GetPaletteEntries(palette, 0, 0, NULL);
            UINT got, c;
            if (count > 256) count = 256;
            got = GetPaletteEntries(palette, 0, count, entries);
            PrintEntries("shared", entries, got);
            for (c = 0; c < sizeof kColoursA / sizeof kColoursA[0]; ++c) {
                if (!Contains(entries, got, kColoursA[c])) Fail("colour of A missing from the shared palette");
            }
            for (c = 0; c < sizeof kColoursB / sizeof kColoursB[0]; ++c) {
                if (!Contains(entries, got, kColoursB[c])) Fail("colour of B missing from the shared palette");
            }
            printf("realize %u\n", RealizePalette(dc));
        }
        if (DibPaint(image, step->x, step->y, source, step->rop) != 1) Fail("DibPaint");
        if (DibEndPaint(image) != 1) Fail("DibEndPaint");
        if (step->image == 0) {
            Model(step->x, step->y, source, PixelA, IMAGE_A_WIDTH, IMAGE_A_HEIGHT, step->rop);
        } else {
            Model(step->x, step->y, source, PixelB, IMAGE_B_WIDTH, IMAGE_B_HEIGHT, step->rop);
        }
        printf("step %u %s at %d,%d\n", (unsigned)i, step->ropName, step->x, step->y);
    }
}

static void Inspect(HWND window, HDC dc) {
    PALETTEENTRY system[256];
    const int palette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    int x, y;
#if !defined(_WIN32)
    static DWORD picture[640 * 480];
    if (!doz_GetWindowPicture(window, picture, 640 * 480)) Fail("doz_GetWindowPicture");
#else
    (void)window;
#endif
    printf("caps palette %d bits %d size %d reserved %d\n", palette, GetDeviceCaps(dc, BITSPIXEL),
           GetDeviceCaps(dc, SIZEPALETTE), GetDeviceCaps(dc, NUMRESERVED));
    PrintEntries("system", system, GetSystemPaletteEntries(dc, 0, 256, system));
    for (y = 0; y < CANVAS_HEIGHT; y += SAMPLE_STEP) {
        for (x = 0; x < CANVAS_WIDTH; x += SAMPLE_STEP) {
            const COLORREF c = GetPixel(dc, x, y);
            const DWORD rgb = (DWORD)GetRValue(c) << 16 | (DWORD)GetGValue(c) << 8 | GetBValue(c);
            printf("pixel %d,%d %06lx\n", x, y, (unsigned long)rgb);
            if (!palette && rgb != canvas[y][x]) {
                printf("FAIL pixel %d,%d expected %06lx\n", x, y, (unsigned long)canvas[y][x]);
                ++failures;
            }
#if !defined(_WIN32)
            if (picture[y * 640 + x] != rgb) Fail("the window's picture differs from GetPixel");
#endif
        }
    }
}

int main(int argc, char** argv) {
    char startup[1024], path[1024], text[3072];
    WNDCLASSA windowClass;
    HWND window;
    HDC dc;
    HVUV2 source;
    HADIB images[2];
    if (argc < 2 || strlen(argv[1]) > 900) {
        fprintf(stderr, "usage: host_paint DIRECTORY [DISPLAY_KIND]\n");
        return 2;
    }
#if !defined(_WIN32)
    if (!doz_ChooseDisplay(argc > 2 ? atoi(argv[2]) : DOZ_DISPLAY_TRUE_COLOUR)) Fail("doz_ChooseDisplay");
#endif
    sprintf(startup, "%s/START.INI", argv[1]);
    sprintf(text, "[Path]\r\nScenario=%s\r\nBitmap=%s\r\n[Extention]\r\nBitmap=bmp\r\n", argv[1], argv[1]);
    if (!WriteText(startup, text)) Fail("writing the startup file");
    sprintf(path, "%s/A.bmp", argv[1]);
    if (!WriteElement(path, IMAGE_A_WIDTH, IMAGE_A_HEIGHT, kColoursA, 4, PixelA)) Fail("writing A");
    sprintf(path, "%s/B.bmp", argv[1]);
    if (!WriteElement(path, IMAGE_B_WIDTH, IMAGE_B_HEIGHT, kColoursB, 3, PixelB)) Fail("writing B");

    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = "HostPaint";
    if (RegisterClassA(&windowClass) == 0) Fail("RegisterClassA");
    window = CreateWindowExA(0, "HostPaint", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
    if (window == NULL) {
        Fail("CreateWindowExA");
        return 1;
    }
    Pump();

    source = Vuv2Open(startup);
    images[0] = DibOpen(source, "A");
    images[1] = DibOpen(source, "B");
    if (source == NULL || images[0] == NULL || images[1] == NULL) {
        Vuv2GetErrorText(text, sizeof text);
        printf("FAIL opening: %s\n", text);
        return 1;
    }
    paints = 0;
    {
        const int changed = PalChangePalette(window, FALSE) ? 1 : 0;
        printf("changed %d\n", changed);
        Pump();
        /* A palette that changed redraws the window. */
        if (changed && paints == 0) Fail("PalChangePalette changed the palette but nothing was repainted");
    }

    dc = GetDC(window);
    if (dc == NULL) Fail("GetDC");
    Paint(dc, images);
    GdiFlush();
    Inspect(window, dc);
    ReleaseDC(window, dc);

    if (DibClose(images[0]) != 1 || DibClose(images[1]) != 1) Fail("DibClose");
    if (Vuv2Close(source) != 1) Fail("Vuv2Close");
    if (!DestroyWindow(window)) Fail("DestroyWindow");
    if (!UnregisterClassA("HostPaint", NULL)) Fail("UnregisterClassA");
    printf("failures %d\n", failures);
    return failures == 0 ? 0 : 1;
}
