/*
 * The Windows types that doz2orar.h uses. On Windows they come from
 * <windows.h>; elsewhere this header declares them with the same sizes and
 * layouts, so that a host written for Windows compiles unchanged.
 */
#ifndef DOZ2ORAR_WIN32_H
#define DOZ2ORAR_WIN32_H

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <stdint.h>

typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int BOOL;

#  ifndef TRUE
#    define TRUE 1
#  endif
#  ifndef FALSE
#    define FALSE 0
#  endif

/* Handles: distinct pointer types, so that one cannot be passed for another. */
typedef struct doz2orar_HDC_* HDC;
typedef struct doz2orar_HWND_* HWND;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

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
#endif

#endif /* DOZ2ORAR_WIN32_H */
