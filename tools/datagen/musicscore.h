// musicscore.h - the demo's music: its song layout, the notes of every instrument, and the
// renderer that plays them into 44.1 kHz stereo samples.
//
// Time: frames of MusicSampleRate (one frame = one stereo sample pair). The song is
// MusicBeats beats long (272 s) at about 120 beats per minute: a small tempo map pins the
// beats of the scene changes to their cuts (DemoTime / 100 seconds of the first new
// picture), so the downbeats that mark them land on the picture, not before it; between the
// pins the tempo is constant, within 4 % of 120 (see MusicFrameOfBeat). Most sections run
// at exactly 120, a beat of MusicBeatFrames = 22050 frames.
// Levels: samples are linear, 1.0 = full scale; the output never exceeds MusicCeiling.
// Ownership: ComposeMusic fills a caller's MusicScore (note lists in std::vector, the score is
// built once by the generator); RenderMusic writes frameCount interleaved left/right floats to
// a caller's buffer and allocates its own working state once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "musicsynth.h"

constexpr int MusicBeatFrames = MusicSampleRate / 2; // a beat at 120 beats per minute
constexpr int MusicBeats = 544;
constexpr std::int64_t MusicFrames = std::int64_t(MusicBeats) * MusicBeatFrames; // 272 s

// The frame at which beat (a real number of beats from the start) falls: piecewise linear
// through the tempo map's pins, rounded to the nearest frame; beat 0 is frame 0 and beat
// MusicBeats is MusicFrames.
std::int64_t MusicFrameOfBeat(double beat);
// The limiter's ceiling, -2.7 dBFS: the encoder's overshoot and the peaks between samples add
// up to 1.3 dB at 320 kbit/s, and the decoded file keeps its true peak below -1 dBTP.
constexpr double MusicCeiling = 0.73;

// The instruments, one track each. Kind values of their notes:
enum MusicTrackId {
    TrackKick,    // 0 club kick, 1 soft heartbeat kick (no side-chain), 2 long drop kick
    TrackSnare,   // 0 snare, 1 clap, 2 roll snare (short), 3 rim
    TrackHats,    // 0 closed, 1 open, 2 shaker, 3 ride
    TrackCymbal,  // 0 crash, 1 reverse swell ending at the note's end
    TrackBass,    // 0 saw and sub square, 1 resonant acid, 2 soft sub
    TrackPad,     // 0 wide detuned saws, 1 soft glass pad
    TrackArp,     // pluck; kind 0 panned left, 1 right
    TrackLead,    // monophonic with glide: 0 pluck lead, 1 detuned saw lead, 2 soft lead
    TrackBell,    // additive bell
    TrackEffects, // 0 noise riser, 1 impact, 2 pan whoosh, 3 beep, 4 zap, 5 falling sweep
    TrackDrone,   // fifth drone with wind
    MusicTrackCount
};

struct MusicNote {
    std::int64_t Start;  // frame
    std::int64_t Length; // frames the key is held
    float Pitch;         // MIDI pitch (69 = A4 = 440 Hz)
    float Velocity;      // 0..1
    int Kind;            // see MusicTrackId
};

// Piecewise-linear automation: Value at Frame, held before the first and after the last point.
struct AutomationPoint {
    std::int64_t Frame;
    double Value;
};

struct MusicTrack {
    std::vector<MusicNote> Notes;            // sorted by Start
    std::vector<AutomationPoint> Brightness; // 0..1, filter opening of the instrument
    std::vector<AutomationPoint> Volume;     // linear gain on top of Gain
    double Gain;                             // base level
    double Pan;                              // -1 left .. 1 right, constant power
    double DelaySend;                        // share of the output sent to the ping-pong delay
    double ReverbSend;                       // share sent to the reverb
    double Ducking;                          // 0..1 depth of the side-chain dip after each kick
};

struct MusicScore {
    MusicTrack Tracks[MusicTrackCount];
    std::vector<AutomationPoint> MasterVolume; // the final fade
};

// Value of an automation lane at frame; fallback when the lane is empty.
double AutomationAt(const std::vector<AutomationPoint>& lane, std::int64_t frame, double fallback);

// The first beat of every bar (4 beats from each section's start, the last bar of a section
// shorter when it does not fill 4), then MusicBeats.
std::vector<double> MusicBarStarts();

// Writes the whole arrangement into score.
void ComposeMusic(MusicScore& score);

// Renders frames [firstFrame, firstFrame + frameCount) into interleaved (2 x frameCount
// floats), starting from silence at firstFrame: notes that begin before it are not heard.
// From firstFrame 0 this is the song itself; any range gives the same samples on every call.
// progress, when given, is set (release order) to the number of frames written so far, so
// another thread may consume them while the rest is rendered.
void RenderMusic(const MusicScore& score, std::int64_t firstFrame, std::int64_t frameCount,
                 float* interleaved, std::atomic<std::int64_t>* progress = nullptr);
