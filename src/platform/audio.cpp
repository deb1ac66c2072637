// audio.cpp - MP3 stream decoded by libmpg123 (gapless) in the SDL2 device callback.
//
// Position model: the callback counts the bytes it hands to the device (ConsumedBytes) and
// notes when it ran. With a device buffer of B bytes, the buffer filled by the previous
// callback starts sounding when the next callback runs, so the sample heard at the
// callback is ConsumedBytes - 2B; until the next callback the position advances with the
// monotonic clock at 176400 bytes per second, never beyond ConsumedBytes - B.
#include "platform/audio.h"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mpg123.h>
#include <time.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/sharedlibs.h"

AudioRecord Audio = {AudioMode::Device, 0,   {0}, false, false, false, false, 0, 0, nullptr, 0, 100,
                     {false},           {0}, {0}, -1,    0,     0,     false, 0};

namespace {

constexpr std::uint32_t StreamHandle = 0x5354524Du; // the one stream this layer plays
constexpr int DeviceSamples = 1024;                 // frames per device buffer

std::int64_t MonotonicNanos() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::uint32_t BytesForNanos(std::int64_t nanos) {
    if (nanos <= 0) return 0;
    const std::uint64_t bytes = std::uint64_t(nanos) * AudioBytesPerSecond / 1000000000u;
    return std::uint32_t(bytes); // wraps after 6.7 hours, as a 32-bit position does
}

bool Fail(int code, const char* reason = "") {
    Audio.ErrorCode = code;
    std::snprintf(Audio.Reason, sizeof Audio.Reason, "%s", reason);
    return false;
}

void DeviceCallback(void*, Uint8* out, int length) {
    if (!Audio.Playing.load(std::memory_order_acquire) || !Audio.Decoder) {
        std::memset(out, 0, std::size_t(length));
        return;
    }
    int filled = 0;
    while (filled < length) {
        size_t done = 0;
        const int result =
            mpg123_read(Audio.Decoder, out + filled, std::size_t(length - filled), &done);
        filled += int(done);
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK || done == 0)
            break; // end of the music (or a broken frame): silence follows
    }
    std::memset(out + filled, 0, std::size_t(length - filled));
    const int volume = Audio.Volume.load(std::memory_order_relaxed);
    if (volume < 100) {
        auto* samples = reinterpret_cast<Sint16*>(out);
        for (int i = 0; i < length / 2; ++i)
            samples[i] = Sint16(samples[i] * volume / 100);
    }
    Audio.ConsumedBytes.fetch_add(std::uint64_t(length), std::memory_order_relaxed);
    Audio.LastCallbackNanos.store(MonotonicNanos(), std::memory_order_release);
}

void CloseDecoder() {
    if (!Audio.Decoder) return;
    if (Audio.Device) SDL_LockAudioDevice(Audio.Device);
    mpg123_close(Audio.Decoder);
    mpg123_delete(Audio.Decoder);
    Audio.Decoder = nullptr;
    Audio.StreamBytes = 0;
    Audio.Playing = false;
    if (Audio.Device) SDL_UnlockAudioDevice(Audio.Device);
}

// Opens and checks the MP3; on success Audio.Decoder is ready at sample 0.
bool OpenDecoder(const char* demoPath) {
    if (!Audio.DecoderLibraryReady) {
        if (mpg123_init() != MPG123_OK) return Fail(AudioErrorDecoder);
        Audio.DecoderLibraryReady = true;
    }
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return Fail(AudioErrorDecoder);
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, AudioSampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    char path[MaxPathLength];
    MapDataPath(demoPath, path);
    const int readable = open(path, O_RDONLY | O_CLOEXEC);
    if (readable < 0) {
        char reason[sizeof Audio.Reason];
        std::snprintf(reason, sizeof reason, "%s: %s", path, std::strerror(errno));
        mpg123_delete(decoder);
        return Fail(AudioErrorFileOpen, reason);
    }
    close(readable);
    if (mpg123_open(decoder, path) != MPG123_OK) {
        char reason[sizeof Audio.Reason];
        std::snprintf(reason, sizeof reason, "%s: %s", path, mpg123_strerror(decoder));
        mpg123_delete(decoder);
        return Fail(AudioErrorFileOpen, reason);
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK ||
        rate != AudioSampleRate || channels != MPG123_STEREO || encoding != MPG123_ENC_SIGNED_16) {
        mpg123_close(decoder);
        mpg123_delete(decoder);
        char reason[sizeof Audio.Reason];
        std::snprintf(reason, sizeof reason, "%s: not an MP3 that decodes to 44.1 kHz stereo",
                      path);
        return Fail(AudioErrorFormat, reason);
    }
    // A full scan gives the exact gapless length (and returns to where the decoder was).
    const off_t samples = mpg123_scan(decoder) == MPG123_OK ? mpg123_length(decoder) : -1;
    Audio.StreamBytes = samples > 0 ? std::uint64_t(samples) * 4 : 0;
    if (Audio.Device) SDL_LockAudioDevice(Audio.Device);
    Audio.Decoder = decoder;
    if (Audio.Device) SDL_UnlockAudioDevice(Audio.Device);
    return true;
}

