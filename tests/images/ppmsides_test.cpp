// ppmsides_test.cpp - a PPM side of 0: the header is read, no pixel byte and no texel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/imagefiles.h"
#include "platform/files.h"
#include "testsupport.h"

namespace {

// 0 x 5, 256 x 0 and 0 x 0 read nothing after the header and go on; the texture keeps
// every byte it held.
TEST(PpmSides, ASideOfZeroReadsNoPixelAndGoesOn) {
    const std::string folder = MakeTemporaryFolder("ppmsides");
    SetDataFolder(folder.c_str());
    for (const char* header : {"P6\n0 5\n255\n", "P6\n256 0\n255\n", "P6\n0 0\n255\n"}) {
        ASSERT_TRUE(WriteTestFile(folder + "/images/zero.ppm", std::string(header)));
        std::vector<Pixel> texture(TexturePixels, 0xFFFFFFFFu);
        ReadPpmTexture("data\\images\\zero.ppm", texture.data());
        for (int i = 0; i < TexturePixels; ++i)
            ASSERT_EQ(texture[i], 0xFFFFFFFFu) << header << " texel " << i;
    }
    RemoveFolder(folder);
}

} // namespace
