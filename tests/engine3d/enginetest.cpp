// enginetest.cpp - helpers shared by the engine tests.
#include "enginetest.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine3d/rasterizer.h"
#include "platform/files.h"
#include "testsupport.h"

// The test fixtures call this from SetUp, so it runs again before each of their tests and must
// stand being repeated.
void StartEngineForTests() {
    BuildSaturatingAddTable();
    RenderTarget.Width = WorkWidth;
    RenderTarget.Height = WorkHeight;
    StartRasterizer();
}

void MakeTestPicture(TestPicture& picture, Pixel fill) {
    picture.Pixels.assign(WorkPixels, fill);
    // The raster target gets a pointer into picture.Pixels, so the picture must outlive the
    // drawing and its vector must not be resized meanwhile.
    SetRasterTarget(WorkWidth, WorkHeight, 32, picture.Pixels.data());
}

void MakeMesh(Mesh& mesh, std::uint8_t shadingMode, std::uint8_t depthMode,
              const std::vector<double>& xyz) {
    CreateMesh(mesh, shadingMode, depthMode);
    // An incomplete triple at the end is dropped: 9 or 10 numbers both give three vertices.
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        AddVertex(mesh, xyz[i], xyz[i + 1], xyz[i + 2]);
    }
}

std::string UseTemporaryDataFolder(const std::string& tag) {
    const std::string folder = MakeTemporaryFolder(tag);
    SetDataFolder(folder.c_str());
    return folder;
}

void WriteDataFile(const std::string& folder, const std::string& relativePath,
                   const std::string& bytes) {
    EXPECT_TRUE(WriteTestFile(folder + "/" + relativePath, bytes));
}

void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
    // The string only grows, with zero bytes filling any gap; a write inside it keeps the length.
    if (bytes.size() < offset + 4) {
        bytes.resize(offset + 4);
    }
    // Shifting the unsigned value avoids sign extension: -2 becomes 0xFFFFFFFE and is stored as FE
    // FF FF FF.
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) {
        bytes[offset + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    }
}

void PutInt16(std::string& bytes, std::size_t offset, std::int16_t value) {
    if (bytes.size() < offset + 2) {
        bytes.resize(offset + 2);
    }
    const std::uint16_t v = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<char>(v & 0xFF);
    bytes[offset + 1] = static_cast<char>(v >> 8);
}

void PutFloat(std::string& bytes, std::size_t offset, float value) {
    std::uint32_t bits;
    // Copies the bit pattern, not the number: 1.0f is 0x3F800000, stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    PutInt32(bytes, offset, static_cast<std::int32_t>(bits));
}
