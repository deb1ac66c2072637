// generatedgroup.h - a test fixture that runs one file group of the generator once, into a
// shared folder of the build tree (sharedshots.h) that every test process of the suite reads,
// and makes it the data folder. The folder is made again when the test program changes (the
// generator is compiled into it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "sharedshots.h"
#include "testsupport.h"

template <bool (*Generate)(const std::string&)> class GeneratedGroup : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string suite = testing::UnitTest::GetInstance()->current_test_suite()->name();
        std::string error;
        folder = new std::string(SharedFolder(
            "datagen-" + suite, "test program " + FileHash("/proc/self/exe") + "\n",
            [](const std::string& into, std::string&) { return Generate(into); }, error));
        generated = !folder->empty();
        if (!generated) ADD_FAILURE() << error;
    }
    static void TearDownTestSuite() {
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
