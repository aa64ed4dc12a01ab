/*
 * doz2orar: element sources, bitmaps and sound for scenario-driven games.
 *
 * Every function but Vuv2GetErrorText reports failure by its failure value
 * (0 or a null handle); Vuv2GetErrorText then returns the text of the most
 * recent failure, in CP932.
 */
#ifndef DOZ2ORAR_H
#define DOZ2ORAR_H

#include "doz2orar_win32.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An open element source (packed archive or startup file). */
typedef struct Vuv2Source_* HVUV2;
/* An open image (a bitmap element). */
typedef struct DibImage_* HADIB;
/* A MIDI player (music elements, MDS files). */
typedef struct MidiPlayer_* HAMIDI;
/* A wave player (sound elements, RIFF WAVE files). */
typedef struct WavePlayer_* HAWAVE;

/* Opens the source at `path`: a packed archive ("vuv2") or a startup file.
 * A relative path is taken from the directory of the host executable. */
DOZ2ORAR_API HVUV2 DOZ2ORAR_CALL Vuv2Open(const char* path);
/* Closes a source; 1 (also for a null handle). */
DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2Close(HVUV2 source);
/* The bytes of element (type, name), read-only, until Vuv2FreeElement; null on
 * failure. Only the low 8 bits of `type` count ('s', 'b', 'w', 'm', 'x'). */
DOZ2ORAR_API const void* DOZ2ORAR_CALL Vuv2GetElement(HVUV2 source, int type, const char* name);
/* Gives an element back; 1 on success. */
DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2FreeElement(HVUV2 source, const void* element);
/* Exact size in bytes of an element that is out; 0 for any other address. */
DOZ2ORAR_API unsigned int DOZ2ORAR_CALL Vuv2GetSize(HVUV2 source, const void* element);
/* Writes element (type, name) to the file `fileName`; 1 on success. */
DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2Extract(HVUV2 source, int type, const char* name,
                                           const char* fileName);
/* Copies the last failure's text into `buffer` (at most `length` bytes,
 * zero-filled, always zero-terminated); returns the text's length in it. */
DOZ2ORAR_API int DOZ2ORAR_CALL Vuv2GetErrorText(char* buffer, int length);

/* Bitmaps: images from bitmap elements, drawn through one shared palette of
 * at most 236 colours that follows the images open at the time. */

/* Opens bitmap element `name` of `source`; null on failure. */
DOZ2ORAR_API HADIB DOZ2ORAR_CALL DibOpen(HVUV2 source, const char* name);
/* Closes an image (ending a paint session it still has); 1 on success. */
DOZ2ORAR_API int DOZ2ORAR_CALL DibClose(HADIB image);
/* Starts painting into `dc`: selects and realizes the shared palette there. */
DOZ2ORAR_API int DOZ2ORAR_CALL DibBeginPaint(HADIB image, HDC dc);
/* Copies the image, or `source` of it (null: all of it), to (x, y) with
 * raster operation `rop`. */
DOZ2ORAR_API int DOZ2ORAR_CALL DibPaint(HADIB image, int x, int y, const RECT* source, DWORD rop);
/* Ends painting: the device context gets its previous palette back. */
DOZ2ORAR_API int DOZ2ORAR_CALL DibEndPaint(HADIB image);
/* Width and height as the image stores them; 0 x 0 on failure. */
DOZ2ORAR_API SIZE DOZ2ORAR_CALL DibSize(HADIB image);
/* Realizes the shared palette into `window` and makes the images follow it;
 * TRUE when system palette entries changed (the window is then redrawn). */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL PalChangePalette(HWND window, BOOL forceBackground);

/* Music: MDS elements played through MIDI stream output, once or looping.
 * Any thread may call these. A missing MIDI device is no failure: the player
 * switches itself off (MidiIsEnabled then returns 0). */

/* A player over `source` that queues at most `bufferLimit` stream buffers. */
DOZ2ORAR_API HAMIDI DOZ2ORAR_CALL MidiOpen(HVUV2 source, DWORD bufferLimit);
/* Stops and destroys the player; 1 (also for a null handle). */
DOZ2ORAR_API int DOZ2ORAR_CALL MidiClose(HAMIDI player);
/* Stops, then remembers music element `name` as the piece to play. */
DOZ2ORAR_API int DOZ2ORAR_CALL MidiLoad(HAMIDI player, const char* name);
/* Plays the piece from its start; `loop` not 0 starts it over at its end. */
DOZ2ORAR_API int DOZ2ORAR_CALL MidiPlay(HAMIDI player, int loop);
DOZ2ORAR_API int DOZ2ORAR_CALL MidiStop(HAMIDI player);
/* Switches music on (1) or off (0); switching on plays a piece asked for. */
DOZ2ORAR_API int DOZ2ORAR_CALL MidiEnable(HAMIDI player, int flag);
/* 1 while a stream is open, else 0. */
DOZ2ORAR_API int DOZ2ORAR_CALL MidiIsPlaying(HAMIDI player);
/* The enable flag as held. */
DOZ2ORAR_API int DOZ2ORAR_CALL MidiIsEnabled(HAMIDI player);

