// comfort.cpp - the comfort presentation's table and its easing (see comfort.h).
#include "shell/comfort.h"

#include <cmath>

#include "shell/stereodisplay.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/comfort.h"

// In the order of Scene. Strength scales every depth difference, Shift then centres the
// scene's depths on the screen plane (measured with vantorel-disparity, tools/disparity).
constexpr ComfortRow ComfortRows[SceneWindowCount] = {
    {Scene::Scroll, false, {1, 0}},
    {Scene::Globe, false, {1, 0}},
    {Scene::Fighter, true, {1, 0}},
    {Scene::StarWipe, false, {1, 0}},
    {Scene::Target, false, {1, 0}},
    {Scene::StarStream, false, {0.2f, 6}},
    {Scene::Rocks, true, {1, 0}},
    {Scene::Tunnel, false, {0.2f, 12}},
    {Scene::Title, false, {1, 0}},
    {Scene::Streaks, false, {0.3f, 4}},
    {Scene::CheckerCube, false, {0.45f, -6}},
    {Scene::RoomOrbit, false, {1, 8}},
    {Scene::Credits, false, {0.35f, 2}},
    {Scene::StoneCircle, false, {0.5f, 10}},
    {Scene::RoomFlight, false, {1, 10}},
    {Scene::CubeFlight, false, {0.6f, 16}},
    {Scene::Logo, false, {0.8f, 14}},
};

// The functions below index ComfortRows by scene number, so a row out of place would give a scene
// another one's settings; evaluated at compile time, this stops the build instead.
static constexpr bool RowsFollowScenes() {
    for (int i = 0; i < SceneWindowCount; ++i)
        if (static_cast<int>(ComfortRows[i].Window) != i) return false;
    return true;
}
static_assert(RowsFollowScenes(), "one row per scene window, in the order of Scene");

Scene ComfortWindowAt(std::int32_t t) {
    if (t < SceneWindows[0].First) t = SceneWindows[0].First;
    if (t > LastFrameTime) t = LastFrameTime;
    // Window 0 is also the answer if no window qualifies.
    int found = 0;
    for (int i = 0; i < SceneWindowCount; ++i)
        if (!ComfortRows[i].Over && SceneWindows[i].First <= t && t <= SceneWindows[i].Last)
            found = i; // sorted by First: the last one that contains t started last
    return static_cast<Scene>(found);
}

// Blends from the row in force just before the window began to the window's own row. The start is
// that row's full settings, not an eased value, even if the earlier window was shorter than the
// ease.
ComfortSettings ComfortAt(std::int32_t t) {
    const Scene window = ComfortWindowAt(t);
    const ComfortSettings to = ComfortRows[static_cast<int>(window)].Settings;
    const std::int32_t first = WindowOf(window).First;
    const std::int32_t since = t - first;
    // A window that starts at 0 has nothing before it to ease from.
    if (first == 0 || since >= ComfortEaseTime) return to;
    const ComfortSettings from = ComfortRows[static_cast<int>(ComfortWindowAt(first - 1))].Settings;
    // since is negative when t lies before the first window, because ComfortWindowAt clamps only
    // its own copy of t; u then stays at 0.
    const double u = since < 0 ? 0.0 : static_cast<double>(since) / ComfortEaseTime;
    // Ten units in, u = 0.2 and e = 0.04 x 2.6 = 0.104, so a Shift going from 6 to 12 stands at
    // 6.62 and is rounded to 7 for the frame.
    const double e = u * u * (3 - 2 * u);
    return {static_cast<float>(from.Strength + (to.Strength - from.Strength) * e),
            static_cast<float>(from.Shift + (to.Shift - from.Shift) * e)};
}

// Strength and Shift are written even while the view is off, so ToggleComfort only has to change
// the flags.
void UpdateComfortView(std::int32_t t) {
    const ComfortSettings settings = ComfortAt(t);
    Comfort.Strength = settings.Strength;
    Comfort.Shift = static_cast<int>(std::lround(settings.Shift));
    Comfort.On = Comfort.Enabled;
}

void ToggleComfort() {
    Comfort.Enabled = !Comfort.Enabled;
    Comfort.On = Comfort.Enabled;
    RenewStereoTitle();
}

StereoPicture ComposeShownPicture(StereoMode mode, const Pixel* frame,
                                  StereoArrangement arrangement, FrameOverlay overlay) {
    // StereoComposeComfort in two steps, so that the overlay goes over the comfort frame.
    const Pixel* composed = frame;
    // Compares addresses, not contents: a copy of the frame held in another buffer is composed
    // without the comfort shift.
    if (Comfort.On && frame == Buffers.ScreenBuffer)
        composed = StereoComfortFrame(mode, frame, Comfort.Shift);
    // Comes after the shift so that the overlay's own marks are not moved by it; the picture it
    // returns must stay valid until StereoCompose has read it.
    if (overlay) composed = overlay(composed);
    return StereoCompose(mode, composed, StereoOutput.Output, arrangement);
}
