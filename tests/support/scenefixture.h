// scenefixture.h - what the scene and timeline tests share, in three forms of start-up:
//
// - the engine alone (StartOpeningScenes): the opening scenes' buffers and texture slots;
// - the program started on the minimal data folder of testsupport, once per process
//   (StartOnMinimalData), then either the object scenes' set-ups in their MasterSetup order
//   (StartObjectScenes) or the whole MasterSetup (StartTimeline);
// - ObjectSceneTest: a fresh minimal data folder per test and texture slots 0..20 each
//   holding a texture of its own, so a test can tell which slot a face shows.
//
// Other tests point the shared buffers at storage of their own, so every Start call points
// them back at the fixture's. The minimal data folders are removed when the process exits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "images/textures.h"
#include "platform/files.h"
#include "toolkit2d/buffers.h"

// Saturating-add table, RenderTarget 320x200, StartRasterizer; WorkBuffer, ScratchBuffer,
// HoldBuffer, TitleBackdrop and TextureScratch allocated once (black and empty); texture
// slots 6, 8 and 9 allocated once; the raster target on WorkBuffer.
void StartOpeningScenes();

// Once per process: the minimal data folder as the data folder, the silent audio mode,
// StartModules, StartupLoad, RenderTarget 320x200. Returns the data folder.
const std::string& StartOnMinimalData();

// StartOnMinimalData, then once the object scenes' set-ups (font, images, star spheres, star
// streaks, star object, checker cube, cube field, room orbit). Every call points the shared
// buffers, the texture slots and the raster target back at the start-up's own and fills
// WorkBuffer and ScratchBuffer with BlackEmpty.
void StartObjectScenes();

// StartOnMinimalData, then MasterSetup once.
void StartTimeline();

// DemoClock.DemoTime := t.
void SetSceneTime(std::int32_t t);

// Fills a texture with a pattern in which every texel differs from its neighbours:
// red = x * 7 + y * 13, green 0, blue 0, alpha 0xFF.
void FillPatternTexture(Pixel* texture);

// The number of NextRandom calls that lead from seed `from` to seed `to`, or -1 if more
// than limit.
int DrawsBetween(std::uint32_t from, std::uint32_t to, int limit);

// A fresh minimal data folder as the current one for each test, the saturating-add table,
// and texture slots 0..20 each holding a texture of its own. The texture slots and the data
// folder are given back as they were, for the tests that run after.
class ObjectSceneTest : public testing::Test {
  protected:
    static constexpr int Slots = 21;
    void SetUp() override;
    void TearDown() override;
    void WriteMesh(const std::string& name, const std::string& text);
    std::string folder;
    std::vector<Pixel>* textures = nullptr; // slot k's texture is textures[k]
    TexturesRecord savedTextures;
    FilesRecord savedFiles;
};
