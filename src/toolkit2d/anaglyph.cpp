// anaglyph.cpp - composition steps of the stereo frame, byte-wise over 64000 pixels.
#include "toolkit2d/anaglyph.h"

#include <cstring>

#include "toolkit2d/buffers.h"

void ComposeRedIntoBlue() {
    const Pixel* w = Buffers.WorkBuffer;
    Pixel* s = Buffers.ScratchBuffer;
    for (int p = 0; p < WorkPixels; ++p) {
        const unsigned red = (w[p] >> 16) & 0xFF;
        const unsigned blue = s[p] & 0xFF;
        s[p] = (s[p] & 0xFFFFFF00u) | SaturatingAddTable[red * 256 + blue];
    }
}

void ComposeMaskedRedIntoBlue() {
    const Pixel* w = Buffers.WorkBuffer;
    Pixel* s = Buffers.ScratchBuffer;
    for (int p = 0; p < WorkPixels; ++p)
        if ((w[p] >> 24) != 0xFF) s[p] = (s[p] & 0xFFFF0000u) | ((w[p] >> 16) & 0xFF);
}

void CopyWorkToScratch() {
    std::memcpy(Buffers.ScratchBuffer, Buffers.WorkBuffer, WorkPixels * sizeof(Pixel));
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
}

void ComposeRedAsBlue() {
    const Pixel* w = Buffers.WorkBuffer;
    Pixel* s = Buffers.ScratchBuffer;
    for (int p = 0; p < WorkPixels; ++p)
        s[p] = (s[p] & 0xFFFFFF00u) | ((w[p] >> 16) & 0xFFu);
}

void ComposeRedCyan() {
    constexpr Pixel GreenBlue = 0x0000FFFFu;
    const Pixel* w = Buffers.WorkBuffer;
    Pixel* s = Buffers.ScratchBuffer;
    for (int p = 0; p < WorkPixels; ++p)
        s[p] = (s[p] & ~GreenBlue) | (w[p] & 0x0000FF00u) | ((w[p] >> 16) & 0xFFu);
}

void FinishAnaglyphFrame() {
    std::memcpy(Buffers.WorkBuffer, Buffers.ScratchBuffer, WorkPixels * sizeof(Pixel));
    FillBuffer(Buffers.ScratchBuffer, BlackEmpty);
}

void ResetDepth() {
    Pixel* w = Buffers.WorkBuffer;
    for (int p = 0; p < WorkPixels; ++p)
        w[p] |= 0xFF000000u;
}
