// musicsynth.cpp - oscillators, envelopes, filters, noise, delay, reverb, limiter and output
// shaping.
#include "musicsynth.h"

#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// BeginDenormalFlush and EndDenormalFlush test this macro instead of repeating the platform
// condition, so the register intrinsics are used exactly where their header is included.
#define MUSIC_HAVE_MXCSR 1
#endif

static constexpr double Pi = 3.14159265358979323846;

// Twelve semitones double the frequency: pitch 81 gives 440 x 2^1 = 880 Hz, pitch 57 gives 220 Hz.
double PitchToHz(double pitch) {
    return 440.0 * std::exp2((pitch - 69.0) / 12.0);
}

void SetOscillatorHz(Oscillator& oscillator, double hz) {
    double increment = hz * (1.0 / MusicSampleRate);
    if (increment < 0) increment = 0;
    // 0.49 is about 21.6 kHz. Staying below 0.5 keeps PolyBlep's two correction windows, at the
    // start and end of the cycle, from overlapping, and lets AdvanceOscillator wrap with a single
    // subtraction.
    if (increment > 0.49) increment = 0.49;
    oscillator.Increment = increment;
}

NoiseSource MakeNoise(std::uint32_t seed) {
    return NoiseSource{MakeRandom(seed)};
}

// Per-sample factor that falls by 60 dB in seconds.
static double SixtyDecibelFactor(double seconds) {
    // A zero time would divide by zero below; factor 0 instead makes the level reach its target on
    // the next sample. For 1 second the factor is about 0.999843, which multiplied 44100 times
    // gives 0.001.
    if (seconds <= 0) return 0.0;
    return std::exp(std::log(0.001) / (seconds * MusicSampleRate));
}

// Stage and Level are left alone, so the shape can change while a note sounds. An attack shorter
// than one sample gets step 1 and reaches the top on the first NextEnvelope; 0.01 s is 441
// samples, a step of 1/441.
void SetEnvelope(Envelope& envelope, double attackSeconds, double decaySeconds, double sustain,
                 double releaseSeconds) {
    const double attackSamples = attackSeconds * MusicSampleRate;
    envelope.AttackStep = attackSamples < 1 ? 1.0 : 1.0 / attackSamples;
    envelope.DecayFactor = SixtyDecibelFactor(decaySeconds);
    envelope.SustainLevel = sustain;
    envelope.ReleaseFactor = SixtyDecibelFactor(releaseSeconds);
}

void TriggerEnvelope(Envelope& envelope) {
    envelope.Stage = EnvelopeStage::Attack;
}

void ReleaseEnvelope(Envelope& envelope) {
    // The release starts from whatever level was reached, even in mid-attack. As the factor is
    // fixed, a lower start ends sooner: from 0.5 it takes about 90 % of the release time to fall
    // below 0.001.
    if (envelope.Stage != EnvelopeStage::Idle) envelope.Stage = EnvelopeStage::Release;
}

SvfCoefficients MakeSvf(double cutoffHz, double resonance) {
    // The upper limit also protects the tangent below: its denominator reaches zero near x2 =
    // 2.47, while at the clamp x2 is about 2 and the denominator still about 165.
    if (cutoffHz < 10) cutoffHz = 10;
    if (cutoffHz > 0.45 * MusicSampleRate) cutoffHz = 0.45 * MusicSampleRate;
    if (resonance < 0) resonance = 0;
    if (resonance > 0.99) resonance = 0.99;
    SvfCoefficients c;
    // tan by its [5/4] Pade approximant: relative error below 3e-5 up to 0.45 x sample rate
    // (x <= 1.414), far below an audible change of the cutoff, and cheap at control rate.
    const double x = Pi * cutoffHz / MusicSampleRate, x2 = x * x;
    // g is the integrator gain, warped by the tangent so that the digital filter's cutoff lands on
    // the requested frequency.
    const double g = x * (945 + x2 * (-105 + x2)) / (945 + x2 * (-420 + 15 * x2));
    // K is the damping, 1/Q: resonance 0 gives 2 (Q = 0.5), 0.98 gives 0.04 (Q = 25). The clamp at
    // 0.99 keeps it above zero, so ringing still dies away.
    c.K = 2.0 - 2.0 * resonance;
    // These three solve the filter's delay-free feedback loop in advance, leaving NextSvf with
    // multiplications and additions only.
    c.A1 = 1.0 / (1.0 + g * (g + c.K));
    c.A2 = g * c.A1;
    c.A3 = g * c.A2;
    return c;
}

