// offline_frames_test.cpp - which offline frames are read: every one recorded, only those
// that write a shot.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/offline.h"
#include "shell/options.h"

namespace {

TEST(OfflineFrameRead, EveryRecordedFrameAndOnlyTheShotFrames) {
    const OfflineRecord keptOffline = Offline;
    const OptionsRecord keptOptions = Options;
    Options.ShotTimes[0] = 100;
    Options.ShotTimes[1] = 250;
    Options.ShotCount = 2;
    struct Case {
        bool Recording;
        int NextShot;
        std::int32_t T;
        bool Read;
    };
    const Case cases[] = {
        {true, 0, 0, true},     // a video takes every frame
        {true, 2, 5000, true},  //
        {false, 0, 99, false},  // before the first shot
        {false, 0, 100, true},  // the frame of a shot
        {false, 0, 180, true},  // the first frame at or after it
        {false, 1, 180, false}, // that shot written: nothing until the next
        {false, 1, 251, true},  //
        {false, 2, 300, false}, // every shot written
    };
    for (const Case& c : cases) {
        Offline.Recording = c.Recording;
        Offline.NextShot = c.NextShot;
        EXPECT_EQ(OfflineFrameRead(c.T), c.Read) << c.Recording << " " << c.NextShot << " " << c.T;
    }
    Offline = keptOffline;
    Options = keptOptions;
}

} // namespace
