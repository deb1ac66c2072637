// openingfixture.h - what the opening-scene tests share: the engine started, the 320x200
// buffers and the texture slots of the tunnel, the capture and the title allocated, the
// clock set to a given DemoTime.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

// Saturating-add table, RenderTarget 320x200, StartRasterizer; WorkBuffer, ScratchBuffer,
// HoldBuffer, TitleBackdrop and TextureScratch allocated once (black and empty); texture
// slots 6, 8 and 9 allocated once; the raster target on WorkBuffer.
void StartOpeningScenes();

// DemoClock.DemoTime := t.
void SetOpeningTime(std::int32_t t);

// Fills a texture with a pattern in which every texel differs from its neighbours:
// red = x * 7 + y * 13, green 0, blue 0, alpha 0xFF.
void FillPatternTexture(Pixel* texture);
