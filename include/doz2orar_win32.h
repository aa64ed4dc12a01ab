/*
 * The Windows subset a host of doz2orar uses: the types of doz2orar.h and
 * the GDI and window functions a host paints and runs its windows with.
 *
 * On Windows this is <windows.h>. Elsewhere this header declares the same
 * types with the same sizes and field order, declares the library's own
 * implementations of the functions (named doz_ + the Windows name) and maps
 * the Windows names onto them, so that host source written for Windows
 * against this subset compiles unchanged on both. A host that wants the
 * doz_ names only defines DOZ2ORAR_NO_WIN32_NAMES before including it.
 */
#ifndef DOZ2ORAR_WIN32_H
#define DOZ2ORAR_WIN32_H

#if defined(_WIN32)
#  define DOZ2ORAR_CALL __stdcall
#  if defined(DOZ2ORAR_BUILDING)
#    define DOZ2ORAR_API __declspec(dllexport)
#  else
#    define DOZ2ORAR_API __declspec(dllimport)
#  endif
#else
#  define DOZ2ORAR_CALL
#  if defined(DOZ2ORAR_BUILDING)
#    define DOZ2ORAR_API __attribute__((visibility("default")))
#  else
#    define DOZ2ORAR_API
#  endif
#endif

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <stddef.h>
#  include <stdint.h>

#  ifdef __cplusplus
extern "C" {
#  endif

/* Scalars, with the widths Windows gives them. */
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef void* LPVOID;
typedef void* HANDLE;
typedef const char* LPCSTR;
typedef char* LPSTR;

#  ifndef TRUE
#    define TRUE 1
#  endif
#  ifndef FALSE
#    define FALSE 0
#  endif
#  define WINAPI
#  define CALLBACK

/* Handles: distinct pointer types, so that one cannot be passed for another.
 * HGDIOBJ takes any GDI object, as on Windows. */
typedef struct doz2orar_HDC_* HDC;
typedef struct doz2orar_HWND_* HWND;
typedef struct doz2orar_HPALETTE_* HPALETTE;
typedef struct doz2orar_HBITMAP_* HBITMAP;
typedef struct doz2orar_HINSTANCE_* HINSTANCE;
typedef struct doz2orar_HMENU_* HMENU;
typedef struct doz2orar_HICON_* HICON;
typedef struct doz2orar_HCURSOR_* HCURSOR;
typedef struct doz2orar_HBRUSH_* HBRUSH;
typedef struct doz2orar_HRGN_* HRGN;
typedef void* HGDIOBJ;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate;
} MSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;
typedef WNDCLASSA WNDCLASS;

/* Colours. */
#  define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#  define GetRValue(c) ((BYTE)(c))
#  define GetGValue(c) ((BYTE)((c) >> 8))
#  define GetBValue(c) ((BYTE)((c) >> 16))
#  define CLR_INVALID ((COLORREF)0xFFFFFFFF)
#  define GDI_ERROR ((UINT)0xFFFFFFFF)
#  define PC_RESERVED 0x01
#  define PC_EXPLICIT 0x02
#  define PC_NOCOLLAPSE 0x04

/* Raster operations of BitBlt and DibPaint. */
#  define SRCCOPY ((DWORD)0x00CC0020)
#  define SRCPAINT ((DWORD)0x00EE0086)
#  define SRCAND ((DWORD)0x008800C6)
#  define SRCINVERT ((DWORD)0x00660046)
#  define SRCERASE ((DWORD)0x00440328)
#  define NOTSRCCOPY ((DWORD)0x00330008)
#  define NOTSRCERASE ((DWORD)0x001100A6)
#  define MERGEPAINT ((DWORD)0x00BB0226)
#  define DSTINVERT ((DWORD)0x00550009)
#  define BLACKNESS ((DWORD)0x00000042)
#  define WHITENESS ((DWORD)0x00FF0062)