std::uint32_t DevicePosition() {
    SDL_LockAudioDevice(Audio.Device);
    const std::uint64_t consumed = Audio.ConsumedBytes.load();
    const std::int64_t last = Audio.LastCallbackNanos.load();
    SDL_UnlockAudioDevice(Audio.Device);
    const std::int64_t buffer = Audio.DeviceBufferBytes;
    std::int64_t heard = std::int64_t(consumed) - 2 * buffer;
    if (consumed > 0) heard += BytesForNanos(MonotonicNanos() - last);
    const std::int64_t ceiling = std::int64_t(consumed) - buffer;
    if (heard > ceiling) heard = ceiling;
    if (heard < 0) heard = 0;
    return std::uint32_t(std::uint64_t(heard));
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::snprintf(Audio.Reason, sizeof Audio.Reason, "%s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{}, obtained{};
    wanted.freq = AudioSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceSamples;
    wanted.callback = DeviceCallback;
    Audio.Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    KeepLoadedLibraries(); // what SDL loaded for the device, which it unloads at the end
    if (Audio.Device == 0) {
        std::snprintf(Audio.Reason, sizeof Audio.Reason, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Audio.DeviceBufferBytes = int(obtained.samples) * 4;
    return true;
}

} // namespace

void AudioSelectMode(AudioMode mode) {
    Audio.Mode = mode;
}
AudioMode AudioCurrentMode() {
    return Audio.Mode;
}

bool AudioInit(std::uintptr_t) {
    if (Audio.Initialised) return Fail(AudioErrorAlready);
    if (Audio.Mode == AudioMode::Device) {
        // Sound libraries below SDL (ALSA's above all) print their own diagnostics while
        // SDL probes for a device; the start-up log reports the outcome itself.
        const int saved = SilenceStandardError();
        const bool opened = OpenDevice();
        RestoreStandardError(saved);
        if (!opened) {
            Audio.NoDevice = true;
            Audio.ErrorCode = AudioErrorNoDevice; // Reason: SDL's words, kept by OpenDevice
            return false;
        }
    }
    Audio.Initialised = true;
    Audio.NoDevice = false;
    return true;
}

bool AudioStart() {
    if (!Audio.Initialised) return Fail(AudioErrorNotInit);
    if (Audio.Device) SDL_PauseAudioDevice(Audio.Device, 0);
    Audio.Started = true;
    return true;
}

std::uint32_t AudioStreamCreateFile(const char* demoPath) {
    if (!Audio.Initialised && !Audio.NoDevice) {
        Fail(AudioErrorNotInit);
        return 0;
    }
    CloseDecoder();
    return OpenDecoder(demoPath) ? StreamHandle : 0;
}

void AudioSetVolume(int percent) {
    Audio.Volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

bool AudioStreamPlay(std::uint32_t stream) {
    // Whatever happens, the silent clock starts now: a stream that cannot play still gives
    // the demo a running clock.
    Audio.SilentStartNanos = MonotonicNanos();
    if (stream != StreamHandle || !Audio.Decoder) return Fail(AudioErrorHandle);
    if (!Audio.Started && !Audio.NoDevice) return Fail(AudioErrorNotStarted);
    if (Audio.Device) SDL_LockAudioDevice(Audio.Device);
    mpg123_seek(Audio.Decoder, 0, SEEK_SET);
    Audio.ConsumedBytes = 0;
    Audio.LastCallbackNanos = MonotonicNanos();
    Audio.Playing = true;
    if (Audio.Device) SDL_UnlockAudioDevice(Audio.Device);
    Audio.LastReported = 0;
    return true;
}

std::uint32_t AudioGetPosition(std::uint32_t stream) {
    std::uint32_t position;
    if (Audio.Mode == AudioMode::Virtual)
        return Audio.VirtualPosition; // set by the program itself, exactly
    if (Audio.Paused) return Audio.PausedPosition;
    if (Audio.Mode == AudioMode::Device && stream == StreamHandle && Audio.Playing && Audio.Device)
        position = DevicePosition();
    else if (Audio.SilentStartNanos >= 0)
        position = BytesForNanos(MonotonicNanos() - Audio.SilentStartNanos);
    else
        position = 0;
    if (position < Audio.LastReported) position = Audio.LastReported;
    Audio.LastReported = position;
    return position;
}

std::uint64_t AudioStreamLength(std::uint32_t stream) {
    return stream == StreamHandle && Audio.Decoder ? Audio.StreamBytes : 0;
}

int AudioErrorGetCode() {
    return Audio.ErrorCode;
}

const char* AudioErrorText() {
    return Audio.Reason;
}

bool AudioStop() {
    if (!Audio.Started) return Fail(AudioErrorNotStarted);
    if (Audio.Device) SDL_PauseAudioDevice(Audio.Device, 1);
    Audio.Playing = false;
    Audio.Started = false;
    return true;
}

void AudioFree() {
    CloseDecoder();
    if (Audio.Device) {
        SDL_CloseAudioDevice(Audio.Device);
        Audio.Device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(0) == 0) SDL_Quit(); // the last subsystem gone: SDL's own state too
    }
    Audio.Initialised = false;
    Audio.NoDevice = false;
    Audio.Started = false;
    Audio.SilentStartNanos = -1;
    Audio.LastReported = 0;
    Audio.Paused = false;
}

namespace {

std::int64_t NanosForBytes(std::uint32_t bytes) {
    return std::int64_t(std::uint64_t(bytes) * 1000000000u / AudioBytesPerSecond);
}

// Playback goes on from position: the decoder moves to its sample and the byte count
// restarts there, so that (position model above) the position stays at position until the
// second callback from now, when the first moved samples start sounding. The silent clock
// moves the same way.
void RestartAt(std::uint32_t position) {
    const std::int64_t now = MonotonicNanos();
    if (Audio.Device) SDL_LockAudioDevice(Audio.Device);
    if (Audio.Decoder) mpg123_seek(Audio.Decoder, off_t(position / 4), SEEK_SET);
    Audio.ConsumedBytes = position;
    Audio.LastCallbackNanos = now;
    if (Audio.Device) SDL_UnlockAudioDevice(Audio.Device);
    if (Audio.SilentStartNanos >= 0) Audio.SilentStartNanos = now - NanosForBytes(position);
    Audio.LastReported = position;
}

} // namespace

void AudioPause(bool paused) {
    if (Audio.Mode == AudioMode::Virtual || paused == Audio.Paused) return;
    if (paused) {
        Audio.PausedPosition = AudioGetPosition(StreamHandle);
        Audio.Paused = true;
        if (Audio.Device) SDL_PauseAudioDevice(Audio.Device, 1);
        return;
    }
    Audio.Paused = false;
    RestartAt(Audio.PausedPosition);
    if (Audio.Device && Audio.Started) SDL_PauseAudioDevice(Audio.Device, 0);
}

void AudioSeek(std::uint32_t position) {
    if (Audio.Mode == AudioMode::Virtual) {
        Audio.VirtualPosition = position;
        return;
    }
    if (Audio.Paused) {
        Audio.PausedPosition = position;
        Audio.LastReported = position;
        return;
    }
    RestartAt(position);
}

void AudioSetVirtualPosition(std::uint32_t bytes) {
    Audio.VirtualPosition = bytes;
}
