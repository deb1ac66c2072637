// stereoroom.h - what the engine benchmarks draw with, made once: the engine started on a
// 320x200 work target with a detailed 256x256 texture, and the stereo room frame (its mesh
// and its two eye cameras), which BM_StereoRoomFrame draws with our rasterizer and its
// llvmpipe peer draws through OpenGL, so that both draw the same triangles.
#pragma once

#include <vector>

#include "engine3d/mesh.h"
#include "toolkit2d/buffers.h"

struct EngineBench {
    std::vector<Pixel> Work;    // WorkWidth x WorkHeight, the raster target
    std::vector<Pixel> Texture; // 256x256, 0xFFRRGGBB grey checks with noise
};

// Engine start-up on the first call (tables, spans, the raster target of Work, RenderTarget
// WorkWidth x WorkHeight), then the same record.
EngineBench& Bench();

// A closed box room, 20 units wide, each wall a grid of 9 x 9 squares (972 triangles) with
// one texture (Bench().Texture) spread over the wall, smooth-lit by six directional lights
// and a point light at the centre; built on the first call. Shading smooth, depth on.
Mesh& Room();

// The room frame is drawn twice, for eye 0 (left) and eye 1 (right).
constexpr int RoomEyes = 2;

// The camera of one eye of the room frame: Camera.ViewScaleX and Y, then SetCamera from a
// point inside the room towards a corner, eyes 0.4 apart. Needs Bench() (RenderTarget).
void SetRoomEyeCamera(int eye);
