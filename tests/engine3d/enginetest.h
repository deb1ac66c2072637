// enginetest.h - small helpers shared by the engine tests: engine start-up, a 320x200
// target, meshes built in code, fixture files in a temporary data folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/mesh.h"
#include "toolkit2d/buffers.h"

// Builds the saturating-add table, sets RenderTarget to 320x200 and runs StartRasterizer.
void StartEngineForTests();

// The fixture of the engine tests that need only that start-up.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { StartEngineForTests(); }
};

// A 320x200 picture filled with fill, set as the raster target.
struct TestPicture {
    std::vector<Pixel> Pixels;
};
void MakeTestPicture(TestPicture& picture, Pixel fill = BlackEmpty);

// A fresh mesh (CreateMesh) with the given vertices (x, y, z triples).
void MakeMesh(Mesh& mesh, std::uint8_t shadingMode, std::uint8_t depthMode,
              const std::vector<double>& xyz);

// A temporary data folder made the current one (SetDataFolder); files are written under it
// by their demo path ("data\3d\x.ase" -> folder/3d/x.ase).
std::string UseTemporaryDataFolder(const std::string& tag);
void WriteDataFile(const std::string& folder, const std::string& relativePath,
                   const std::string& bytes);

// Little-endian byte writers for binary fixtures.
void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value);
void PutInt16(std::string& bytes, std::size_t offset, std::int16_t value);
void PutFloat(std::string& bytes, std::size_t offset, float value);
