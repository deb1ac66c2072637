// music.cpp - GenerateMusic: composes, renders and encodes data/Sound/QZX2-1.mp3.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datagen.h"
#include "musicencode.h"
#include "musicscore.h"

// 320 kbit/s constant bit rate: the saws and hats keep their top up to the 19.5 kHz lowpass.
static constexpr int MusicBitRate = 320;

bool GenerateMusic(const std::string& dataFolder) {
    ReportProgress("music", "composing, rendering and encoding Sound/QZX2-1.mp3 (" +
                                std::to_string(MusicFrames / MusicSampleRate) +
                                " s of 44.1 kHz stereo, MP3 " + std::to_string(MusicBitRate) +
                                " kbit/s)");
    std::unique_ptr<MusicScore> score = std::make_unique<MusicScore>();
    ComposeMusic(*score);
    // The renderer runs on a thread of its own, ahead of the encoder, which takes each block
    // of samples only once it is complete: the same bytes as rendering, then encoding.
    std::vector<float> samples(std::size_t(MusicFrames) * 2);
    std::atomic<std::int64_t> rendered{0};
    std::thread renderer([&] { RenderMusic(*score, 0, MusicFrames, samples.data(), &rendered); });
    std::vector<std::uint8_t> mp3;
    const bool encoded = EncodeMp3(samples.data(), MusicFrames, MusicBitRate, mp3, &rendered);
    renderer.join();
    return encoded && WriteWholeFile(dataFolder + "/Sound/QZX2-1.mp3", mp3);
}
