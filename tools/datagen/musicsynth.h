// musicsynth.h - the building blocks of the music's synthesizer: band-limited oscillators,
// envelopes, a state-variable filter, noise, a ping-pong delay, a reverb, a look-ahead
// limiter and a soft clipper.
//
// Units, once for the whole synthesizer: the sample rate is MusicSampleRate (44100 Hz); times
// are in samples unless a name says Seconds; frequencies in Hz; oscillator phase in cycles,
// [0, 1); levels are linear amplitudes, 1.0 = digital full scale. Every part is a plain record
// driven by free functions; nothing allocates (the delay and reverb lines have fixed
// capacities), and the samples depend only on the calls made, so two runs give the same bits.
// The arithmetic is double precision inside, float in the sample buffers.
#pragma once

#include <cmath>
#include <cstdint>

#include "datagen.h"

constexpr int MusicSampleRate = 44100;

// sin(2 pi cycles) for any real cycles, by range reduction and an odd polynomial;
// |error| < 2e-7 (no libm call, so it is cheap enough for every sample).
double SineOfCycles(double cycles);

// Frequency in Hz of a MIDI pitch (69 = A4 = 440 Hz); fractional pitches glide between notes.
double PitchToHz(double pitch);

// --- Oscillators -------------------------------------------------------------------------
// PolyBLEP: the two-sample polynomial residual of a band-limited unit step, for a
// discontinuity at phase 0 of an oscillator advancing by increment cycles per sample
// (0 < increment < 0.5). Subtracting it from a naive saw keeps the folded harmonics below
// 10 kHz more than 44 dB under the fundamental for pitches up to 2.4 kHz (the naive saw's
// reach -23 dB there); the instruments' low-pass filters take care of those above.
double PolyBlep(double phase, double increment);

struct Oscillator {
    double Phase;     // cycles, [0, 1)
    double Increment; // cycles per sample, frequency / MusicSampleRate, kept below 0.5
};
void SetOscillatorHz(Oscillator& oscillator, double hz);
// Each Next* returns the sample at the current phase, then advances the phase.
double NextSaw(Oscillator& oscillator);                 // falling-edge saw, [-1, 1]
double NextPulse(Oscillator& oscillator, double width); // pulse, high for width of a cycle
double NextSine(Oscillator& oscillator);

// --- Noise -------------------------------------------------------------------------------
// White noise from the generator's own random numbers (DatagenRandom), uniform in [-1, 1).
struct NoiseSource {
    DatagenRandom Random;
};
NoiseSource MakeNoise(std::uint32_t seed);
double NextNoise(NoiseSource& noise);

// --- Envelope ----------------------------------------------------------------------------
// ADSR: linear attack to 1, exponential decay towards the sustain level, exponential release
// towards 0. Decay and release are given as the time to fall by 60 dB; the envelope goes Idle
// (level 0) once a release has fallen below -60 dB, so a release lasts releaseSeconds.
enum class EnvelopeStage : std::uint8_t { Idle, Attack, Decay, Release };
struct Envelope {
    EnvelopeStage Stage;
    double Level;         // current output, [0, 1]
    double AttackStep;    // level added per sample during the attack
    double DecayFactor;   // per-sample factor on (level - sustain) during the decay
    double SustainLevel;  // [0, 1]
    double ReleaseFactor; // per-sample factor on the level during the release
};
void SetEnvelope(Envelope& envelope, double attackSeconds, double decaySeconds, double sustain,
                 double releaseSeconds);
void TriggerEnvelope(Envelope& envelope); // attack from the current level (no click on retrigger)
void ReleaseEnvelope(Envelope& envelope);
double NextEnvelope(Envelope& envelope);

// --- State-variable filter ---------------------------------------------------------------
// Trapezoidal (zero-delay feedback) state-variable filter: stable under fast modulation,
// low-, band- and high-pass outputs from one state. resonance in [0, 1): 0 gives Q = 0.5,
// 0.98 is close to self-oscillation. The cutoff is clamped to [10 Hz, 0.45 x sample rate].
struct SvfCoefficients {
    double A1, A2, A3, K;
};
SvfCoefficients MakeSvf(double cutoffHz, double resonance);
struct SvfState {
    double Ic1, Ic2;
};
struct SvfOutput {
    double Low, Band, High;
};
SvfOutput NextSvf(SvfState& state, const SvfCoefficients& coefficients, double input);

// One-pole low-pass: y += a (x - y), a from a cutoff frequency.
double OnePoleCoefficient(double cutoffHz);