/* Sounds: wave elements played through wave output in blocks of `blockSize`
 * bytes, at most `blockLimit` queued. Call these on the thread that loaded
 * the library: it serves the player's notices while it dispatches messages. */

DOZ2ORAR_API HAWAVE DOZ2ORAR_CALL WaveOpen(HVUV2 source, DWORD blockSize, DWORD blockLimit);
/* Stops the sound and destroys the player; 1 (also for a null handle). */
DOZ2ORAR_API int DOZ2ORAR_CALL WaveClose(HAWAVE player);
/* Stops the current sound, then plays wave element `name`. */
DOZ2ORAR_API int DOZ2ORAR_CALL WavePlay(HAWAVE player, const char* name);
/* Stops the sound and waits until it has ended. */
DOZ2ORAR_API int DOZ2ORAR_CALL WaveStop(HAWAVE player);
/* Waits until the sound ends, dispatching the thread's messages meanwhile;
 * returns early (posting it again) when the quit message comes. */
DOZ2ORAR_API int DOZ2ORAR_CALL WaveWait(HAWAVE player);
/* Switches sound on (1) or off (0, which stops a sound playing). */
DOZ2ORAR_API int DOZ2ORAR_CALL WaveEnable(HAWAVE player, int flag);
/* 1 while a sound plays, else 0. */
DOZ2ORAR_API int DOZ2ORAR_CALL WaveIsPlaying(HAWAVE player);
/* The enable flag as held. */
DOZ2ORAR_API int DOZ2ORAR_CALL WaveIsEnabled(HAWAVE player);

#if !defined(_WIN32)
/* Native hosts: the library's own display, on which the windows of
 * doz2orar_win32.h's functions live. */

#  define DOZ_DISPLAY_TRUE_COLOUR 0 /* 32 bits a pixel (the default) */
#  define DOZ_DISPLAY_PALETTE8 1    /* 8 bits a pixel through a system palette of 256 entries */

/* Chooses the display's kind; FALSE for an unknown kind and once a window or
 * a device context has been made. */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ChooseDisplay(int kind);
/* Copies the window's client area as the display shows it, 0x00RRGGBB a
 * pixel, top row first, into `pixels` (room for `count` pixels); FALSE when
 * the window is unknown or `count` is short of width x height. */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_GetWindowPicture(HWND window, DWORD* pixels, int count);

/* Native hosts: where the library's sound goes. The host chooses before the
 * first sound (a player's first start, or any wave or MIDI device opened);
 * until then, and without a choice, it is the system's sound device. */

#  define DOZ_SOUND_DEVICE 0   /* the system's sound device (through SDL2) */
#  define DOZ_SOUND_NONE 1     /* none: opening a device answers that there is none */
#  define DOZ_SOUND_WAV_FILE 2 /* a 16-bit stereo WAV file, rendered faster than real time */
#  define DOZ_SOUND_RECORDER 3 /* kept in memory, for tests (doz_GetRecordedSound) */

/* Chooses the output: `kind` is one of the above; `wavPath` names the WAV
 * file (DOZ_SOUND_WAV_FILE only; a path as the library's other paths, taken
 * from the current directory when relative); `sampleRate` is the rate of the
 * mix in Hz, 8000 to 192000, or 0 for 44100. A later choice replaces an
 * earlier one. FALSE for an unknown kind or rate, a WAV file that cannot be
 * made (missing folder, not writable, a name that is a folder or device),
 * and once the output is in use. */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ChooseSoundOutput(int kind, const char* wavPath, DWORD sampleRate);
/* The SoundFont the MIDI synthesizer plays with (Debian's FluidR3_GM.sf2
 * unless chosen); FALSE for a null or empty path and once the output is in
 * use. */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_ChooseSoundFont(const char* path);
/* Ends the output: stops pulling sound, completes and closes the WAV file
 * (which appears under its name only now), closes the sound device. Call it
 * once every player is stopped; from then on there is no device. FALSE when
 * the WAV file could not be written completely (it is then removed). */
DOZ2ORAR_API BOOL DOZ2ORAR_CALL doz_FinishSoundOutput(void);
/* The recorder's sound so far, as 16-bit stereo samples (left, right):
 * copies at most `count` samples into `samples` (may be null when `count` is
 * 0) and returns how many it holds in all; 0 for the other outputs. */
DOZ2ORAR_API DWORD DOZ2ORAR_CALL doz_GetRecordedSound(short* samples, DWORD count);
#endif

#ifdef __cplusplus
}
#endif

#endif /* DOZ2ORAR_H */