/* Bitmaps. */
#  define BI_RGB 0
#  define BI_RLE8 1
#  define BI_RLE4 2
#  define BI_BITFIELDS 3
#  define DIB_RGB_COLORS 0
#  define DIB_PAL_COLORS 1
#  define CBM_INIT 4

/* Objects. */
#  define DEFAULT_PALETTE 15
#  define OBJ_DC 3
#  define OBJ_PAL 5
#  define OBJ_BITMAP 7
#  define OBJ_MEMDC 10

/* GetDeviceCaps. */
#  define HORZRES 8
#  define VERTRES 10
#  define BITSPIXEL 12
#  define PLANES 14
#  define NUMCOLORS 24
#  define RASTERCAPS 38
#  define SIZEPALETTE 104
#  define NUMRESERVED 106
#  define RC_PALETTE 0x0100

/* RedrawWindow. */
#  define RDW_INVALIDATE 0x0001
#  define RDW_INTERNALPAINT 0x0002
#  define RDW_ERASE 0x0004
#  define RDW_VALIDATE 0x0008
#  define RDW_NOINTERNALPAINT 0x0010
#  define RDW_NOERASE 0x0020
#  define RDW_NOCHILDREN 0x0040
#  define RDW_ALLCHILDREN 0x0080
#  define RDW_UPDATENOW 0x0100
#  define RDW_ERASENOW 0x0200
#  define RDW_FRAME 0x0400
#  define RDW_NOFRAME 0x0800

/* Messages. */
#  define WM_NULL 0x0000
#  define WM_CREATE 0x0001
#  define WM_DESTROY 0x0002
#  define WM_MOVE 0x0003
#  define WM_SIZE 0x0005
#  define WM_PAINT 0x000F
#  define WM_CLOSE 0x0010
#  define WM_QUIT 0x0012
#  define WM_SHOWWINDOW 0x0018
#  define WM_NCCREATE 0x0081
#  define WM_NCDESTROY 0x0082
#  define WM_KEYDOWN 0x0100
#  define WM_MOUSEMOVE 0x0200
#  define WM_LBUTTONDOWN 0x0201
#  define WM_LBUTTONUP 0x0202
#  define WM_RBUTTONDOWN 0x0204
#  define WM_RBUTTONUP 0x0205
#  define WM_QUERYNEWPALETTE 0x030F
#  define WM_PALETTECHANGED 0x0311
#  define WM_USER 0x0400
#  define WM_APP 0x8000

/* Window styles. */
#  define WS_OVERLAPPED 0x00000000L
#  define WS_POPUP 0x80000000L
#  define WS_CHILD 0x40000000L
#  define WS_VISIBLE 0x10000000L
#  define WS_BORDER 0x00800000L
#  define WS_CAPTION 0x00C00000L
#  define WS_SYSMENU 0x00080000L
#  define WS_THICKFRAME 0x00040000L
#  define WS_MINIMIZEBOX 0x00020000L
#  define WS_MAXIMIZEBOX 0x00010000L
#  define WS_OVERLAPPEDWINDOW 0x00CF0000L
#  define CW_USEDEFAULT ((int)0x80000000)

/* SetWindowPos, ShowWindow, PeekMessage. */
#  define SWP_NOSIZE 0x0001
#  define SWP_NOMOVE 0x0002
#  define SWP_NOZORDER 0x0004
#  define SWP_NOREDRAW 0x0008
#  define SWP_NOACTIVATE 0x0010
#  define SWP_SHOWWINDOW 0x0040
#  define SWP_HIDEWINDOW 0x0080
#  define SW_HIDE 0
#  define SW_SHOWNORMAL 1
#  define SW_SHOW 5
#  define PM_NOREMOVE 0x0000
#  define PM_REMOVE 0x0001

