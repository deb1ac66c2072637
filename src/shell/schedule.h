// schedule.h - the fixed times of the demo's schedule that the timeline, the player, the
// offline renderer, the bench and the tests share, in DemoTime (hundredths of a second of
// music). Header only: constants and one table, no code to link.
#pragma once

#include <cstdint>

// The frame loop runs while T (compared unsigned) is at most this: the last frame of the
// schedule; the first T past it ends the loop.
constexpr std::int32_t LastFrameTime = 26791;
// The closing picture stays while the music plays out: until the clock passes this
// (compared unsigned) or the stream has ended, and in a live run at most
// ClosingPictureSeconds of wall time.
constexpr std::uint32_t EndSequenceTime = 27300;
constexpr double ClosingPictureSeconds = 6;
// In a live run the opening picture stays at least this long before the music starts (the
// set-ups run meanwhile).
constexpr double OpeningPictureSeconds = 4;

// The scene windows: the DemoTimes First..Last (inclusive) in which a scene is what the
// picture shows, by the name --start, --help, PgUp / PgDn and the bench use. The timeline's
// tables are written in these edges. Sorted by First; windows may overlap: the fighter
// flies over the globe, the rock field over the star stream's cross-fade into the tunnel
// (from the rocks' First on; the tunnel's window is where it is shown alone) and a scene of
// the second part cross-fades or fades over its neighbour's edge.
enum class Scene : std::uint8_t {
    Scroll,
    Globe, // the star sphere and globe, which also stand behind the scroll
    Fighter,
    StarWipe,
    Target,
    StarStream,
    Rocks,
    Tunnel,
    Title, // with the tile burst over its first part
    Streaks,
    CheckerCube,
    RoomOrbit,
    Credits,
    StoneCircle,
    RoomFlight,
    CubeFlight,
    Logo,
};
struct SceneWindow {
    const char* Name; // lower case, no spaces: a word of the command line
    std::int32_t First, Last;
};
inline constexpr SceneWindow SceneWindows[] = {
    {"scroll", 0, 2810},          {"globe", 2811, 4500},          {"fighter", 3060, 3700},
    {"starwipe", 4501, 4700},     {"target", 4701, 5500},         {"starstream", 5501, 7000},
    {"rocks", 6000, 7310},        {"tunnel", 7001, 7310},         {"title", 7311, 8340},
    {"streaks", 8341, 9300},      {"checkercube", 9000, 11400},   {"roomorbit", 11401, 14500},
    {"credits", 14501, 15500},    {"stonecircle", 15501, 19100},  {"roomflight", 19101, 23100},
    {"cubeflight", 23101, 25500}, {"logo", 25501, LastFrameTime},
};
constexpr int SceneWindowCount = sizeof SceneWindows / sizeof SceneWindows[0];
static_assert(SceneWindowCount == static_cast<int>(Scene::Logo) + 1, "one window per Scene");

constexpr const SceneWindow& WindowOf(Scene scene) {
    return SceneWindows[static_cast<int>(scene)];
}

constexpr bool SceneWindowsAreSorted() {
    for (int i = 1; i < SceneWindowCount; ++i)
        if (SceneWindows[i].First <= SceneWindows[i - 1].First) return false;
    for (const SceneWindow& w : SceneWindows)
        if (w.First > w.Last || w.Last > LastFrameTime) return false;
    return SceneWindows[0].First == 0 && SceneWindows[SceneWindowCount - 1].Last == LastFrameTime;
}
static_assert(SceneWindowsAreSorted(), "the windows lie in the schedule, sorted by First");
