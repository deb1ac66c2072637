// anaglyph.h - the composition steps of a red/blue stereo frame over WorkBuffer (W) and
// ScratchBuffer (S), both 320x200 (buffers.h layout). Pass A has been drawn into W, pass B
// into S (DrawAnaglyphFrame, scenes/stereo.h, runs the passes); a composition step writes
// the frame into W and leaves S filled with 0xFF000000, the empty canvas of the next frame's
// pass B.
//
// Every composition step has a scalar reference and SSE2 and AVX2 versions giving the same
// bytes; the plain name runs the version of Processor.Level (platform/processor.h). Each step reads
// pass A from W and pass B from S, and gives W := the frame below and S := 0xFF000000 at every one
// of the 64000 pixels.
#pragma once

#include "platform/processor.h"

// The two passes of a stereo frame, as DrawAnaglyphFrame hands them to the scene.
enum AnaglyphPass { AnaglyphPassA = 0, AnaglyphPassB = 1 };

// Frame := pass A with blue := min(pass B's red + pass A's blue, 255).
void ComposeRedIntoBlue();
void ComposeRedIntoBlueScalar();
void ComposeRedIntoBlueSse2();
// Where pass B drew (alpha not 255): frame := pass A with blue := pass B's red, green := 0;
// elsewhere frame := pass A.
void ComposeMaskedRedIntoBlue();
void ComposeMaskedRedIntoBlueScalar();
void ComposeMaskedRedIntoBlueSse2();
// Frame := pass A with blue := pass B's red (for passes drawn in red only).
void ComposeRedAsBlue();
void ComposeRedAsBlueScalar();
void ComposeRedAsBlueSse2();
// Frame := pass A with blue := pass B's red, green := pass B's green.
void ComposeRedCyan();
void ComposeRedCyanScalar();
void ComposeRedCyanSse2();
// Alpha (depth) byte of every W pixel := 255; colours unchanged.
void ResetDepth();
void ResetDepthScalar();

#if defined(VANTOREL_AVX2)
// Compiled for AVX2 (anaglyph_avx2.cpp); call only where Processor.Available is Avx2.
void ComposeRedIntoBlueAvx2();
void ComposeMaskedRedIntoBlueAvx2();
void ComposeRedAsBlueAvx2();
void ComposeRedCyanAvx2();
void ResetDepthAvx2();
#endif
