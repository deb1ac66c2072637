// presentation.cpp - presenters, the presentation frame, window messages, work-buffer doubling.
//
// Pixel layouts are those of presentation.h. The SSE2 presenters take 8 source pixels (two
// 128-bit words) per step, 80 steps per row, and write 16 bytes; the doubling takes 4 work
// pixels per step and writes 8 pixels into each of two screen rows.
#include "shell/presentation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/processor.h"

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

#include "platform/console.h"
#include "platform/display.h"
#include "platform/interrupts.h"
#include "platform/runtime.h"
#include "shell/options.h"
#include "shell/osd.h"
#include "shell/player.h"
#include "shell/stereodisplay.h"

PresentationRecord Presentation;

static const char* const DisplayTitle = "Vantorel - Korvane Blazmoor";

// --- Presenters -------------------------------------------------------------------------

void Present32(const Pixel* source, std::uint8_t* destination, int pitch) {
    const std::size_t rowBytes = ScreenWidth * sizeof(Pixel);
    if (pitch == static_cast<int>(rowBytes)) {
        std::memcpy(destination, source, rowBytes * ScreenHeight);
        return;
    }
    for (int y = 0; y < ScreenHeight; ++y)
        std::memcpy(destination + static_cast<std::size_t>(y) * pitch, source + y * ScreenWidth,
                    rowBytes);
}

void Present24(const Pixel* source, std::uint8_t* destination, int pitch) {
    for (int y = 0; y < ScreenHeight; ++y) {
        const Pixel* s = source + y * ScreenWidth;
        std::uint8_t* d = destination + static_cast<std::size_t>(y) * pitch;
        // Four pixels (blue, green, red; alpha dropped) make three little-endian words.
        for (int x = 0; x < ScreenWidth; x += 4, d += 12) {
            const Pixel p0 = s[x], p1 = s[x + 1], p2 = s[x + 2], p3 = s[x + 3];
            const std::uint32_t w0 = (p0 & 0xFFFFFFu) | (p1 << 24);
            const std::uint32_t w1 = ((p1 >> 8) & 0xFFFFu) | (p2 << 16);
            const std::uint32_t w2 = ((p2 >> 16) & 0xFFu) | (p3 << 8);
            std::memcpy(d, &w0, 4);
            std::memcpy(d + 4, &w1, 4);
            std::memcpy(d + 8, &w2, 4);
        }
    }
}

static inline std::uint16_t Word565(Pixel p) {
    return static_cast<std::uint16_t>(((p & 0xF8u) >> 3) | ((p & 0xFC00u) >> 5) |
                                      ((p & 0xF80000u) >> 8));
}

static inline std::uint16_t Word555(Pixel p) {
    return static_cast<std::uint16_t>(((p & 0xF8u) >> 3) | ((p & 0xF800u) >> 6) |
                                      ((p & 0xF80000u) >> 9));
}

template <std::uint16_t (*Word)(Pixel)>
static void Present16Scalar(const Pixel* source, std::uint8_t* destination, int pitch) {
    for (int y = 0; y < ScreenHeight; ++y) {
        const Pixel* s = source + y * ScreenWidth;
        auto* d =
            reinterpret_cast<std::uint16_t*>(destination + static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < ScreenWidth; ++x)
            d[x] = Word(s[x]);
    }
}

void Present16RGB565Scalar(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16Scalar<Word565>(source, destination, pitch);
}

void Present16RGB555Scalar(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16Scalar<Word555>(source, destination, pitch);
}

#if defined(VANTOREL_SSE2)

// Four pixels to four 32-bit lanes holding the 5-5-5 word (at most 0x7FFF). Red and blue
// are placed by one multiply-add of their 16-bit halves: (b & 0xF8) * 1 + (r & 0xF8) * 1024
// = the word shifted left by 3 without green; green (bits 11..15) shifted right by 3 joins
// it, and the sum shifted right by 3 is the word.
static inline __m128i Pack555Lanes(__m128i p) {
    const __m128i redBlue = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)),
                                           _mm_set1_epi32(1024 << 16 | 1));
    const __m128i green = _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xF800)), 3);
    return _mm_srli_epi32(_mm_or_si128(redBlue, green), 3);
}

// Four pixels to four 32-bit lanes holding the 5-6-5 word sign-extended from bit 15, so that
// the signed-saturating pack keeps its 16 bits exactly (0xFFFF travels as -1). As above:
// (b & 0xF8) * 4 + (r & 0xF8) * 8192 is the word shifted left by 5 without green, whose
// bits 10..15 already stand there; shifting left by 11 and arithmetically right by 16 gives
// the word shifted right by 5, sign-extended.
static inline __m128i Pack565Lanes(__m128i p) {
    const __m128i redBlue = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)),
                                           _mm_set1_epi32(8192 << 16 | 4));
    const __m128i word = _mm_or_si128(redBlue, _mm_and_si128(p, _mm_set1_epi32(0xFC00)));
    return _mm_srai_epi32(_mm_slli_epi32(word, 11), 16);
}