/* GDI. */
DOZ2ORAR_API HDC DOZ2ORAR_CALL doz_GetDC(HWND window);
DOZ2ORAR_API int DOZ2ORAR_CALL doz_ReleaseDC(HWND window, HDC dc);
DOZ2ORAR_API HDC DOZ2ORAR_CALL doz_CreateCompatibleDC(HDC dc);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_DeleteDC(HDC dc);
DOZ2ORAR_API HGDIOBJ DOZ2ORAR_CALL doz_SelectObject(HDC dc, HGDIOBJ object);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_DeleteObject(HGDIOBJ object);
DOZ2ORAR_API HGDIOBJ DOZ2ORAR_CALL doz_GetStockObject(int which);
DOZ2ORAR_API HPALETTE DOZ2ORAR_CALL doz_CreatePalette(const LOGPALETTE* palette);
DOZ2ORAR_API HPALETTE DOZ2ORAR_CALL doz_SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_RealizePalette(HDC dc);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_UnrealizeObject(HGDIOBJ object);
DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_GetPaletteEntries(HPALETTE palette, UINT start, UINT count,
                                                     LPPALETTEENTRY entries);
DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_GetSystemPaletteEntries(HDC dc, UINT start, UINT count,
                                                           LPPALETTEENTRY entries);
DOZ2ORAR_API UINT DOZ2ORAR_CALL doz_GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
DOZ2ORAR_API HGDIOBJ DOZ2ORAR_CALL doz_GetCurrentObject(HDC dc, UINT type);
DOZ2ORAR_API DWORD DOZ2ORAR_CALL doz_GetObjectType(HGDIOBJ object);
DOZ2ORAR_API HBITMAP DOZ2ORAR_CALL doz_CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                                     const void* bits, const BITMAPINFO* info, UINT usage);
DOZ2ORAR_API HBITMAP DOZ2ORAR_CALL doz_CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                       void** bits, HANDLE section, DWORD offset);
DOZ2ORAR_API int DOZ2ORAR_CALL doz_GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                                             LPBITMAPINFO info, UINT usage);
DOZ2ORAR_API int DOZ2ORAR_CALL doz_SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height,
                                                     int xSource, int ySource, UINT startScan, UINT lines,
                                                     const void* bits, const BITMAPINFO* info, UINT usage);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_BitBlt(HDC destination, int x, int y, int width, int height, HDC source,
                                           int xSource, int ySource, DWORD rop);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GdiFlush(void);
DOZ2ORAR_API COLORREF DOZ2ORAR_CALL doz_GetPixel(HDC dc, int x, int y);
DOZ2ORAR_API int DOZ2ORAR_CALL doz_GetDeviceCaps(HDC dc, int index);

/* Painting. */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_RedrawWindow(HWND window, const RECT* area, HRGN region, UINT flags);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ValidateRect(HWND window, const RECT* rect);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_InvalidateRect(HWND window, const RECT* rect, BOOL erase);
/* BeginPaint takes the update rectangle (rcPaint), validates it and gives a
 * context of the window, not clipped to rcPaint; no background brush is ever
 * applied, so fErase is TRUE whenever rcPaint is not empty. EndPaint releases
 * the context. */
DOZ2ORAR_API HDC DOZ2ORAR_CALL doz_BeginPaint(HWND window, LPPAINTSTRUCT paint);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_EndPaint(HWND window, const PAINTSTRUCT* paint);

/* Windows and messages. */
DOZ2ORAR_API ATOM DOZ2ORAR_CALL doz_RegisterClassA(const WNDCLASSA* windowClass);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_UnregisterClassA(LPCSTR className, HINSTANCE instance);
DOZ2ORAR_API HWND DOZ2ORAR_CALL doz_CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style,
                                                   int x, int y, int width, int height, HWND parent, HMENU menu,
                                                   HINSTANCE instance, LPVOID param);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_DestroyWindow(HWND window);
