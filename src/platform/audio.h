// audio.h - music playback: an MP3 file decoded by libmpg123 and played through SDL2.
//
// The calls mirror what the demo expects of an audio library: initialise and start the
// output, open a stream from a file, play it, read its position, stop and free. Failing
// calls return 0 / false and leave an error number for AudioErrorGetCode:
//
//   0  AudioOk              no error
//   1  AudioErrorNoDevice    no audio output device could be opened
//   2  AudioErrorNotInit     the output is not initialised (AudioInit failed or was not called)
//   3  AudioErrorAlready     AudioInit called twice
//   4  AudioErrorFileOpen    the music file cannot be opened
//   5  AudioErrorFormat      the file is not an MP3 that decodes to 44.1 kHz stereo
//   6  AudioErrorHandle      the stream handle is not a stream of this layer
//   7  AudioErrorDecoder     the MP3 decoder library could not be set up
//   8  AudioErrorNotStarted  AudioStop without a started output
//
// Without a device (AudioInit failed with AudioErrorNoDevice) a music file still loads:
// AudioStreamCreateFile reports only what is wrong with the file, and AudioStreamPlay of a
// loaded stream succeeds and runs the silent clock. AudioStart still fails (no output).
//
// Position: bytes of 44100 Hz, 16-bit, two-channel sample data of what is being heard
// (decoded gaplessly, so byte 0 is the first sample of the music). It is monotonic and
// smooth: between device callbacks it is interpolated with a monotonic clock. A stream that
// failed to open or to play reports a silent clock instead, running in real time from the
// moment playback was asked for (0 before), so the demo still plays, in silence.
//
// Modes: Device plays through SDL; Silent never opens a device and every stream is the
// silent clock; Virtual opens no device and reports the position set by
// AudioSetVirtualPosition (offline rendering).
//
// Threads: every call here runs on the program's thread, but the device callback that
// decodes into the device's buffer runs on SDL's audio thread. The two share the fields of
// AudioRecord marked "audio thread" below: the callback reads Playing, Decoder and Volume
// and writes ConsumedBytes and LastCallbackNanos. The program changes Decoder and resets the
// counters only while it holds the device lock; Playing and the counters are atomics.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int AudioOk = 0;
constexpr int AudioErrorNoDevice = 1;
constexpr int AudioErrorNotInit = 2;
constexpr int AudioErrorAlready = 3;
constexpr int AudioErrorFileOpen = 4;
constexpr int AudioErrorFormat = 5;
constexpr int AudioErrorHandle = 6;
constexpr int AudioErrorDecoder = 7;
constexpr int AudioErrorNotStarted = 8;

constexpr int AudioSampleRate = 44100;
constexpr int AudioBytesPerSecond = 176400; // 44100 Hz x 2 channels x 2 bytes

enum class AudioMode { Device, Silent, Virtual };

// Chooses the mode before AudioInit; Device by default.
void AudioSelectMode(AudioMode mode);
AudioMode AudioCurrentMode();

// window: the console window handle found at start-up (kept, not needed by SDL).
bool AudioInit(std::uintptr_t window);
bool AudioStart();
// Opens the MP3 file (a demo path, see files.h); returns a stream handle, 0 on failure.
std::uint32_t AudioStreamCreateFile(const char* demoPath);
// The loudness of what is played, 0..100 % (clamped), applied to the samples from the next
// device callback on; the position and the clock are not touched.
void AudioSetVolume(int percent);
// Starts playback from the beginning; false on failure (the silent clock then runs).
bool AudioStreamPlay(std::uint32_t stream);
// Position of stream in bytes, see above; any handle is accepted.
std::uint32_t AudioGetPosition(std::uint32_t stream);
// Length of the opened stream's music in bytes of the position's format (gapless, from a
// scan of the whole file when it was opened); 0 for a handle that is not an open stream or
// a file whose length cannot be told. The stream has played out once its position reaches
// this.
std::uint64_t AudioStreamLength(std::uint32_t stream);
int AudioErrorGetCode();
// The reason of the last failure in words (SDL's or the system's own text where one
// exists); empty when the last call succeeded or no reason is known.
const char* AudioErrorText();
bool AudioStop();
void AudioFree();

// Pauses (true) or resumes (false) playback: while paused the position stands still, and
// on resuming it goes on from there with the sound that belongs to it.
void AudioPause(bool paused);
// Moves playback to position (bytes of the music from its first sample; paused or not).
// The position reports it from now on: it stands there until the device sounds the moved
// stream, so that picture and sound stay in step.
void AudioSeek(std::uint32_t position);

// Virtual mode: the position every stream reports from now on.
void AudioSetVirtualPosition(std::uint32_t bytes);

struct mpg123_handle_struct; // libmpg123's decoder (mpg123_handle)

struct AudioRecord {
    AudioMode Mode;
    int ErrorCode;                 // of the last failing call, see above
    char Reason[4352];             // words for ErrorCode (a path and a reason)
    bool Initialised;              // AudioInit succeeded
    bool NoDevice;                 // AudioInit found no device: streams load and play silently
    bool Started;                  // AudioStart succeeded, AudioStop not yet called
    bool DecoderLibraryReady;      // mpg123_init ran once
    std::uint32_t Device;          // SDL audio device id, 0: none open
    int DeviceBufferBytes;         // B of the position model (audio.cpp)
    mpg123_handle_struct* Decoder; // non-null while the stream is open; audio thread reads it
    std::uint64_t StreamBytes;     // decoded length of the open stream, 0: unknown
    std::atomic<int> Volume;       // percent 0..100; audio thread reads it
    std::atomic<bool> Playing;     // audio thread reads it
    std::atomic<std::uint64_t> ConsumedBytes;    // handed to the device; audio thread
    std::atomic<std::int64_t> LastCallbackNanos; // monotonic, of the last callback; audio thread
    std::int64_t SilentStartNanos;               // -1: playback not asked for yet
    std::uint32_t VirtualPosition;               // Virtual mode's position, bytes
    std::uint32_t LastReported;                  // keeps the reported position monotonic
    bool Paused;                                 // AudioPause(true): the position stands
    std::uint32_t PausedPosition;                // bytes, reported while paused
};
extern AudioRecord Audio;
