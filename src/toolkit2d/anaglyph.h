// anaglyph.h - the shared steps of a red/blue stereo frame over WorkBuffer (W) and
// ScratchBuffer (S), both 320x200 (buffers.h layout). Pass A is kept whole in S; pass B,
// drawn into W, reaches the frame through a composition step; FinishAnaglyphFrame then
// moves S into W and leaves S filled with 0xFF000000. DrawAnaglyphFrame runs the whole
// sequence around the two passes of a scene.
#pragma once

// The two passes of a stereo frame, as DrawAnaglyphFrame hands them to the scene.
enum AnaglyphPass { AnaglyphPassA = 0, AnaglyphPassB = 1 };

// S := W (all 64000 pixels); W := 0xFF000000: pass A kept, W emptied for pass B.
void CopyWorkToScratch();
// S.blue := min(W.red + S.blue, 255) at every pixel; nothing else changes.
void ComposeRedIntoBlue();
// Where W was drawn (alpha not 255): S.blue := W.red, S.green := 0; elsewhere S unchanged.
void ComposeMaskedRedIntoBlue();
// S.blue := W.red at every pixel; nothing else changes (for passes drawn in red only).
void ComposeRedAsBlue();
// S.blue := W.red, S.green := W.green at every pixel; red and alpha of S stay.
void ComposeRedCyan();
// W := S (all 64000 pixels), then S := 0xFF000000.
void FinishAnaglyphFrame();

// The red/blue frame: drawPass(AnaglyphPassA) over W as it stands, CopyWorkToScratch,
// drawPass(AnaglyphPassB) on the emptied W (the scene moves its eye there), compose(),
// FinishAnaglyphFrame. On return W holds the frame and S is 0xFF000000.
template <typename DrawPass>
void DrawAnaglyphFrame(DrawPass&& drawPass, void (*compose)() = ComposeRedIntoBlue) {
    drawPass(AnaglyphPassA);
    CopyWorkToScratch();
    drawPass(AnaglyphPassB);
    compose();
    FinishAnaglyphFrame();
}
// Alpha (depth) byte of every W pixel := 255; colours unchanged.
void ResetDepth();
