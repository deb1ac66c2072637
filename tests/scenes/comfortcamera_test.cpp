// The comfort strength on the scene camera: while the comfort view is on, SetSceneCamera
// builds the camera of the eye offset's x times the strength, and keeps the scene's value.
#include <gtest/gtest.h>

#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/rasterizer.h"
#include "scenes/scenes.h"
#include "toolkit2d/comfort.h"

namespace {

Matrix4 ViewOfEyeX(float eyeX) {
    Camera.ViewScaleX = Camera.ViewScaleY = 0.1;
    AimSceneCamera({1, 2, 10, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {eyeX, 0, -2, 0});
    return Camera.ViewMatrix;
}

bool Same(const Matrix4& a, const Matrix4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ComfortStrength, ScalesTheEyeOffsetOnTheWayToTheCameraOnlyWhileOn) {
    const ComfortRecord kept = Comfort;
    RenderTarget = {WorkWidth, WorkHeight};
    struct Case {
        bool On;
        float Strength, EyeX, SameAsEyeX;
    };
    const Case cases[] = {
        {true, 0.5f, 3, 1.5f}, {true, 0.25f, -2, -0.5f}, {true, 1, 3, 3}, {false, 0.5f, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.On << " " << c.Strength << " " << c.EyeX);
        Comfort.On = false;
        const Matrix4 expected = ViewOfEyeX(c.SameAsEyeX);
        Comfort.On = c.On;
        Comfort.Strength = c.Strength;
        EXPECT_TRUE(Same(ViewOfEyeX(c.EyeX), expected));
        EXPECT_EQ(SceneSettings.EyeOffset.x, c.EyeX); // the scene's own value stays
    }
    // The x of a view point moves by the eye's change: half the separation, half the shift.
    Comfort.On = true;
    Comfort.Strength = 0.5f;
    const Matrix4 half = ViewOfEyeX(4);
    Comfort.On = false;
    const Matrix4 full = ViewOfEyeX(4), none = ViewOfEyeX(0);
    EXPECT_DOUBLE_EQ(half.m[0][3] - none.m[0][3], (full.m[0][3] - none.m[0][3]) / 2);
    Comfort = kept;
}

} // namespace
