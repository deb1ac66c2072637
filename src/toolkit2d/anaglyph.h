// anaglyph.h - the shared steps of a red/blue stereo frame over WorkBuffer (W) and
// ScratchBuffer (S), both 320x200 (buffers.h layout). Pass A is kept whole in S; pass B is
// drawn into W; a composition step then writes the frame into W and leaves S filled with
// 0xFF000000. DrawAnaglyphFrame runs the whole sequence around the two passes of a scene.
//
// Every composition step has a scalar reference and an SSE2 version giving the same bytes;
// the plain name uses SSE2 on x86-64. Each step reads pass A from S and pass B from W, and
// gives W := the frame below and S := 0xFF000000 at every one of the 64000 pixels.
#pragma once

// The two passes of a stereo frame, as DrawAnaglyphFrame hands them to the scene.
enum AnaglyphPass { AnaglyphPassA = 0, AnaglyphPassB = 1 };

// S := W (all 64000 pixels); W := 0xFF000000: pass A kept, W emptied for pass B. A scalar
// reference and an SSE2 version too.
void CopyWorkToScratch();
void CopyWorkToScratchScalar();
void CopyWorkToScratchSse2();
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

// The red/blue frame: drawPass(AnaglyphPassA) over W as it stands, CopyWorkToScratch,
// drawPass(AnaglyphPassB) on the emptied W (the scene moves its eye there), compose(). On
// return W holds the frame and S is 0xFF000000.
template <typename DrawPass>
void DrawAnaglyphFrame(DrawPass&& drawPass, void (*compose)() = ComposeRedIntoBlue) {
    drawPass(AnaglyphPassA);
    CopyWorkToScratch();
    drawPass(AnaglyphPassB);
    compose();
}
// Alpha (depth) byte of every W pixel := 255; colours unchanged.
void ResetDepth();
