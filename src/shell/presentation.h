// presentation.h - the presentation: the window and its picture format, the four presenters that
// convert a 640x480 buffer of 32-bit pixels into the display's layout, the frame that shows
// one picture, the window's messages (Escape, close, activation) and the release.
//
// Source pixels are 0xAARRGGBB (memory order blue, green, red, alpha); the alpha byte is
// never shown. Destination layouts, row y of the source at destination + y * pitch bytes:
//   Present32        the pixel unchanged, 2560 bytes per row
//   Present24        blue, green, red bytes, 1920 bytes per row; the rest of the pitch untouched
//   Present16RGB565  ((p & 0xF8) >> 3) | ((p & 0xFC00) >> 5) | ((p & 0xF80000) >> 8)
//   Present16RGB555  ((p & 0xF8) >> 3) | ((p & 0xF800) >> 6) | ((p & 0xF80000) >> 9)
// The 16-bit presenters have a scalar reference and an SSE2 version giving the same words;
// the plain names use SSE2 on x86-64.
//
// OpenDisplay returns 0 or DisplayFailure; ReleaseDisplay is installed as an exit procedure
// and is safe when nothing was made. Closing the window releases the display and ends the
// process at once with exit code 0. Offline rendering sets OfflinePresenter before
// OpenDisplay: no window is made and every presented picture goes to it instead.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr std::uint32_t DisplayFailure = 0x80004005u;
constexpr int DisplayRowFirst = 40; // ScreenBuffer row that receives WorkBuffer row 0, doubled
constexpr int DisplaySettleMilliseconds = 500; // wait after showing the window

// Converts the 480 rows of 640 pixels of source into destination with the given row pitch
// (bytes, at least the row's width in the layout).
using PresentConversion = void (*)(const Pixel* source, std::uint8_t* destination, int pitch);

struct PresentationRecord {
    bool Open; // the window exists
    bool ExitProcedureInstalled;
    int Depth;               // 32, 24 or 16 bits per pixel
    std::uint32_t MaskUnion; // red | green | blue mask of the 16-bit format
    PresentConversion PresentFunction;
    std::uint8_t AppActive;                         // 0 while the window is minimised or hidden
    std::uint8_t QuitRequested;                     // 1 after Escape
    void (*OfflinePresenter)(const Pixel* picture); // offline rendering: no window
};
extern PresentationRecord Presentation;

void Present32(const Pixel* source, std::uint8_t* destination, int pitch);
void Present24(const Pixel* source, std::uint8_t* destination, int pitch);
void Present16RGB565(const Pixel* source, std::uint8_t* destination, int pitch);
void Present16RGB565Scalar(const Pixel* source, std::uint8_t* destination, int pitch);
void Present16RGB565Sse2(const Pixel* source, std::uint8_t* destination, int pitch);
void Present16RGB555(const Pixel* source, std::uint8_t* destination, int pitch);
void Present16RGB555Scalar(const Pixel* source, std::uint8_t* destination, int pitch);
void Present16RGB555Sse2(const Pixel* source, std::uint8_t* destination, int pitch);

// Opens the window (title "Vantorel - Korvane Blazmoor", class "dxunit"), full screen or
// windowed as Options say, and negotiates the depth: 32, 24, 16 (5-6-5, else 5-5-5), the
// first whose streaming texture can be made, or the one --depth forces.
std::uint32_t OpenDisplay(int width, int height);
void ReleaseDisplay();
// Handles every queued window message.
void PumpMessages();

// The frame of every presenter: dropped while inactive (1 ms sleep) or when the lock
// fails; otherwise converted, presented with vsync, and the time slice given up.
void PresentFrame(const Pixel* picture);
// Masks floating-point exceptions, pumps the messages and presents a 640x480 buffer.
void PresentPicture(const Pixel* picture);
// DoubleWorkBuffer, then PresentPicture(ScreenBuffer).
void PresentWorkBuffer();

// WorkBuffer pixel (x, r) -> ScreenBuffer pixels (2x, 40 + 2r), (2x + 1, 40 + 2r) and the
// same in row 41 + 2r; rows 0..39 and 440..479 untouched.
void DoubleWorkBuffer();
void DoubleWorkBufferScalar(const Pixel* work, Pixel* screen);
void DoubleWorkBufferSse2(const Pixel* work, Pixel* screen);
