// generatedgroup.h - a test fixture that runs one file group of the generator once per
// suite into a temporary folder, makes it the data folder, and removes it at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "testsupport.h"

template <bool (*Generate)(const std::string&)> class GeneratedGroup : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new std::string(MakeTemporaryFolder("datagen"));
        generated = Generate(*folder);
    }
    static void TearDownTestSuite() {
        RemoveFolder(*folder);
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(generated);
        SetDataFolder(folder->c_str());
    }
    static inline std::string* folder = nullptr;
    static inline bool generated = false;
};