// 150 Hz gives about 0.0211: the filter state moves 2.1 % of the way to its input per sample.
// Cutoff 0 gives 0 and freezes the state.
double OnePoleCoefficient(double cutoffHz) {
    return 1.0 - std::exp(-2 * Pi * cutoffHz / MusicSampleRate);
}

void SetUpDelay(StereoDelay& delay, int frames, double feedback, double dampingHz) {
    for (int i = 0; i < MaxDelayFrames; ++i)
        delay.Left[i] = delay.Right[i] = 0;
    // At least 1, because NextDelay wraps Position by comparing it with Length; the upper bound is
    // about 1.49 s.
    delay.Length = frames < 1 ? 1 : frames > MaxDelayFrames ? MaxDelayFrames : frames;
    delay.Position = 0;
    // A gain below 1 per crossing makes the repeats die out.
    delay.Feedback = feedback < 0 ? 0 : feedback > 0.95 ? 0.95 : feedback;
    delay.Damping = OnePoleCoefficient(dampingHz);
    delay.BassCut = OnePoleCoefficient(150.0);
    delay.LowL = delay.LowR = delay.BassL = delay.BassR = 0;
}

// Outputs echoes only, never the dry input. A click on the left alone comes out left after Length
// frames, right after 2 x Length and left again after 3 x Length, scaled by Feedback and filtered
// at each crossing.
void NextDelay(StereoDelay& delay, double inLeft, double inRight, double& outLeft,
               double& outRight) {
    const int i = delay.Position;
    // Reading the slot before overwriting it makes the delay exactly Length frames.
    outLeft = delay.Left[i];
    outRight = delay.Right[i];
    delay.LowL += delay.Damping * (outLeft - delay.LowL);
    delay.LowR += delay.Damping * (outRight - delay.LowR);
    // This low-pass tracks the bass of the damped signal; subtracting it in the feedback below
    // forms the high-pass.
    delay.BassL += delay.BassCut * (delay.LowL - delay.BassL);
    delay.BassR += delay.BassCut * (delay.LowR - delay.BassR);
    // Cross-feedback: what came out on the left goes back in on the right.
    delay.Left[i] = float(inLeft + delay.Feedback * (delay.LowR - delay.BassR));
    delay.Right[i] = float(inRight + delay.Feedback * (delay.LowL - delay.BassL));
    delay.Position = i + 1 == delay.Length ? 0 : i + 1;
}

void SetUpReverb(Reverb& reverb, double decaySeconds, double dampingHz, double preDelaySeconds) {
    // Mutually prime lengths between 56 and 116 ms: a dense, even echo pattern.
    static const int lengths[ReverbLines] = {2473, 2767, 3217, 3557, 3907, 4127, 4639, 5101};
    // These must stay within MaxDiffuserFrames, as the line lengths must within
    // MaxReverbLineFrames: neither is clamped.
    static const int diffusers[ReverbDiffusers] = {142, 107, 379, 277};
    for (int l = 0; l < ReverbLines; ++l) {
        for (int i = 0; i < MaxReverbLineFrames; ++i)
            reverb.Lines[l][i] = 0;
        reverb.LineLength[l] = lengths[l];
        // Longer lines lose more per pass, so all decay at the same rate per second. With a 2 s
        // decay, 4127 frames give 0.001^(4127 / 88200), about 0.724.
        reverb.LineGain[l] = std::pow(0.001, double(lengths[l]) / (decaySeconds * MusicSampleRate));
        reverb.LineLow[l] = 0;
        reverb.LineIndex[l] = 0;
    }
    for (int c = 0; c < 2; ++c)
        for (int d = 0; d < ReverbDiffusers; ++d)
            for (int i = 0; i < MaxDiffuserFrames; ++i)
                reverb.Diffuser[c][d][i] = 0;
    for (int d = 0; d < ReverbDiffusers; ++d) {
        reverb.DiffuserLength[d] = diffusers[d];
        reverb.DiffuserIndex[d] = 0;
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < MaxPreDelayFrames; ++i)
            reverb.PreDelay[c][i] = 0;
    int pre = int(preDelaySeconds * MusicSampleRate);
    // A pre-delay of 0 still costs one frame; the maximum is about 93 ms.
    reverb.PreDelayLength = pre < 1 ? 1 : pre > MaxPreDelayFrames ? MaxPreDelayFrames : pre;
    reverb.PreDelayIndex = 0;
    reverb.Damping = OnePoleCoefficient(dampingHz);
}