// --- Ping-pong delay ---------------------------------------------------------------------
// The left input feeds the left line, whose output crosses to the right line and back; the
// feedback path is low-passed (dampingHz) and high-passed at 150 Hz so repeats darken and
// never build up bass.
constexpr int MaxDelayFrames = 65536;
struct StereoDelay {
    float Left[MaxDelayFrames];
    float Right[MaxDelayFrames];
    int Position;                    // next read-then-write index, [0, Length)
    int Length;                      // delay in samples, 1..MaxDelayFrames
    double Feedback;                 // [0, 0.95]
    double Damping;                  // one-pole coefficient of the feedback low-pass
    double BassCut;                  // one-pole coefficient of the 150 Hz high-pass
    double LowL, LowR, BassL, BassR; // filter states
};
void SetUpDelay(StereoDelay& delay, int frames, double feedback, double dampingHz);
void NextDelay(StereoDelay& delay, double inLeft, double inRight, double& outLeft,
               double& outRight);

// --- Reverb ------------------------------------------------------------------------------
// Feedback delay network of ReverbLines lines mixed by a Hadamard matrix, each with a damping
// low-pass in its loop, after a pre-delay and four series all-pass diffusers. decaySeconds is
// the 60 dB decay time at low frequencies.
constexpr int ReverbLines = 8;
constexpr int MaxReverbLineFrames = 8192;
constexpr int ReverbDiffusers = 4;
constexpr int MaxDiffuserFrames = 1024;
constexpr int MaxPreDelayFrames = 4096;
struct Reverb {
    float Lines[ReverbLines][MaxReverbLineFrames];
    int LineLength[ReverbLines];
    double LineGain[ReverbLines];
    double LineLow[ReverbLines]; // damping filter states
    float Diffuser[2][ReverbDiffusers][MaxDiffuserFrames];
    int DiffuserLength[ReverbDiffusers];
    int DiffuserIndex[ReverbDiffusers];
    float PreDelay[2][MaxPreDelayFrames];
    int PreDelayLength;
    int LineIndex[ReverbLines]; // read-then-write index of each line, [0, LineLength)
    int PreDelayIndex;
    double Damping; // one-pole coefficient of the damping filters
};
void SetUpReverb(Reverb& reverb, double decaySeconds, double dampingHz, double preDelaySeconds);
void NextReverb(Reverb& reverb, double inLeft, double inRight, double& outLeft, double& outRight);

// --- Look-ahead limiter -----------------------------------------------------------------
// A brick-wall peak limiter for the master: the signal comes out LimiterDelay frames late,
// scaled by a gain that has already reached, when a frame comes out, the level that keeps
// that frame and the points halfway to its neighbours within the ceiling (the halfway points
// by cubic interpolation: the peaks between samples that a decoder's reconstruction shows).
// The gain each frame needs is held over LimiterLookAhead frames (a running minimum),
// recovers towards 1 with the release time constant, then is averaged over LimiterLookAhead
// frames: a smooth fall that still ends at or below every need it covers. |output| <= ceiling
// for every input; below the ceiling the signal passes unchanged (only delayed).
constexpr int LimiterLookAhead = 66;               // 1.5 ms
constexpr int LimiterDelay = LimiterLookAhead + 2; // 2 more for the halfway points
struct Limiter {
    double HistoryL[5], HistoryR[5];                          // the last five inputs
    float DelayL[LimiterLookAhead], DelayR[LimiterLookAhead]; // frames waiting for their gain
    double Need[LimiterLookAhead + 1];                        // their needed gains, (0, 1]
    double Released[LimiterLookAhead];                        // held and released gains
    long long Count;                                          // frames seen
    double LastReleased;                                      // the newest released gain
    double Ceiling;                                           // linear, > 0
    double ReleaseFactor; // per-frame factor on (1 - gain) while the gain recovers
    double GainReduction; // the smallest gain applied so far (for reports and tests)
};
void SetUpLimiter(Limiter& limiter, double ceiling, double releaseSeconds);
// Takes one input frame and gives the output frame LimiterDelay frames older (silence for
// the first LimiterDelay calls).
void NextLimiter(Limiter& limiter, double inLeft, double inRight, double& outLeft,
                 double& outRight);

