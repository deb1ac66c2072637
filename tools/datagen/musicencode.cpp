// musicencode.cpp - libmp3lame in memory, then the Info tag frame written over the first frame.
#include "musicencode.h"

#include <lame/lame.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "musicsynth.h"

bool EncodeMp3(const float* interleaved, std::int64_t frames, int kilobitsPerSecond,
               std::vector<std::uint8_t>& mp3, const std::atomic<std::int64_t>* ready) {
    mp3.clear();
    lame_t lame = lame_init();
    if (!lame) {
        std::fprintf(stderr, "datagen: music: lame_init failed\n");
        return false;
    }
    lame_set_in_samplerate(lame, MusicSampleRate);
    lame_set_out_samplerate(lame, MusicSampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kilobitsPerSecond);
    lame_set_quality(lame, 2); // near the best; slower than the default 5, worth it for the saws
    lame_set_lowpassfreq(lame, 19500); // above the music's own 18 kHz top
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        std::fprintf(stderr, "datagen: music: lame_init_params failed\n");
        lame_close(lame);
        return false;
    }
    // Chunks of one second; LAME's worst case is 1.25 x samples + 7200 bytes per call.
    constexpr int chunkFrames = 44100;
    std::vector<unsigned char> buffer(chunkFrames * 5 / 4 + 7200);
    bool ok = true;
    for (std::int64_t done = 0; done < frames && ok; done += chunkFrames) {
        const int count = int(frames - done < chunkFrames ? frames - done : chunkFrames);
        while (ready && ready->load(std::memory_order_acquire) < done + count)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int written = lame_encode_buffer_interleaved_ieee_float(
            lame, interleaved + 2 * done, count, buffer.data(), int(buffer.size()));
        if (written < 0)
            ok = false;
        else
            mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    if (ok) {
        const int written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
        if (written < 0)
            ok = false;
        else
            mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    if (ok) {
        // The stream starts with an empty frame reserved for the tag: overwrite it.
        unsigned char tag[2880];
        const std::size_t size = lame_get_lametag_frame(lame, tag, sizeof tag);
        if (size == 0 || size > sizeof tag || size > mp3.size())
            ok = false;
        else
            std::memcpy(mp3.data(), tag, size);
    }
    lame_close(lame);
    if (!ok) {
        std::fprintf(stderr, "datagen: music: MP3 encoding failed\n");
        mp3.clear();
    }
    return ok;
}
