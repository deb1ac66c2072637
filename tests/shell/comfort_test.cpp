// The comfort presentation's plan: the window whose settings a DemoTime takes (scenes laid
// over another yield to it), the ease at a scene change, and the table's bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/comfort.h"
#include "toolkit2d/comfort.h"

namespace {

const ComfortSettings& RowOf(Scene scene) {
    return ComfortRows[static_cast<int>(scene)].Settings;
}

TEST(ComfortPlan, TheWindowOfATimeIsTheLatestStartedButOverlaidScenesYield) {
    struct Case {
        std::int32_t T;
        Scene Window;
    };
    const Case cases[] = {
        {0, Scene::Scroll},
        {3300, Scene::Globe}, // the fighter over the globe
        {6500, Scene::StarStream},
        {7000, Scene::StarStream}, // the rocks over the stream
        {7001, Scene::Tunnel},
        {7310, Scene::Tunnel}, // and over the tunnel
        {8999, Scene::Streaks},
        {9000, Scene::CheckerCube},
        {-5, Scene::Scroll},
        {LastFrameTime, Scene::Logo},
        {LastFrameTime + 500, Scene::Logo},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComfortWindowAt(c.T), c.Window) << c.T;
}

// At a scene change the settings go from the previous window's to the new one's over
// ComfortEaseTime along the smooth step, without a jump, and stay after it.
TEST(ComfortPlan, ASceneChangeEasesOverHalfASecondAndNothingMovesAfter) {
    const Scene changes[] = {Scene::Tunnel, Scene::Title, Scene::CheckerCube, Scene::Logo};
    for (const Scene scene : changes) {
        SCOPED_TRACE(WindowOf(scene).Name);
        const std::int32_t first = WindowOf(scene).First;
        const ComfortSettings from = RowOf(ComfortWindowAt(first - 1)), to = RowOf(scene);
        const ComfortSettings atFirst = ComfortAt(first), half = ComfortAt(first + 25);
        EXPECT_FLOAT_EQ(atFirst.Strength, from.Strength);
        EXPECT_FLOAT_EQ(atFirst.Shift, from.Shift);
        EXPECT_FLOAT_EQ(half.Strength, (from.Strength + to.Strength) / 2);
        EXPECT_FLOAT_EQ(half.Shift, (from.Shift + to.Shift) / 2);
        // A fifth of the way in time is 0.104 of the way along the smooth step (a straight
        // ease would be at 0.2): the change starts and ends gently.
        const ComfortSettings fifth = ComfortAt(first + ComfortEaseTime / 5);
        EXPECT_NEAR(fifth.Shift, from.Shift + (to.Shift - from.Shift) * 0.104f, 1e-3f);
        EXPECT_NEAR(fifth.Strength, from.Strength + (to.Strength - from.Strength) * 0.104f, 1e-5f);
        ComfortSettings last = atFirst;
        for (std::int32_t t = first + 1; t <= first + ComfortEaseTime; ++t) {
            const ComfortSettings s = ComfortAt(t);
            // Monotone towards the new settings, in steps of at most a 16th of the way.
            EXPECT_LE(std::fabs(s.Shift - last.Shift),
                      std::fabs(to.Shift - from.Shift) / 16 + 1e-4f);
            EXPECT_LE(std::fabs(s.Strength - last.Strength),
                      std::fabs(to.Strength - from.Strength) / 16 + 1e-6f);
            EXPECT_GE((s.Shift - last.Shift) * (to.Shift - from.Shift), 0.0f) << t;
            last = s;
        }
        for (std::int32_t t = first + ComfortEaseTime; t <= WindowOf(scene).Last; t += 37) {
            EXPECT_EQ(ComfortAt(t).Strength, to.Strength) << t;
            EXPECT_EQ(ComfortAt(t).Shift, to.Shift) << t;
        }
    }
}

TEST(ComfortPlan, StrengthsWeakenNeverStrengthenAndTheViewFollowsTheEnabledState) {
    for (const ComfortRow& row : ComfortRows) {
        EXPECT_GT(row.Settings.Strength, 0.0f);
        EXPECT_LE(row.Settings.Strength, 1.0f);
        EXPECT_LE(std::fabs(row.Settings.Shift), 24.0f); // a narrow band
    }
    const ComfortRecord kept = Comfort;
    for (const bool enabled : {false, true}) {
        Comfort.Enabled = enabled;
        UpdateComfortView(7200);
        EXPECT_EQ(Comfort.On, enabled);
        EXPECT_EQ(Comfort.Strength, RowOf(Scene::Tunnel).Strength);
        EXPECT_EQ(Comfort.Shift, static_cast<int>(std::lround(RowOf(Scene::Tunnel).Shift)));
    }
    Comfort = kept;
}

} // namespace
