// cubecredits.cpp - cube field in the star sphere, with credits.
//
// The camera moves over a sphere of radius 40 about the field's centre, looking across it
// at another point of that sphere; t = DemoTime - 9100, angles in degrees. The credits run
// from e = DemoTime - 14500 = 0 to 1080 in four turns of 270: a portrait in the green
// channel of the whole frame and its caption in the band under the picture.
#include "scenes/cubecredits.h"

#include "images/imagesetup.h"
#include "scenes/cubefield.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/text.h"

namespace {

constexpr int CubeFieldTimeBase = 9100; // t = DemoTime - 9100
constexpr int CreditsTimeBase = 14500;  // e = DemoTime - 14500
// From (0, 0, -40), turned by t / 18, t / 12, t / 30; eyes at x -1.5 and +1.5.
constexpr SphereFlightPath CreditsFlight = {{0, 0, -40, 0}, 18, 12, 30, 1.5f};

} // namespace

const CreditEntry Credits[CreditCount] = {
    {270, 2, "code,     gfx"},  // tarn
    {540, 0, "music,     gfx"}, // vextrim
    {810, 3, "gfx"},            // fesk
    {1080, 1, "code"},          // quadel
};

const CreditEntry* CreditAt(std::int32_t e) {
    if (e < 0) return nullptr;
    for (const CreditEntry& credit : Credits)
        if (e <= credit.LastE) return &credit;
    return nullptr;
}

// Green of one picture row := the portrait row's bytes. The rows do not overlap, so that
// the compiler may take several pixels at a time.
static void PutGreenRow(Pixel* __restrict pixels, const std::uint8_t* __restrict bytes) {
    for (int x = 0; x < WorkWidth; ++x)
        pixels[x] = (pixels[x] & 0xFFFF00FFu) | (static_cast<Pixel>(bytes[x]) << 8);
}

void DrawCredit(const CreditEntry& credit) {
    const std::uint8_t* portrait = ImageSetup.PortraitPictures[credit.Portrait];
    Pixel* w = Buffers.WorkBuffer;
    for (int y = 0; y < WorkHeight; ++y)
        PutGreenRow(w + y * WorkWidth, portrait + (WorkHeight - 1 - y) * WorkWidth);
    DrawBandText(credit.Caption, 320, 435, 5); // the schedule doubles the picture after it
}

void SceneCubeCredits() {
    SphereFlightCamera(CreditsFlight, DemoClock.DemoTime - CubeFieldTimeBase);
    RenderCubeFieldStereo(CubeFieldMesh, CreditsFlight.EyeX);
    if (const CreditEntry* credit = CreditAt(DemoClock.DemoTime - CreditsTimeBase))
        DrawCredit(*credit);
}