template <__m128i (*Lanes)(__m128i)>
static void Present16Sse2(const Pixel* source, std::uint8_t* destination, int pitch) {
    for (int y = 0; y < ScreenHeight; ++y) {
        const auto* s = reinterpret_cast<const __m128i*>(source + y * ScreenWidth);
        auto* d = reinterpret_cast<__m128i*>(destination + static_cast<std::size_t>(y) * pitch);
        for (int i = 0; i < ScreenWidth / 8; ++i) {
            const __m128i low = Lanes(_mm_loadu_si128(s + 2 * i));
            const __m128i high = Lanes(_mm_loadu_si128(s + 2 * i + 1));
            _mm_storeu_si128(d + i, _mm_packs_epi32(low, high));
        }
    }
}

void Present16RGB565Sse2(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16Sse2<Pack565Lanes>(source, destination, pitch);
}
void Present16RGB555Sse2(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16Sse2<Pack555Lanes>(source, destination, pitch);
}
void Present16RGB565(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16RGB565Sse2(source, destination, pitch);
}
void Present16RGB555(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16RGB555Sse2(source, destination, pitch);
}

#else

void Present16RGB565Sse2(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16RGB565Scalar(source, destination, pitch);
}
void Present16RGB555Sse2(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16RGB555Scalar(source, destination, pitch);
}
void Present16RGB565(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16RGB565Scalar(source, destination, pitch);
}
void Present16RGB555(const Pixel* source, std::uint8_t* destination, int pitch) {
    Present16RGB555Scalar(source, destination, pitch);
}

#endif

// --- Doubling ----------------------------------------------------------------------------

void DoubleWorkBufferScalar(const Pixel* work, Pixel* screen) {
    for (int r = 0; r < WorkHeight; ++r) {
        const Pixel* s = work + r * WorkWidth;
        Pixel* upper = screen + (DisplayRowFirst + 2 * r) * ScreenWidth;
        Pixel* lower = upper + ScreenWidth;
        for (int x = 0; x < WorkWidth; ++x) {
            upper[2 * x] = upper[2 * x + 1] = s[x];
            lower[2 * x] = lower[2 * x + 1] = s[x];
        }
    }
}

void DoubleWorkBufferSse2(const Pixel* work, Pixel* screen) {
#if defined(VANTOREL_SSE2)
    for (int r = 0; r < WorkHeight; ++r) {
        const auto* s = reinterpret_cast<const __m128i*>(work + r * WorkWidth);
        auto* upper = reinterpret_cast<__m128i*>(screen + (DisplayRowFirst + 2 * r) * ScreenWidth);
        auto* lower = upper + ScreenWidth / 4;
        for (int i = 0; i < WorkWidth / 4; ++i) {
            const __m128i p = _mm_loadu_si128(s + i);
            const __m128i left = _mm_unpacklo_epi32(p, p);  // p0 p0 p1 p1
            const __m128i right = _mm_unpackhi_epi32(p, p); // p2 p2 p3 p3
            _mm_storeu_si128(upper + 2 * i, left);
            _mm_storeu_si128(upper + 2 * i + 1, right);
            _mm_storeu_si128(lower + 2 * i, left);
            _mm_storeu_si128(lower + 2 * i + 1, right);
        }
    }
#else
    DoubleWorkBufferScalar(work, screen);
#endif
}

void DoubleWorkBuffer() {
    DoubleWorkBufferSse2(Buffers.WorkBuffer, Buffers.ScreenBuffer);
}

// --- Window and frame --------------------------------------------------------------------

void ReleaseDisplay() {
    PlatformDestroyWindow();
    Presentation.Open = false;
}

