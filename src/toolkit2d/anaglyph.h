// anaglyph.h - the shared steps of a red/blue stereo frame over WorkBuffer (W) and
// ScratchBuffer (S), both 320x200 (buffers.h layout). Pass A is kept whole in S; pass B,
// drawn into W, reaches the frame through a composition step; FinishAnaglyphFrame then
// moves S into W and leaves S filled with 0xFF000000.
#pragma once

// S.blue := min(W.red + S.blue, 255) at every pixel; nothing else changes.
void ComposeRedIntoBlue();
// Where W was drawn (alpha not 255): S.blue := W.red, S.green := 0; elsewhere S unchanged.
void ComposeMaskedRedIntoBlue();
// W := S (all 64000 pixels), then S := 0xFF000000.
void FinishAnaglyphFrame();
// Alpha (depth) byte of every W pixel := 255; colours unchanged.
void ResetDepth();
