// objectscenes_fixture.h - the in-process fixture of the object scene tests: the minimal
// data folder as the current one, the saturating-add table, and texture slots 0..20 each
// holding a texture of its own, so a test can tell which slot a face shows. The texture
// slots and the data folder are given back as they were, for the tests that run after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/textures.h"
#include "platform/files.h"
#include "testsupport.h"
#include "toolkit2d/buffers.h"

class ObjectSceneTest : public testing::Test {
  protected:
    static constexpr int Slots = 21;
    void SetUp() override {
        BuildSaturatingAddTable();
        savedTextures = Textures;
        savedFiles = Files;
        folder = MakeTemporaryFolder("objectscenes");
        ASSERT_TRUE(WriteMinimalDataFolder(folder));
        SetDataFolder(folder.c_str());
        // Kept for the whole run: the meshes set up here keep pointing at them.
        static std::vector<std::vector<Pixel>> store(Slots, std::vector<Pixel>(TexturePixels, 0));
        textures = store.data();
        Textures = TexturesRecord{};
        for (int k = 0; k < Slots; ++k)
            Textures.TextureSlots[k] = textures[k].data();
    }
    void TearDown() override {
        Textures = savedTextures;
        Files = savedFiles;
        RemoveFolder(folder);
    }
    void WriteMesh(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteTestFile(folder + "/3d/" + name, text));
    }
    std::string folder;
    std::vector<Pixel>* textures = nullptr; // slot k's texture is textures[k]
    TexturesRecord savedTextures;
    FilesRecord savedFiles;
};
