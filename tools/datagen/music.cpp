// music.cpp - GenerateMusic: composes, renders and encodes data/Sound/QZX2-1.mp3.
#include <memory>
#include <string>
#include <vector>

#include "datagen.h"
#include "musicencode.h"
#include "musicscore.h"

// 192 kbit/s constant bit rate: transparent enough for the synthesizer's bright saws.
static constexpr int MusicBitRate = 192;

bool GenerateMusic(const std::string& dataFolder) {
    ReportProgress("music", "composing and rendering " +
                                std::to_string(MusicFrames / MusicSampleRate) +
                                " s of 44.1 kHz stereo");
    std::unique_ptr<MusicScore> score = std::make_unique<MusicScore>();
    ComposeMusic(*score);
    std::vector<float> samples(std::size_t(MusicFrames) * 2);
    RenderMusic(*score, 0, MusicFrames, samples.data());
    ReportProgress("music",
                   "encoding Sound/QZX2-1.mp3 (MP3, " + std::to_string(MusicBitRate) + " kbit/s)");
    std::vector<std::uint8_t> mp3;
    if (!EncodeMp3(samples.data(), MusicFrames, MusicBitRate, mp3)) return false;
    return WriteWholeFile(dataFolder + "/Sound/QZX2-1.mp3", mp3);
}