// --- Loudness meter ----------------------------------------------------------------------
// The K-weighting of the EBU R128 / ITU-R BS.1770 loudness meters, for measuring the mix and
// its stems: a +4 dB shelf above 1.7 kHz, then a high-pass at 38 Hz, as two biquads at
// MusicSampleRate. The mean square of its output, 10 log10 - 0.691, is loudness in LUFS for
// a mono signal; differences are LU.
struct KWeighting {
    double B[2][3], A[2][2]; // numerator and denominator (a0 = 1) of the two stages
    double S1[2], S2[2];     // transposed direct form II states
};
KWeighting MakeKWeighting();
double NextKWeighted(KWeighting& filter, double x);

// --- Output ------------------------------------------------------------------------------
// Identity up to knee x ceiling, then a smooth curve (continuous slope) towards ceiling:
// |SoftClip(x)| <= ceiling for every x, monotonic, odd. (The master no longer uses it: the
// look-ahead limiter keeps it below its ceiling without shaping the wave.)
double SoftClip(double x, double ceiling, double knee);

// Sets flush-to-zero and denormals-are-zero for this thread and returns the previous control
// word for EndDenormalFlush: the recursive filters decay into denormals otherwise, which is
// slow (the results do not change in any audible way).
std::uint32_t BeginDenormalFlush();
void EndDenormalFlush(std::uint32_t saved);

// --- Inline definitions of the per-sample functions -----------------------------------

inline double SineOfCycles(double cycles) {
    double x = cycles - std::floor(cycles + 0.5); // [-0.5, 0.5)
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    // Taylor series of sin to y^11 on |y| <= pi/2: error below 6e-8.
    const double y = 2 * 3.14159265358979323846 * x, y2 = y * y;
    return y * (1 + y2 * (-1.0 / 6 +
                          y2 * (1.0 / 120 + y2 * (-1.0 / 5040 +
                                                  y2 * (1.0 / 362880 + y2 * (-1.0 / 39916800))))));
}

inline double PolyBlep(double phase, double increment) {
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

inline void AdvanceOscillator(Oscillator& oscillator) {
    oscillator.Phase += oscillator.Increment;
    if (oscillator.Phase >= 1.0) oscillator.Phase -= 1.0;
}

inline double NextSaw(Oscillator& oscillator) {
    const double phase = oscillator.Phase;
    const double value = 2.0 * phase - 1.0 - PolyBlep(phase, oscillator.Increment);
    AdvanceOscillator(oscillator);
    return value;
}

inline double NextPulse(Oscillator& oscillator, double width) {
    const double phase = oscillator.Phase, dt = oscillator.Increment;
    double value = phase < width ? 1.0 : -1.0;
    value += PolyBlep(phase, dt);
    double falling = phase - width;
    if (falling < 0) falling += 1.0;
    value -= PolyBlep(falling, dt);
    AdvanceOscillator(oscillator);
    return value;
}

inline double NextSine(Oscillator& oscillator) {
    const double value = SineOfCycles(oscillator.Phase);
    AdvanceOscillator(oscillator);
    return value;
}

inline double NextNoise(NoiseSource& noise) {
    return double(NextBits(noise.Random) >> 11) * 0x1.0p-52 - 1.0;
}

inline double NextEnvelope(Envelope& envelope) {
    switch (envelope.Stage) {
    case EnvelopeStage::Idle:
        envelope.Level = 0;
        break;
    case EnvelopeStage::Attack:
        envelope.Level += envelope.AttackStep;
        if (envelope.Level >= 1.0) {
            envelope.Level = 1.0;
            envelope.Stage = EnvelopeStage::Decay;
        }
        break;
    case EnvelopeStage::Decay:
        envelope.Level =
            envelope.SustainLevel + (envelope.Level - envelope.SustainLevel) * envelope.DecayFactor;
        break;
    case EnvelopeStage::Release:
        envelope.Level *= envelope.ReleaseFactor;
        if (envelope.Level < 1e-3) {
            envelope.Level = 0;
            envelope.Stage = EnvelopeStage::Idle;
        }
        break;
    }
    return envelope.Level;
}

inline SvfOutput NextSvf(SvfState& state, const SvfCoefficients& c, double input) {
    const double v3 = input - state.Ic2;
    const double v1 = c.A1 * state.Ic1 + c.A2 * v3;
    const double v2 = state.Ic2 + c.A2 * state.Ic1 + c.A3 * v3;
    state.Ic1 = 2 * v1 - state.Ic1;
    state.Ic2 = 2 * v2 - state.Ic2;
    return SvfOutput{v2, v1, input - c.K * v1 - v2};
}
