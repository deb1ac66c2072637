// images.cpp - GenerateImages: every file of data/images, made on a few threads.
//
// Each file is one job that depends only on its own seeds, so the bytes do not depend on
// the order in which the threads finish. Lettering jobs share nothing: each thread opens its
// own FreeType face.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "datagen.h"
#include "images.h"

namespace {

// Builds the image files in memory on a small pool of threads, then writes them to disk from the
// calling thread. A table pairs each file name with a function that takes an open font and returns
// the finished file's bytes. Workers draw table indices from a shared atomic counter and store
// each result in the slot of the same index. Only after all threads have joined are the slots
// checked and written, in table order. An empty byte vector stands for a job that failed.
struct ImageJob {
    const char* Name;
    std::function<std::vector<std::uint8_t>(const FontRecord&)> Make;
};

// Passes a failed glyph layout on as an empty result, which GenerateImages reports under the
// file's name.
std::vector<std::uint8_t> FontImageFile(const FontRecord& font) {
    std::vector<std::uint32_t> pixels;
    if (!BuildFontImage(font, pixels)) return {};
    return EncodeTga32Pixels(FontImageWidth, FontImageHeight, pixels);
}

std::vector<ImageJob> ImageJobs() {
    using Bytes = std::vector<std::uint8_t>;
    // These helpers turn a plain function pointer into a job that ignores the font. The pointer is
    // captured by copy because the job outlives the helper call.
    auto texture = [](Canvas (*make)()) {
        return [make](const FontRecord&) -> Bytes { return EncodeTextureTga(make()); };
    };
    auto ppm = [](ColourCanvas (*make)()) {
        return [make](const FontRecord&) -> Bytes { return EncodePpm(make()); };
    };
    // member indexes MakePortrait's four-entry table unchecked, so it must stay within 0..3 and
    // match the file name beside it in the list below.
    auto portrait = [](int member) {
        return
            [member](const FontRecord& f) -> Bytes { return EncodeTga8(MakePortrait(f, member)); };
    };
    // The slowest jobs first, so that the threads finish together.
    return {
        {"open.tga", [](const FontRecord& f) { return EncodeTga32(MakeOpeningPicture(f)); }},
        {"close.tga", [](const FontRecord& f) { return EncodeTga32(MakeClosingPicture(f)); }},
        {"earth.tga", [](const FontRecord&) { return EncodeEarthTga(MakeEarthMap()); }},
        {"venusmap.tga", texture(MakeVenusMap)},
        {"stone2.tga", texture(MakeStone2Texture)},
        {"runa.tga", texture(MakeRuneTexture)},
        {"alakul.tga", [](const FontRecord& f) { return EncodeTga32(MakeTitleBackdrop(f)); }},
        {"text.tga", FontImageFile},
        {"swscroll.raw", [](const FontRecord& f) { return EncodeRaw(MakeScrollPages(f)); }},
        {"logotex.tga", texture(MakeLogoTexture)},
        {"tunnel.tga", texture(MakeTunnelTexture)},
        {"fu.tga", texture(MakeGrassTexture)},
        {"stone.tga", texture(MakeStoneTexture)},
        {"new1.tga", texture(MakeNew1Texture)},
        {"new2.tga", texture(MakeNew2Texture)},
        {"new3.tga", texture(MakeNew3Texture)},
        {"tac01.ppm", ppm(MakeTac01Texture)},
        {"tac02.ppm", ppm(MakeTac02Texture)},
        {"ashc.ppm", ppm(MakeAshTexture)},
        {"volcrck.ppm", ppm(MakeVolcanicTexture)},
        {"greetz.tga", [](const FontRecord& f) { return EncodeTga8(MakeGreetings(f)); }},
        {"szakad.tga", [](const FontRecord& f) { return EncodeTga8(MakeOverlay(f)); }},
        {"vextrim.tga", portrait(0)},
        {"quadel.tga", portrait(1)},
        {"tarn.tga", portrait(2)},
        {"fesk.tga", portrait(3)},
        {"target.raw", [](const FontRecord&) { return EncodeRaw(MakeTargetMarker()); }},
    };
}

} // namespace

bool GenerateImages(const std::string& dataFolder) {
    const std::string folder = dataFolder + "/images";
    if (!MakeFolders(folder)) {
        std::fprintf(stderr, "datagen: cannot create %s\n", folder.c_str());
        return false;
    }
    const std::vector<ImageJob> jobs = ImageJobs();
    // Sized before the threads start and never resized, so each worker can write its own slot
    // without a lock.
    std::vector<std::vector<std::uint8_t>> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> fontFailed{false};
    auto worker = [&]() {
        FontRecord font{nullptr, nullptr};
        if (!OpenFont(font)) {
            // One failed font makes the whole run return false, even if the other workers finish
            // every job.
            fontFailed = true;
            return;
        }
        // The atomic increment hands out each index once. With 27 jobs, a thread that draws 27 or
        // more leaves the loop.
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            results[i] = jobs[i].Make(font);
        CloseFont(font);
    };
    // hardware_concurrency may return 0 when the count is unknown; the outer max then still gives
    // 2 threads, and 16 cores give 4.
    const unsigned threads = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    // Joining makes the workers' results visible here and keeps the locals they hold by reference
    // alive until they are done.
    for (std::thread& t : pool)
        t.join();
    if (fontFailed) return false;
    ReportProgress("images", std::to_string(jobs.size()) + " pictures, textures and raw files");
    // Stops at the first failure; files written before it stay on disk.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (results[i].empty()) {
            std::fprintf(stderr, "datagen: %s could not be made\n", jobs[i].Name);
            return false;
        }
        if (!WriteWholeFile(folder + "/" + jobs[i].Name, results[i])) return false;
    }
    return true;
}
