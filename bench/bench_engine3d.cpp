// The 3D engine: span fill rates by triangle and by span length, a whole stereo frame of a
// textured, lit room, smooth lighting of a rock-sized mesh, and the ASE reader on a
// 5000-vertex file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/asereader.h"
#include "engine3d/lighting.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "engine3d/spans.h"
#include "platform/files.h"
#include "stereoroom.h"
#include "toolkit2d/buffers.h"

namespace {

// Right triangles of leg legPixels spread over the picture, drawn with one span; the
// counter reports filled pixels per second.
void BM_DrawTriangle(benchmark::State& state, SpanFunction span, int legPixels) {
    EngineBench& bench = Bench();
    SetRasterTarget(WorkWidth, WorkHeight, 32, bench.Work.data());
    Rasterizer.CurrentTexture = bench.Texture.data();
    constexpr int Positions = 64;
    std::vector<RasterVertex> corners;
    for (int i = 0; i < Positions; ++i) {
        const int x = (i * 37) % (WorkWidth - legPixels);
        const int y = (i * 53) % (WorkHeight - legPixels);
        const std::uint8_t d = static_cast<std::uint8_t>(i % 64);
        corners.push_back({x, y, {0, 0, 0, 0, 255, 200, 150, d}});
        corners.push_back({x + legPixels, y, {200, 30, 0, 0, 60, 250, 90, d}});
        corners.push_back({x, y + legPixels, {20, 220, 0, 0, 128, 64, 255, d}});
    }
    // Pixels per triangle: the rows 0..leg-1 of a right triangle of leg L hold L - row.
    const long pixels = static_cast<long>(legPixels) * (legPixels + 1) / 2;
    for (auto _ : state) {
        for (int i = 0; i < Positions; ++i) {
            Rasterizer.CurrentSpan = span;
            DrawTriangle(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Positions * pixels);
    state.counters["pixels/triangle"] = static_cast<double>(pixels);
}

void RegisterDrawTriangle() {
    struct Named {
        const char* Name;
        SpanFunction Span;
    };
    const Named spans[] = {
        {"Texture", ChooseSpanSet().Texture},
        {"TextureShade", ChooseSpanSet().TextureShade},
        {"TextureShadeDepth", ChooseSpanSet().TextureShadeDepth},
        {"Additive", ChooseSpanSet().Additive},
        {"TextureScalar", SpanTextureScalar},
        {"TextureShadeScalar", SpanTextureShadeScalar},
        {"TextureShadeDepthScalar", SpanTextureShadeDepthScalar},
        {"AdditiveScalar", SpanAdditiveScalar},
    };
    // Legs 4, 14 and 44 give triangles of 10, 105 and 990 pixels.
    const int legs[][2] = {{4, 10}, {14, 100}, {44, 1000}};
    for (const Named& s : spans) {
        for (const auto& leg : legs) {
            const std::string name =
                std::string("BM_DrawTriangle/") + s.Name + "/" + std::to_string(leg[1]);
            benchmark::RegisterBenchmark(name.c_str(), BM_DrawTriangle, s.Span, leg[0]);
        }
    }
}

// A linear congruential generator: 24 bits per call.
struct Random {
    std::uint32_t Seed = 7;
    std::uint32_t operator()() {
        Seed = Seed * 1664525u + 1013904223u;
        return Seed >> 8;
    }
};

// A 320x200 target of random colours whose depths fail a depth of 128 in a quarter of its
// 8-pixel blocks (0x10) and pass it elsewhere (0xF0), made the raster target (its pixels
// stay where they are when the vector is moved out), with the bench texture current.
std::vector<Pixel> UseDepthPatternTarget(Random& next) {
    std::vector<Pixel> target(WorkPixels);
    for (int i = 0; i < WorkPixels; ++i) {
        const Pixel depth = (i / 8) % 4 == 3 ? 0x10u : 0xF0u;
        target[i] = depth << 24 | (next() & 0xFFFFFF);
    }
    SetRasterTarget(WorkWidth, WorkHeight, 32, target.data());
    Rasterizer.CurrentTexture = Bench().Texture.data();
    return target;
}

// Spans of one length class (pixels first .. last) drawn one by one through the per-row
// span function, over 256 rows of random lengths in the class at random columns; the
// target's depths fail the depth test in a quarter of its 8-pixel blocks (the depth span
// and the additive span then skip or keep those pixels). Reports pixels per second and the
// time of one span.
void BM_SpanLength(benchmark::State& state, SpanFunction span, int first, int last) {
    EngineBench& bench = Bench();
    Random next;
    const std::vector<Pixel> target = UseDepthPatternTarget(next);
    constexpr int Rows = 256;
    struct Row {
        std::int32_t EdgeS, EdgeL;
        AttributeLanes Lanes;
    };
    std::vector<Row> rows(Rows);
    long pixels = 0;
    for (Row& r : rows) {
        const int length = first + static_cast<int>(next() % (last - first + 1));
        const int left = static_cast<int>(next() % (WorkWidth - length + 1));
        r.EdgeS = left * 65536 + static_cast<int>(next() & 0xFFFF);
        r.EdgeL = (left + length) * 65536 + static_cast<int>(next() & 0xFFFF);
        for (std::uint16_t& lane : r.Lanes.Lane) {
            lane = static_cast<std::uint16_t>(next());
        }
        r.Lanes.Lane[LaneDepth] = 0x8000; // depth 128: passes over 0xF0, fails over 0x10
        pixels += length;
    }
    const AttributeLanes gradient = {{0x0140, 0xFF30, 0, 0, 0x0020, 0xFFE0, 0x0010, 0x0008}};
    for (auto _ : state) {
        for (int i = 0; i < Rows; ++i) {
            RasterTarget.CurrentRow = i % WorkHeight;
            span(rows[i].EdgeS, rows[i].EdgeL, rows[i].Lanes, rows[i].Lanes, gradient);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["ns/span"] =
        benchmark::Counter(static_cast<double>(state.iterations() * Rows) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetRasterTarget(WorkWidth, WorkHeight, 32, bench.Work.data());
}

// The same spans of one length class drawn through a set's half walker, as DrawTriangle
// draws them: 64 halves of 4 rows (vertical edges, so every row of a half has the half's
// length) at random places over the same target. Reports pixels per second and the time of
// one row.
void BM_HalfLength(benchmark::State& state, HalfFunction half, int first, int last) {
    EngineBench& bench = Bench();
    Random next;
    const std::vector<Pixel> target = UseDepthPatternTarget(next);
    constexpr int Halves = 64, RowsPerHalf = 4;
    std::vector<HalfWalk> walks(Halves);
    long pixels = 0;
    for (HalfWalk& w : walks) {
        const int length = first + static_cast<int>(next() % (last - first + 1));
        const int left = static_cast<int>(next() % (WorkWidth - length + 1));
        w = {};
        w.XS = left * 65536 + static_cast<int>(next() & 0xFFFF);
        w.XL = (left + length) * 65536 + static_cast<int>(next() & 0xFFFF);
        for (int k = 0; k < LaneCount; ++k) {
            w.LanesS.Lane[k] = static_cast<std::uint16_t>(next());
            w.LanesL.Lane[k] = static_cast<std::uint16_t>(next());
            w.DlS.Lane[k] = static_cast<std::uint16_t>(next() % 512);
            w.DlL.Lane[k] = w.DlS.Lane[k];
        }
        w.LanesS.Lane[LaneDepth] = w.LanesL.Lane[LaneDepth] = 0x8000;
        w.DlS.Lane[LaneDepth] = w.DlL.Lane[LaneDepth] = 0;
        w.Gradient = {{0x0140, 0xFF30, 0, 0, 0x0020, 0xFFE0, 0x0010, 0x0008}};
        w.Row = static_cast<std::int32_t>(next() % (WorkHeight - RowsPerHalf));
        w.Rows = RowsPerHalf;
        pixels += static_cast<long>(length) * RowsPerHalf;
    }
    for (auto _ : state) {
        for (const HalfWalk& w : walks) {
            half(w);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["ns/row"] =
        benchmark::Counter(static_cast<double>(state.iterations() * Halves * RowsPerHalf) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetRasterTarget(WorkWidth, WorkHeight, 32, bench.Work.data());
}

void RegisterSpanLengths() {
    struct NamedSet {
        const char* Name;
        SpanSet Spans;
    };
    std::vector<NamedSet> sets = {{"scalar", ScalarSpans}};
#if defined(VANTOREL_SSE2)
    sets.push_back({"sse2", Sse2Spans});
#endif
#if defined(VANTOREL_AVX2)
    if (Processor.Available == SimdLevel::Avx2) {
        sets.push_back({"avx2", Avx2Spans});
    }
#endif
    const int classes[][2] = {{1, 3}, {4, 15}, {16, 63}, {64, 200}};
    for (const NamedSet& set : sets) {
        const std::pair<const char*, SpanFunction> spans[] = {
            {"Texture", set.Spans.Texture},
            {"TextureShade", set.Spans.TextureShade},
            {"TextureShadeDepth", set.Spans.TextureShadeDepth},
            {"Additive", set.Spans.Additive}};
        for (const auto& [name, span] : spans) {
            for (const auto& c : classes) {
                const std::string label = std::string("BM_SpanLength/") + name + "/" + set.Name +
                                          "/" + std::to_string(c[0]) + "-" +
                                          (c[1] == 200 ? std::string("") : std::to_string(c[1]));
                benchmark::RegisterBenchmark(label.c_str(), BM_SpanLength, span, c[0], c[1]);
            }
        }
        if (set.Spans.TextureShadeDepthHalf != nullptr) {
            for (const auto& c : classes) {
                const std::string label = std::string("BM_HalfLength/TextureShadeDepth/") +
                                          set.Name + "/" + std::to_string(c[0]) + "-" +
                                          (c[1] == 200 ? std::string("") : std::to_string(c[1]));
                benchmark::RegisterBenchmark(label.c_str(), BM_HalfLength,
                                             set.Spans.TextureShadeDepthHalf, c[0], c[1]);
            }
        }
    }
}

void BM_StereoRoomFrame(benchmark::State& state, SpanSet spans) {
    EngineBench& bench = Bench();
    UseSpanSet(spans);
    Mesh& room = Room();
    SetRasterTarget(WorkWidth, WorkHeight, 32, bench.Work.data());
    long frames = 0;
    for (auto _ : state) {
        for (int eye = 0; eye < RoomEyes; ++eye) {
            FillBuffer(bench.Work.data(), BlackEmpty);
            SetRoomEyeCamera(eye);
            ProjectMesh(room);
            RenderMesh(room);
        }
        benchmark::ClobberMemory();
        ++frames;
    }
    long drawn = 0;
    for (Pixel p : bench.Work) {
        drawn += p >> 24 != 0xFF ? 1 : 0;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["faces"] = room.FaceCount;
    state.counters["covered%"] = 100.0 * static_cast<double>(drawn) / WorkPixels;
    UseSpanSet(ChooseSpanSet());
}
BENCHMARK_CAPTURE(BM_StereoRoomFrame, , ChooseSpanSet())->Name("BM_StereoRoomFrame");
BENCHMARK_CAPTURE(BM_StereoRoomFrame, scalar, ScalarSpans)->Name("BM_StereoRoomFrame/scalar");

// LightMesh of a smooth sphere of 24 x 36 vertices (864, as the rock; 1656 faces) under the
// lights of the scenes: 0 the rock's one directional light, 1 the cubes' six axis lights,
// 2 the rooms' axis lights and a point light at the centre.
void BM_LightMesh(benchmark::State& state) {
    Bench();
    static Mesh sphere;
    constexpr int Rows = 24, Columns = 36;
    CreateMesh(sphere, ShadingSmooth, 1);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const double theta = 3.14159265358979 * (r + 0.5) / Rows;
            const double phi = 2 * 3.14159265358979 * c / Columns;
            const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi),
                         z = std::cos(theta);
            AddVertex(sphere, 5 * x, 5 * y, 5 * z);
            sphere.VertexNormals[sphere.VertexCount - 1] = {
                static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0};
        }
    }
    for (int r = 0; r + 1 < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const auto at = [](int row, int column) {
                return static_cast<std::int16_t>(row * Columns + column % Columns);
            };
            AddFace(sphere, at(r, c), at(r + 1, c), at(r, c + 1));
            AddFace(sphere, at(r, c + 1), at(r + 1, c), at(r + 1, c + 1));
        }
    }
    const int lights = static_cast<int>(state.range(0));
    if (lights == 0) {
        AddLight(sphere, 0, 0, 1, 255, 255, 255, LightDirectional, 1);
    } else {
        static constexpr double Axes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                              {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        for (const auto& a : Axes) {
            AddLight(sphere, a[0], a[1], a[2], 64, 64, 64, LightDirectional, 1);
        }
        if (lights == 2) {
            AddLight(sphere, 0, 0, 0, 255, 255, 255, LightPoint, 1);
        }
    }
    for (auto _ : state) {
        LightMesh(sphere);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sphere.VertexCount);
}
BENCHMARK(BM_LightMesh)->Arg(0)->Arg(1)->Arg(2);

// The rock's turn of 864 vertices by three spin angles: one vertex at a time (Arg 0) and the
// whole array at once (Arg 1).
void BM_TurnZYX(benchmark::State& state) {
    constexpr int Count = 864;
    static Vector3 in[Count], out[Count];
    for (int v = 0; v < Count; ++v) {
        in[v] = {static_cast<float>(std::sin(v) * 5), static_cast<float>(std::cos(v * 0.7) * 5),
                 static_cast<float>(std::sin(v * 1.3) * 5), 0};
    }
    const TurnZYXRecord turn = MakeTurnZYX(1234.5, -321.25, 77.125);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            for (int v = 0; v < Count; ++v)
                ApplyTurnZYX(out[v], in[v], turn);
        } else {
            ApplyTurnZYXToArray(out, in, Count, turn);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_TurnZYX)->Arg(0)->Arg(1);

// A 5000-vertex, 5000-face ASE file with its normals section, read into one mesh.
void BM_ReadAseMesh(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vantorel-bench-ase";
    std::filesystem::create_directories(folder / "3d");
    {
        std::ofstream out(folder / "3d" / "big.ase", std::ios::binary);
        constexpr int Count = 5000;
        out << "*3DSMAX_ASCIIEXPORT\t200\r\n*GEOMOBJECT {\r\n\t*NODE_NAME \"big\"\r\n"
            << "\t*MESH {\r\n\t\t*TIMEVALUE 0\r\n\t\t*MESH_NUMVERTEX " << Count
            << "\r\n\t\t*MESH_NUMFACES " << Count << "\r\n\t\t*MESH_VERTEX_LIST {\r\n";
        char line[256];
        for (int i = 0; i < Count; ++i) {
            std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f\r\n", i,
                          std::sin(i * 0.01) * 50, std::cos(i * 0.013) * 50, i * 0.02 - 50);
            out << line;
        }
        out << "\t\t}\r\n\t\t*MESH_FACE_LIST {\r\n";
        for (int f = 0; f < Count; ++f) {
            std::snprintf(line, sizeof line,
                          "\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 "
                          "CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\r\n",
                          f, f, (f + 1) % Count, (f + 2) % Count);
            out << line;
        }
        out << "\t\t}\r\n\t\t*MESH_NUMTVERTEX 0\r\n\t\t*MESH_NORMALS {\r\n";
        for (int f = 0; f < Count; ++f) {
            std::snprintf(line, sizeof line,
                          "\t\t\t*MESH_FACENORMAL %d\t0.0000\t0.7071\t-0.7071\r\n", f);
            out << line;
            for (int k = 0; k < 3; ++k) {
                std::snprintf(line, sizeof line,
                              "\t\t\t\t*MESH_VERTEXNORMAL %d\t0.5774\t-0.5774\t0.5774\r\n",
                              (f + k) % Count);
                out << line;
            }
        }
        out << "\t\t}\r\n\t}\r\n}\r\n";
    }
    const std::string previousFolder = Files.DataFolder;
    SetDataFolder(folder.c_str());
    static Mesh mesh;
    CreateMesh(mesh, 0, 1);
    for (auto _ : state) {
        mesh.VertexCount = 0;
        mesh.FaceCount = 0;
        ReadAseMesh("data\\3d\\big.ase", mesh, 0, 1);
        benchmark::DoNotOptimize(mesh.BaseVertices);
    }
    state.counters["vertices"] = mesh.VertexCount;
    std::filesystem::remove_all(folder);
    SetDataFolder(previousFolder.empty() ? nullptr : previousFolder.c_str());
}
BENCHMARK(BM_ReadAseMesh)->Unit(benchmark::kMillisecond);

const bool Registered = (RegisterDrawTriangle(), RegisterSpanLengths(), true);

} // namespace
