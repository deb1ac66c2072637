// stereo.h - the step between the two passes of a red/blue frame that every stereo scene
// repeats: pass A is kept whole in ScratchBuffer and WorkBuffer is emptied for pass B.
#pragma once

#include <cstring>

#include "toolkit2d/buffers.h"

// ScratchBuffer := WorkBuffer (all 64000 pixels); WorkBuffer := 0xFF000000.
inline void CopyWorkToScratch() {
    std::memcpy(Buffers.ScratchBuffer, Buffers.WorkBuffer, WorkPixels * sizeof(Pixel));
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
}