DOZ2ORAR_API LRESULT DOZ2ORAR_CALL doz_DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                                                 UINT remove);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_TranslateMessage(const MSG* message);
DOZ2ORAR_API LRESULT DOZ2ORAR_CALL doz_DispatchMessageA(const MSG* message);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DOZ2ORAR_API LRESULT DOZ2ORAR_CALL doz_SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DOZ2ORAR_API void DOZ2ORAR_CALL doz_PostQuitMessage(int exitCode);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width,
                                                 int height, UINT flags);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetClientRect(HWND window, LPRECT rect);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetWindowRect(HWND window, LPRECT rect);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ClientToScreen(HWND window, LPPOINT point);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ScreenToClient(HWND window, LPPOINT point);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ShowWindow(HWND window, int command);
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_IsWindow(HWND window);
DOZ2ORAR_API HWND DOZ2ORAR_CALL doz_GetParent(HWND window);

#  ifdef __cplusplus
}
#  endif

#  if !defined(DOZ2ORAR_BUILDING) && !defined(DOZ2ORAR_NO_WIN32_NAMES)
#    define GetDC doz_GetDC
#    define ReleaseDC doz_ReleaseDC
#    define CreateCompatibleDC doz_CreateCompatibleDC
#    define DeleteDC doz_DeleteDC
#    define SelectObject doz_SelectObject
#    define DeleteObject doz_DeleteObject
#    define GetStockObject doz_GetStockObject
#    define CreatePalette doz_CreatePalette
#    define SelectPalette doz_SelectPalette
#    define RealizePalette doz_RealizePalette
#    define UnrealizeObject doz_UnrealizeObject
#    define GetPaletteEntries doz_GetPaletteEntries
#    define GetSystemPaletteEntries doz_GetSystemPaletteEntries
#    define GetNearestPaletteIndex doz_GetNearestPaletteIndex
#    define GetCurrentObject doz_GetCurrentObject
#    define GetObjectType doz_GetObjectType
#    define CreateDIBitmap doz_CreateDIBitmap
#    define CreateDIBSection doz_CreateDIBSection
#    define GetDIBits doz_GetDIBits
#    define SetDIBitsToDevice doz_SetDIBitsToDevice
#    define BitBlt doz_BitBlt
#    define GdiFlush doz_GdiFlush
#    define GetPixel doz_GetPixel
#    define GetDeviceCaps doz_GetDeviceCaps
#    define RedrawWindow doz_RedrawWindow
#    define GetUpdateRect doz_GetUpdateRect
#    define ValidateRect doz_ValidateRect
#    define InvalidateRect doz_InvalidateRect
#    define BeginPaint doz_BeginPaint
#    define EndPaint doz_EndPaint
#    define RegisterClassA doz_RegisterClassA
#    define UnregisterClassA doz_UnregisterClassA
#    define CreateWindowExA doz_CreateWindowExA
#    define DestroyWindow doz_DestroyWindow
#    define DefWindowProcA doz_DefWindowProcA
#    define GetMessageA doz_GetMessageA
#    define PeekMessageA doz_PeekMessageA
#    define TranslateMessage doz_TranslateMessage
#    define DispatchMessageA doz_DispatchMessageA
#    define PostMessageA doz_PostMessageA
#    define SendMessageA doz_SendMessageA
#    define PostQuitMessage doz_PostQuitMessage
#    define SetWindowPos doz_SetWindowPos
#    define GetClientRect doz_GetClientRect
#    define GetWindowRect doz_GetWindowRect
#    define ClientToScreen doz_ClientToScreen
#    define ScreenToClient doz_ScreenToClient
#    define ShowWindow doz_ShowWindow
#    define IsWindow doz_IsWindow
#    define GetParent doz_GetParent
/* The names without suffix are the ANSI functions, as on Windows without UNICODE. */
#    define RegisterClass doz_RegisterClassA
#    define UnregisterClass doz_UnregisterClassA
#    define CreateWindowEx doz_CreateWindowExA
#    define DefWindowProc doz_DefWindowProcA
#    define GetMessage doz_GetMessageA
#    define PeekMessage doz_PeekMessageA
#    define DispatchMessage doz_DispatchMessageA
#    define PostMessage doz_PostMessageA
#    define SendMessage doz_SendMessageA
#  endif

#endif /* !_WIN32 */

#endif /* DOZ2ORAR_WIN32_H */