// Passes every frequency at equal strength but smears it in time: an impulse of 1 comes out as
// -0.6 at once, then 0.64 and 0.384 at successive line lengths. The same g in both places is what
// keeps the response flat.
static double AllPass(float* line, int index, double input) {
    constexpr double g = 0.6;
    const double delayed = line[index];
    const double written = input + g * delayed;
    line[index] = float(written);
    return delayed - g * written;
}

void NextReverb(Reverb& reverb, double inLeft, double inRight, double& outLeft, double& outRight) {
    const int p = reverb.PreDelayIndex;
    double left = reverb.PreDelay[0][p], right = reverb.PreDelay[1][p];
    reverb.PreDelay[0][p] = float(inLeft);
    reverb.PreDelay[1][p] = float(inRight);
    reverb.PreDelayIndex = p + 1 == reverb.PreDelayLength ? 0 : p + 1;
    for (int d = 0; d < ReverbDiffusers; ++d) {
        const int i = reverb.DiffuserIndex[d];
        left = AllPass(reverb.Diffuser[0][d], i, left);
        right = AllPass(reverb.Diffuser[1][d], i, right);
        // Both channels share this index, so it advances only after both have used the slot.
        reverb.DiffuserIndex[d] = i + 1 == reverb.DiffuserLength[d] ? 0 : i + 1;
    }
    double v[ReverbLines];
    for (int l = 0; l < ReverbLines; ++l) {
        // All lines are read before any is written, because the matrix mixes the outputs of one
        // and the same frame.
        const double out = reverb.Lines[l][reverb.LineIndex[l]];
        reverb.LineLow[l] += reverb.Damping * (out - reverb.LineLow[l]);
        v[l] = reverb.LineLow[l] * reverb.LineGain[l];
    }
    // Tapped before the mix: even lines feed the left, odd lines the right, matching how the input
    // enters them. The first echoes therefore stay on their own side, and the matrix spreads later
    // ones across both.
    outLeft = v[0] - v[2] + v[4] - v[6];
    outRight = v[1] - v[3] + v[5] - v[7];
    // Fast Walsh-Hadamard transform, scaled by 1/sqrt(8): an orthogonal (lossless) mix.
    for (int h = 1; h < ReverbLines; h *= 2)
        for (int i = 0; i < ReverbLines; i += 2 * h)
            for (int j = i; j < i + h; ++j) {
                // Both values are copied first, since the pair is overwritten in place. The passes
                // with h = 1, 2 and 4 need ReverbLines to be a power of two.
                const double a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
    // Tied to ReverbLines = 8. Without it each trip through the matrix would raise the level by
    // sqrt(8), and the loop could grow without end.
    constexpr double scale = 0.35355339059327373; // 1 / sqrt(8)
    for (int l = 0; l < ReverbLines; ++l) {
        const double input = (l & 1) ? right : left;
        const int i = reverb.LineIndex[l];
        reverb.Lines[l][i] = float(v[l] * scale + input);
        reverb.LineIndex[l] = i + 1 == reverb.LineLength[l] ? 0 : i + 1;
    }
}

void SetUpLimiter(Limiter& limiter, double ceiling, double releaseSeconds) {
    for (int i = 0; i < 5; ++i)
        limiter.HistoryL[i] = limiter.HistoryR[i] = 0;
    for (int i = 0; i < LimiterLookAhead; ++i) {
        limiter.DelayL[i] = limiter.DelayR[i] = 0;
        // Gains start at 1, not 0: a zero would count as a demand for silence and mute the opening
        // frames.
        limiter.Released[i] = 1;
    }
    for (double& need : limiter.Need)
        need = 1;
    limiter.Count = 0;
    limiter.LastReleased = 1;
    limiter.Ceiling = ceiling;
    // A time constant, not a 60 dB time: after releaseSeconds about 37 % of the reduction remains,
    // so a gain of 0.5 has recovered to about 0.82.
    limiter.ReleaseFactor = std::exp(-1.0 / (releaseSeconds * MusicSampleRate));
    limiter.GainReduction = 1;
}

// The value halfway between b and c of a signal a, b, c, d (cubic Lagrange interpolation).
static double Halfway(const double* h, int first) {
    const double a = h[first % 5], b = h[(first + 1) % 5], c = h[(first + 2) % 5],
                 d = h[(first + 3) % 5];
    // The weights sum to 1, so a constant passes unchanged, while 0, 1, 1, 0 gives 18/16 = 1.125,
    // a peak above either sample.
    return (9 * (b + c) - a - d) * (1.0 / 16);
}

void NextLimiter(Limiter& limiter, double inLeft, double inRight, double& outLeft,
                 double& outRight) {
    // With p = n - 2 the frame whose need is known once frame n is in, L = LimiterLookAhead:
    // need[p] = min(1, ceiling / peak around p); held[p] = min(need[p - L .. p]);
    // released[p] = min(held[p], 1 - (1 - released[p - 1]) r);
    // out = in[p - L] mean(released[p - L + 1 .. p]). Every released value in that mean is
    // at most need[p - L], so the gain is too.
    const long long n = limiter.Count;
    const int h = int(n % 5);
    limiter.HistoryL[h] = inLeft;
    limiter.HistoryR[h] = inRight;
    // Frame p = n - 2 sits at history slot (n + 3) % 5; the halfway points before and after
    // it are interpolated from frames p - 2 .. p + 1 and p - 1 .. p + 2.
    const int p = int((n + 3) % 5);
    // The larger of both channels sets one common gain, so limiting does not shift the stereo
    // image.
    const double peak =
        std::fmax(std::fmax(std::fabs(limiter.HistoryL[p]), std::fabs(limiter.HistoryR[p])),
                  std::fmax(std::fmax(std::fabs(Halfway(limiter.HistoryL, int(n + 1))),
                                      std::fabs(Halfway(limiter.HistoryR, int(n + 1)))),
                            std::fmax(std::fabs(Halfway(limiter.HistoryL, int(n + 2))),
                                      std::fabs(Halfway(limiter.HistoryR, int(n + 2))))));
    // Need has one slot more than Released, so that even the newest released value in the average
    // still covers the frame now leaving.
    const int needSlot = int(n % (LimiterLookAhead + 1)), slot = int(n % LimiterLookAhead);
    // With ceiling 0.71, a peak of 1.42 needs a gain of 0.5.
    limiter.Need[needSlot] = peak > limiter.Ceiling ? limiter.Ceiling / peak : 1.0;
    double held = 1;
    for (double need : limiter.Need)
        held = std::fmin(held, need);
    const double recovered = 1.0 - (1.0 - limiter.LastReleased) * limiter.ReleaseFactor;
    // Drops at once when a lower gain is needed, but rises only at the release rate.
    limiter.LastReleased = std::fmin(held, recovered);
    limiter.Released[slot] = limiter.LastReleased;
    double sum = 0;
    for (double released : limiter.Released)
        sum += released;
    // Averaging turns a sudden drop from 1 to 0.5 into 66 equal steps, completed before the frame
    // that needs it comes out. Summing afresh each time keeps rounding errors from piling up.
    const double gain = sum * (1.0 / LimiterLookAhead);
    limiter.GainReduction = std::fmin(limiter.GainReduction, gain);
    const double c = limiter.Ceiling;
    // The delayed frame; the clamp only absorbs the rounding of the average.
    outLeft = std::fmax(-c, std::fmin(c, limiter.DelayL[slot] * gain));
    outRight = std::fmax(-c, std::fmin(c, limiter.DelayR[slot] * gain));
    // Stored only after the old frame in this slot was read. The slot holds a frame for
    // LimiterLookAhead calls, and p is already 2 behind the input, which makes LimiterDelay.
    limiter.DelayL[slot] = float(limiter.HistoryL[p]);
    limiter.DelayR[slot] = float(limiter.HistoryR[p]);
    limiter.Count = n + 1;
}

KWeighting MakeKWeighting() {
    // The meters' analogue prototypes, bilinear-transformed at this sample rate.
    KWeighting f{};
    double k = std::tan(Pi * 1681.974450955533 / MusicSampleRate), q = 0.7071752369554196;
    // vh is the shelf's gain at the top of the spectrum, about 1.585 (+4 dB); vb shapes the
    // transition. At 0 Hz the gain is 1.
    const double vh = std::pow(10.0, 3.999843853973347 / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    f.B[0][0] = (vh + vb * k / q + k * k) / a0;
    f.B[0][1] = 2 * (k * k - vh) / a0;
    f.B[0][2] = (vh - vb * k / q + k * k) / a0;
    f.A[0][0] = 2 * (k * k - 1) / a0;
    f.A[0][1] = (1 - k / q + k * k) / a0;
    k = std::tan(Pi * 38.13547087602444 / MusicSampleRate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    // This numerator cancels a constant input completely. It is not divided by a0, which leaves
    // the pass band about 0.05 dB above unity.
    f.B[1][0] = 1;
    f.B[1][1] = -2;
    f.B[1][2] = 1;
    f.A[1][0] = 2 * (k * k - 1) / a0;
    f.A[1][1] = (1 - k / q + k * k) / a0;
    return f;
}

// The filter states live in f, so each channel needs its own KWeighting. S1 must be updated before
// S2, because it takes S2's value from the previous sample.
double NextKWeighted(KWeighting& f, double x) {
    for (int stage = 0; stage < 2; ++stage) {
        const double y = f.B[stage][0] * x + f.S1[stage];
        f.S1[stage] = f.B[stage][1] * x - f.A[stage][0] * y + f.S2[stage];
        f.S2[stage] = f.B[stage][2] * x - f.A[stage][1] * y;
        x = y;
    }
    return x;
}

double SoftClip(double x, double ceiling, double knee) {
    const double magnitude = std::fabs(x), start = knee * ceiling;
    if (magnitude <= start) return x;
    const double room = ceiling - start;
    // tanh has slope 1 at zero, so the curve leaves the straight part without a corner. With
    // ceiling 1 and knee 0.5, an input of 1 gives 0.5 + 0.5 tanh(1), about 0.88.
    const double shaped = start + room * std::tanh((magnitude - start) / room);
    return x < 0 ? -shaped : shaped;
}

std::uint32_t BeginDenormalFlush() {
#ifdef MUSIC_HAVE_MXCSR
    const std::uint32_t saved = _mm_getcsr();
    // Or-ing the bits in keeps the thread's rounding mode and exception masks.
    _mm_setcsr(saved | 0x8040u); // FTZ (bit 15) and DAZ (bit 6)
    return saved;
#else
    // A placeholder that EndDenormalFlush ignores on such platforms.
    return 0;
#endif
}

// Call it on the thread that made the matching Begin call, as the control word belongs to one
// thread. The whole word is restored, so other changes made to it in between are undone too.
void EndDenormalFlush(std::uint32_t saved) {
#ifdef MUSIC_HAVE_MXCSR
    _mm_setcsr(saved);
#else
    (void)saved;
#endif
}
