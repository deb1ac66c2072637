// scroll.h - the opening text scroll's set-up and its composition step.
//
// SetUpScroll (master set-up step 2, before the image set-up) reads swscroll.raw into
// ImageSetup.LoadBuffer, which it allocates (262144 bytes) and the image set-up reuses,
// makes the four page textures of texture slots 0..3 (file page k, row y, column x -> red
// of texel (255 - x, y); blue and green 0, alpha 0) and builds the scroll mesh.
#pragma once

void SetUpScroll();

// ScratchBuffer blue := WorkBuffer red at all 64000 pixels; nothing else changes.
void ComposeRedAsBlue();
