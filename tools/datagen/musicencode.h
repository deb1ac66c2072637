// musicencode.h - MP3 encoding of the rendered music with libmp3lame.
//
// Input: interleaved left/right float samples at MusicSampleRate, 1.0 = full scale.
// Output: a constant-bit-rate MPEG-1 Layer III stream, joint stereo, whose first frame is the
// encoder's Info tag (lame_get_lametag_frame): it records the encoder delay and the padding,
// so gapless decoders (libmpg123 with MPG123_GAPLESS) return exactly the input's samples,
// sample 0 first. No ID3 tags. The bytes depend only on the input and the library version.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// Encodes frames stereo frames into mp3 (replacing its contents); false after writing a
// message to standard error. With ready given, each block of input is encoded once ready
// (read with acquire order) reaches its end: the samples may still be in the making on
// another thread. The bytes are the same either way.
bool EncodeMp3(const float* interleaved, std::int64_t frames, int kilobitsPerSecond,
               std::vector<std::uint8_t>& mp3, const std::atomic<std::int64_t>* ready = nullptr);
