// icon.cpp - datagen-icon DIR: the demo's icon, the group logo drawn by the demo's own engine
// from the data folder DIR (3d/kb.ase, images/venusmap.tga), written as
// DIR/icons/vantorel-N.png for N = 48, 128 and 256 (8-bit RGBA PNG).
//
// The logo has the logo scene's set-up, texture and light, turned to face the viewer (spin
// IconPose degrees, then the scene's tilt), moved so that its outline is centred on the line
// of sight. Each size is drawn at Supersampling x N square, once per eye as in the demo's
// anaglyph frame (the left eye's shade in red, the right eye's in blue), with the view plane
// chosen so that the logo's outline fills IconFill of the side. It lies on a black rounded
// square, the demo's own background, is brightened so that its brightest byte is 255, and
// reduced by box averaging. Deterministic: the same data gives the same bytes.
#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"
#include "images/imagesetup.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "scenes/logo.h"
#include "toolkit2d/buffers.h"

namespace {

constexpr int IconSizes[] = {48, 128, 256};
constexpr int Supersampling = 4;       // samples per icon pixel in each direction
constexpr std::int32_t IconPose = 270; // the logo's spin in degrees: its letters face us
constexpr double IconFill = 0.8;       // of the side taken by the logo's larger extent
constexpr float IconEyeX = 3;          // the scene's eyes: -3 (red) and +3 (blue)
constexpr double CornerRadius = 0.18;  // of the black square's side

struct IconRecord {
    double ViewScale; // the square view plane is 10 x ViewScale on each side
};
IconRecord Icon = {0.001}; // the scene's own scale until FitView measures

// Draws the posed logo for one eye into pixels (side x side, 0xFF000000 first).
void DrawEye(std::vector<Pixel>& pixels, int side, float eyeX) {
    std::fill(pixels.begin(), pixels.end(), BlackEmpty);
    RenderTarget.Width = side;
    RenderTarget.Height = side;
    SetRasterTarget(side, side, 32, pixels.data());
    Camera.ViewScaleX = Icon.ViewScale * 10 / 16; // 16 x ViewScaleX = 10 x ViewScaleY
    Camera.ViewScaleY = Icon.ViewScale;
    SetCamera({0, 0, 0.01f, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {eyeX, 0, -0.02f, 0});
    ProjectMesh(LogoMesh);
    RenderMesh(LogoMesh);
}

// Moves the posed logo across the line of sight so that its x and y extents are centred
// on it (a shift: the directional light gives the same corner colours).
void CentreLogo() {
    Mesh& mesh = LogoMesh;
    float lo[2] = {mesh.WorkVertices[0].x, mesh.WorkVertices[0].y}, hi[2] = {lo[0], lo[1]};
    for (int i = 1; i < mesh.VertexCount; ++i) {
        const Vector3& p = mesh.WorkVertices[i];
        lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
        lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
    }
    for (int i = 0; i < mesh.VertexCount; ++i) {
        mesh.WorkVertices[i].x -= (lo[0] + hi[0]) / 2;
        mesh.WorkVertices[i].y -= (lo[1] + hi[1]) / 2;
    }
}

// Icon.ViewScale such that the larger extent of both eyes' projected corners is IconFill of
// the side (the projection is near enough parallel for the extent to scale with 1 / scale).
void FitView() {
    constexpr int side = 256;
    std::vector<Pixel> probe(side * side);
    int extent = 0;
    for (const float eyeX : {-IconEyeX, IconEyeX}) {
        DrawEye(probe, side, eyeX);
        int lo[2] = {INT_MAX, INT_MAX}, hi[2] = {INT_MIN, INT_MIN};
        for (int i = 0; i < LogoMesh.VertexCount; ++i) {
            const ScreenPoint& p = LogoMesh.ScreenPoints[i];
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
        }
        extent = std::max({extent, hi[0] - lo[0], hi[1] - lo[1]});
    }
    if (extent > 0) Icon.ViewScale *= extent / (IconFill * side);
}

// Inside the rounded square of side 1, at (x, y) in [0, 1].
bool InsideRoundedSquare(double x, double y) {
    const double r = CornerRadius;
    const double dx = x < r ? r - x : (x > 1 - r ? x - (1 - r) : 0);
    const double dy = y < r ? r - y : (y > 1 - r ? y - (1 - r) : 0);
    return dx * dx + dy * dy <= r * r;
}

// The icon of size x size RGBA bytes from the two eyes drawn at Supersampling times its
// size: colours averaged over the samples inside the square, coverage as alpha (rounded).
std::vector<std::uint8_t> ComposeIcon(const std::vector<Pixel>& left,
                                      const std::vector<Pixel>& right, int size) {
    const int side = size * Supersampling;
    int brightest = 1;
    for (std::size_t i = 0; i < left.size(); ++i)
        brightest = std::max({brightest, static_cast<int>((left[i] >> 16) & 0xFF),
                              static_cast<int>((right[i] >> 16) & 0xFF)});
    std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int red = 0, blue = 0, covered = 0;
            for (int sy = 0; sy < Supersampling; ++sy)
                for (int sx = 0; sx < Supersampling; ++sx) {
                    const int px = x * Supersampling + sx, py = y * Supersampling + sy;
                    if (!InsideRoundedSquare((px + 0.5) / side, (py + 0.5) / side)) continue;
                    const std::size_t i = static_cast<std::size_t>(py) * side + px;
                    red += (left[i] >> 16) & 0xFF;
                    blue += (right[i] >> 16) & 0xFF; // the right eye's shade, in blue
                    ++covered;
                }
            if (covered == 0) continue; // outside: transparent black
            std::uint8_t* out = &icon[(static_cast<std::size_t>(y) * size + x) * 4];
            const int scale = covered * brightest;
            out[0] = static_cast<std::uint8_t>((red * 255 + scale / 2) / scale);
            out[1] = 0;
            out[2] = static_cast<std::uint8_t>((blue * 255 + scale / 2) / scale);
            constexpr int samples = Supersampling * Supersampling;
            out[3] = static_cast<std::uint8_t>((covered * 255 + samples / 2) / samples);
        }
    return icon;
}

bool WriteIcon(const std::string& path, const std::vector<std::uint8_t>& rgba, int size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const std::string temporary = path + ".new";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgba.data(), size * 4, nullptr)) {
        std::fprintf(stderr, "datagen-icon: cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "datagen-icon: cannot write %s: %s\n", path.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "Usage: datagen-icon DIR (the data folder that datagen wrote)\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder + "/icons", error);
    if (error) {
        std::fprintf(stderr, "datagen-icon: cannot create %s/icons\n", folder.c_str());
        return 1;
    }
    // What the logo scene needs: the tables, its texture slot from venusmap, its set-up. A
    // missing data file ends the program with the demo's run-time error.
    SetDataFolder(folder.c_str());
    BuildSaturatingAddTable();
    StartRasterizer();
    ImageSetup.LoadBuffer = static_cast<std::uint8_t*>(AllocateMemory(LoadBufferBytes));
    LoadImageTexture("data\\images\\venusmap.tga", 5, false);
    SetUpLogo();
    PoseLogo(IconPose);
    CentreLogo();
    FitView();
    for (const int size : IconSizes) {
        const int side = size * Supersampling;
        std::vector<Pixel> left(static_cast<std::size_t>(side) * side);
        std::vector<Pixel> right(left.size());
        DrawEye(left, side, -IconEyeX);
        DrawEye(right, side, IconEyeX);
        const std::string path = folder + "/icons/vantorel-" + std::to_string(size) + ".png";
        if (!WriteIcon(path, ComposeIcon(left, right, size), size)) return 1;
    }
    return 0;
}