// The window procedure: activation, keys, close. Keys without a binding are swallowed.
static void HandleDisplayEvent(const DisplayEvent& event) {
    switch (event.Kind) {
    case DisplayEventKind::Activate:
        Presentation.AppActive = static_cast<std::uint8_t>(event.Value);
        break;
    case DisplayEventKind::KeyDown:
        PlayerKey(event); // Escape and the player's keys (player.h); others do nothing
        break;
    case DisplayEventKind::Wheel:
    case DisplayEventKind::DoubleClick:
        PlayerPointer(event);
        break;
    case DisplayEventKind::Focus:
        PlayerFocus(event.Value != 0);
        break;
    case DisplayEventKind::Close:
        // At once, with no further clean-up (the music is not stopped); the log is
        // written out complete and the terminal gets its colour and title back.
        ReleaseDisplay();
        RestoreConsole();
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void PumpMessages() {
    DisplayEvent event;
    while (PlatformNextDisplayEvent(event))
        HandleDisplayEvent(event);
    // Ctrl-C or SIGTERM ends the demo as Escape does; the shut-down gives the exit code.
    if (PendingInterrupt() != 0) Presentation.QuitRequested = 1;
}

// A depth is accepted when a streaming texture of its format can be made.
static bool TryDepth(int depth, int width, int height) {
    std::uint32_t maskUnion = 0;
    if (depth == 16 || depth == 15) {
        // 16 bits: 5-6-5 when that texture can be made, else 5-5-5; 15 forces 5-5-5.
        if (depth == 16 && PlatformCreateTexture(16, width, height, maskUnion)) {
        } else if (!PlatformCreateTexture(15, width, height, maskUnion)) {
            return false;
        }
        Presentation.Depth = 16;
    } else {
        if (!PlatformCreateTexture(depth, width, height, maskUnion)) return false;
        Presentation.Depth = depth;
    }
    Presentation.MaskUnion = maskUnion;
    return true;
}

std::uint32_t OpenDisplay(int width, int height) {
    void (*offline)(const Pixel*) = Presentation.OfflinePresenter;
    const bool installed = Presentation.ExitProcedureInstalled;
    Presentation = PresentationRecord{};
    Presentation.OfflinePresenter = offline;
    Presentation.ExitProcedureInstalled = installed;
    Presentation.AppActive = 0;

    if (Presentation.OfflinePresenter) {
        // Offline rendering: no window, every picture goes to the offline presenter.
        RenderTarget = {width, height};
        Presentation.QuitRequested = 0;
        Presentation.AppActive = 1;
        Presentation.Depth = 32;
        Presentation.PresentFunction = Present32;
        return 0;
    }
    // Installed before anything is made, so that a failure at any later step releases
    // whatever exists (ReleaseDisplay is safe on parts never created).
    if (!Presentation.ExitProcedureInstalled) {
        AddExitProcedure(ReleaseDisplay);
        Presentation.ExitProcedureInstalled = true;
    }
    if (!PlatformCreateWindow(DisplayTitle, Options.Window, width, height)) {
        std::fprintf(stderr, "vantorel: display: %s\n", PlatformDisplayError());
        return DisplayFailure;
    }
    Presentation.Open = true;
    PlayerWindowReady();
    PlatformShowWindow();
    PumpMessages();
    SleepMilliseconds(DisplaySettleMilliseconds);

    bool accepted = false;
    if (Options.Depth != 0)
        accepted = TryDepth(Options.Depth, width, height);
    else
        for (int depth = 32; depth >= 16 && !accepted; depth -= 8)
            accepted = TryDepth(depth, width, height);
    if (!accepted) {
        std::fprintf(stderr, "vantorel: display: %s\n", PlatformDisplayError());
        return DisplayFailure;
    }
    RenderTarget = {width, height};
    Presentation.QuitRequested = 0;
    switch (Presentation.Depth) {
    case 32:
        Presentation.PresentFunction = Present32;
        break;
    case 24:
        Presentation.PresentFunction = Present24;
        break;
    default:
        Presentation.PresentFunction =
            (Presentation.MaskUnion & 0x8000u) != 0 ? Present16RGB565 : Present16RGB555;
        break;
    }
    if (!StartStereoDisplay(DisplayTitle)) {
        std::fprintf(stderr, "vantorel: display: %s\n", PlatformDisplayError());
        return DisplayFailure;
    }
    return 0;
}

void PresentFrame(const Pixel* picture) {
    if (Presentation.AppActive == 0) {
        SleepMilliseconds(1);
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (!PlatformLockTexture(pixels, pitch)) return; // the frame is dropped
    // The notices (shell/osd.h) go over a copy of the frame about to be composed, on the
    // display alone: this is the one place they are drawn; Player.Shown stays without them.
    PresentStereoFrame(picture, static_cast<std::uint8_t*>(pixels), pitch, OsdOverNow);
    PlatformUnlockTexture();
    PlatformPresentTexture(); // waits for the vertical blank
    SleepMilliseconds(0);
}

void PresentPicture(const Pixel* picture) {
    PlatformMaskFloatExceptions();
    if (Presentation.OfflinePresenter) {
        Presentation.OfflinePresenter(picture);
        return;
    }
    PumpMessages();
    Player.Shown = picture;
    PresentFrame(picture);
}

void PresentWorkBuffer() {
    DoubleWorkBuffer();
    PresentPicture(Buffers.ScreenBuffer);
}
