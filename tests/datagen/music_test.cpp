// The music of the data generator: the synthesizer's parts on small inputs (alias-free
// oscillators, envelopes reaching their levels, filters, delay, reverb, clipper), the
// arrangement's sections on the scene changes, reproducible renders, and the generated MP3
// decoded gaplessly as the demo decodes it.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "musicscore.h"
#include "musicsynth.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// In-place radix-2 FFT; size a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * Pi / double(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

// Magnitude spectrum (bins 0..n/2) of samples under a 4-term Blackman-Harris window, whose
// side lobes lie below -92 dB outside +-4 bins of a component.
std::vector<double> Spectrum(const std::vector<double>& samples) {
    const std::size_t n = samples.size();
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2 * Pi * double(i) / double(n);
        const double w =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        a[i] = samples[i] * w;
    }
    Fft(a);
    std::vector<double> magnitude(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        magnitude[k] = std::abs(a[k]);
    return magnitude;
}

// Level in dB, relative to the fundamental, of the strongest component below 10 kHz that is
// not a harmonic of hz: the aliases folded back into the band where they are heard (above
// it the instruments' low-pass filters and the encoder's own cut take them away).
double WorstAliasDecibels(const std::vector<double>& samples, double hz) {
    const std::vector<double> magnitude = Spectrum(samples);
    const double binHz = double(MusicSampleRate) / double(samples.size());
    std::vector<bool> harmonic(magnitude.size(), false);
    for (double f = hz; f < MusicSampleRate / 2.0; f += hz) {
        const long centre = std::lround(f / binHz);
        for (long k = centre - 6; k <= centre + 6; ++k)
            if (k >= 0 && k < long(magnitude.size())) harmonic[std::size_t(k)] = true;
    }
    const double fundamental = magnitude[std::size_t(std::lround(hz / binHz))];
    double worst = 0;
    const std::size_t band = std::size_t(10000 / binHz);
    for (std::size_t k = 8; k < band; ++k) // above the window's reach of DC
        if (!harmonic[k]) worst = std::max(worst, magnitude[k]);
    return 20 * std::log10(worst / fundamental);
}

enum class Wave { Saw, Pulse, NaiveSaw };

std::vector<double> RenderWave(Wave wave, double hz, std::size_t count) {
    Oscillator oscillator{0.0, 0.0};
    SetOscillatorHz(oscillator, hz);
    std::vector<double> samples(count);
    for (double& s : samples) {
        if (wave == Wave::Saw)
            s = NextSaw(oscillator);
        else if (wave == Wave::Pulse)
            s = NextPulse(oscillator, 0.3);
        else {
            s = 2 * oscillator.Phase - 1; // the same ramp without the correction
            NextSaw(oscillator);
        }
    }
    return samples;
}

TEST(MusicOscillators, BandLimitedWavesKeepAliasesFarBelowTheFundamental) {
    // Pitches up to the lead's highest octave; the folded harmonics of a naive saw at 1568 Hz
    // reach about -26 dB, audible as a second, unrelated tone.
    struct Case {
        Wave Shape;
        double Hz;
        double MaximumDecibels;
    };
    const Case cases[] = {
        {Wave::Saw, 110.3, -65},    {Wave::Saw, 440.3, -55},  {Wave::Saw, 880.7, -50},
        {Wave::Saw, 1567.9, -45},   {Wave::Saw, 2349.1, -44}, {Wave::Pulse, 440.3, -55},
        {Wave::Pulse, 1567.9, -44},
    };
    for (const Case& c : cases)
        EXPECT_LT(WorstAliasDecibels(RenderWave(c.Shape, c.Hz, 16384), c.Hz), c.MaximumDecibels)
            << "wave " << int(c.Shape) << " at " << c.Hz << " Hz";
    // The measurement itself sees aliasing where there is some.
    EXPECT_GT(WorstAliasDecibels(RenderWave(Wave::NaiveSaw, 1567.9, 16384), 1567.9), -30);
}

TEST(MusicOscillators, SawSpansItsRangeAndSineMatchesTheLibrary) {
    const std::vector<double> saw = RenderWave(Wave::Saw, 441, 4410);
    const auto [lo, hi] = std::minmax_element(saw.begin(), saw.end());
    EXPECT_LT(*lo, -0.95);
    EXPECT_GT(*hi, 0.95);
    EXPECT_LE(*hi, 1.0 + 1e-12);
    double worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const double cycles = i * 0.000731;
        worst = std::max(worst, std::fabs(SineOfCycles(cycles) - std::sin(2 * Pi * cycles)));
    }
    EXPECT_LT(worst, 2e-7);
}

TEST(MusicEnvelope, ReachesPeakSustainAndSilence) {
    struct Case {
        double Attack, Decay, Sustain, Release;
    };
    const Case cases[] = {{0.01, 0.1, 0.5, 0.2}, {0.0, 0.05, 0.0, 0.05}, {0.3, 1.0, 0.8, 1.5}};
    for (const Case& c : cases) {
        Envelope e{};
        SetEnvelope(e, c.Attack, c.Decay, c.Sustain, c.Release);
        TriggerEnvelope(e);
        const int attack = std::max(1, int(std::lround(c.Attack * MusicSampleRate)));
        double peak = 0;
        for (int i = 0; i < attack; ++i)
            peak = std::max(peak, NextEnvelope(e));
        EXPECT_DOUBLE_EQ(peak, 1.0) << "attack " << c.Attack;
        // After the decay time the level is within 60 dB of the way down to the sustain.
        const int decay = int(c.Decay * MusicSampleRate);
        double level = 0;
        for (int i = 0; i < decay; ++i)
            level = NextEnvelope(e);
        EXPECT_NEAR(level, c.Sustain, 0.0011 * (1 - c.Sustain) + 1e-9) << "decay " << c.Decay;
        ReleaseEnvelope(e);
        const int release = int(c.Release * MusicSampleRate);
        for (int i = 0; i < release; ++i)
            level = NextEnvelope(e);
        EXPECT_LE(level, 0.0011 * c.Sustain + 1e-9) << "release " << c.Release;
        for (int i = 0; i < release && e.Stage != EnvelopeStage::Idle; ++i)
            NextEnvelope(e);
        EXPECT_EQ(e.Stage, EnvelopeStage::Idle);
        EXPECT_EQ(NextEnvelope(e), 0.0);
    }
}

// Steady-state gain in dB of a filter output for a sine of hz.
double SvfGainDecibels(double cutoff, double resonance, double hz, int output) {
    const SvfCoefficients c = MakeSvf(cutoff, resonance);
    SvfState state{0, 0};
    Oscillator sine{0, 0};
    SetOscillatorHz(sine, hz);
    double peak = 0;
    for (int i = 0; i < MusicSampleRate; ++i) {
        const SvfOutput out = NextSvf(state, c, NextSine(sine));
        const double y = output == 0 ? out.Low : output == 1 ? out.Band : out.High;
        if (i > MusicSampleRate / 2) peak = std::max(peak, std::fabs(y));
    }
    return 20 * std::log10(peak);
}

TEST(MusicFilter, StateVariableResponses) {
    struct Case {
        double Cutoff, Resonance, Hz;
        int Output;    // 0 low, 1 band, 2 high
        double Lo, Hi; // expected gain range, dB
    };
    const Case cases[] = {
        {1000, 0.0, 100, 0, -0.3, 0.1},   {1000, 0.0, 10000, 0, -200, -38},
        {1000, 0.0, 1000, 0, -6.3, -5.7}, {1000, 0.9, 1000, 0, 13, 15},
        {1000, 0.0, 10000, 2, -0.3, 0.1}, {1000, 0.0, 100, 2, -200, -38},
        {2000, 0.5, 2000, 1, -0.1, 0.1},
    };
    for (const Case& c : cases) {
        const double gain = SvfGainDecibels(c.Cutoff, c.Resonance, c.Hz, c.Output);
        EXPECT_GE(gain, c.Lo) << c.Cutoff << " Hz, output " << c.Output << ", sine " << c.Hz;
        EXPECT_LE(gain, c.Hi) << c.Cutoff << " Hz, output " << c.Output << ", sine " << c.Hz;
    }
}

TEST(MusicNoise, UniformInItsRangeAndRepeatable) {
    NoiseSource a = MakeNoise(7), b = MakeNoise(7), other = MakeNoise(8);
    double sum = 0, lo = 1, hi = -1;
    int differences = 0;
    for (int i = 0; i < 100000; ++i) {
        const double x = NextNoise(a);
        ASSERT_EQ(x, NextNoise(b));
        differences += x != NextNoise(other);
        sum += x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_NEAR(sum / 100000, 0.0, 0.01);
    EXPECT_GE(lo, -1.0);
    EXPECT_LT(hi, 1.0);
    EXPECT_LT(lo, -0.999);
    EXPECT_GT(hi, 0.999);
    EXPECT_GT(differences, 99990);
}

TEST(MusicEffects, PingPongDelayAlternatesSides) {
    std::unique_ptr<StereoDelay> delay = std::make_unique<StereoDelay>();
    SetUpDelay(*delay, 100, 0.5, 20000);
    std::vector<double> left(400), right(400);
    for (int i = 0; i < 400; ++i)
        NextDelay(*delay, i == 0 ? 1.0 : 0.0, 0.0, left[i], right[i]);
    const auto loudest = [](const std::vector<double>& v, int from, int to) {
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::fabs(v[i]) > std::fabs(v[best])) best = i;
        return best;
    };
    EXPECT_EQ(loudest(left, 0, 400), 100); // the first echo, on the side it came from
    EXPECT_NEAR(left[100], 1.0, 1e-6);
    EXPECT_NEAR(loudest(right, 0, 400), 200, 3); // then the other side, softer
    EXPECT_LT(std::fabs(right[loudest(right, 0, 400)]), 0.5);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(left[i] + right[i], 0.0);
}

TEST(MusicEffects, ReverbTailDecaysAtItsRate) {
    std::unique_ptr<Reverb> reverb = std::make_unique<Reverb>();
    SetUpReverb(*reverb, 1.0, 20000, 0.01);
    const int n = MusicSampleRate * 2;
    std::vector<double> left(n), right(n);
    for (int i = 0; i < n; ++i)
        NextReverb(*reverb, i == 0 ? 1.0 : 0.0, i == 0 ? 1.0 : 0.0, left[i], right[i]);
    const auto energy = [&](double from, double to) {
        double e = 0;
        for (int i = int(from * MusicSampleRate); i < int(to * MusicSampleRate); ++i)
            e += left[i] * left[i] + right[i] * right[i];
        return e;
    };
    // 60 dB per second: the window one second later holds about a millionth of the energy.
    const double drop = 10 * std::log10(energy(0.2, 0.4) / energy(1.2, 1.4));
    EXPECT_GT(drop, 50);
    EXPECT_LT(drop, 70);
    double correlation = 0, l2 = 0, r2 = 0;
    for (int i = 0; i < n; ++i) {
        correlation += left[i] * right[i];
        l2 += left[i] * left[i];
        r2 += right[i] * right[i];
    }
    EXPECT_LT(std::fabs(correlation) / std::sqrt(l2 * r2), 0.5); // a wide, not a mono, tail
}

TEST(MusicEffects, LimiterHoldsItsCeilingAndPassesQuietSignalsUnchanged) {
    std::unique_ptr<Limiter> limiter = std::make_unique<Limiter>();
    constexpr double ceiling = 0.5;
    SetUpLimiter(*limiter, ceiling, 0.05);
    // 0.1 s quiet, 0.1 s four times over the ceiling, a lone spike, then quiet again.
    const int n = MusicSampleRate;
    std::vector<double> in(n), outL(n), outR(n);
    for (int i = 0; i < n; ++i) {
        const double sine = std::sin(2 * Pi * 997.0 * i / MusicSampleRate);
        in[i] = (i >= 4410 && i < 8820 ? 2.0 : 0.3) * sine + (i == 13000 ? 1.5 : 0.0);
        NextLimiter(*limiter, in[i], -in[i], outL[i], outR[i]);
    }
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(worst, std::max(std::fabs(outL[i]), std::fabs(outR[i])));
        if (i >= 3 && i + 1 < n) { // the cubic halfway points stay within the ceiling too
            const double half = (9 * (outL[i - 1] + outL[i]) - outL[i - 2] - outL[i + 1]) / 16;
            EXPECT_LE(std::fabs(half), ceiling * 1.0001) << "between " << i - 1 << " and " << i;
        }
    }
    EXPECT_LE(worst, ceiling);
    EXPECT_GT(worst, 0.95 * ceiling); // it limits, it does not duck the whole burst
    EXPECT_LT(limiter->GainReduction, 0.26);
    // Quiet input passes exactly (delayed) before the burst and once the gain has recovered.
    for (int i = LimiterDelay; i < 4000; ++i)
        ASSERT_NEAR(outL[i], in[i - LimiterDelay], 1e-7) << i;
    for (int i = 30000; i < n; ++i)
        ASSERT_NEAR(outL[i], in[i - LimiterDelay], 1e-3) << i;
    for (int i = 0; i < LimiterDelay; ++i)
        EXPECT_EQ(outL[i], 0.0);
}

TEST(MusicEffects, SoftClipStaysBelowItsCeiling) {
    for (double x : {0.0, 0.3, -0.59, 0.6}) // below the knee: untouched
        EXPECT_EQ(SoftClip(x, 0.8, 0.75), x);
    double previous = 0;
    for (double x = 0; x < 100; x += 0.01) {
        const double y = SoftClip(x, 0.8, 0.75);
        EXPECT_LE(y, 0.8);
        EXPECT_GE(y, previous); // monotonic
        EXPECT_EQ(SoftClip(-x, 0.8, 0.75), -y);
        previous = y;
    }
}

TEST(MusicEffects, DenormalsFlushedOnlyWhileRendering) {
    volatile double tiny = 1e-310; // a denormal
    const std::uint32_t saved = BeginDenormalFlush();
    const double inside = tiny * 0.5;
    EndDenormalFlush(saved);
    const double after = tiny * 0.5;
#if defined(__SSE2__) || defined(__x86_64__)
    EXPECT_EQ(inside, 0.0);
#endif
    EXPECT_EQ(after, 0.5e-310); // the caller's mode is back
}

// The score is composed once for the tests that need it.
const MusicScore& Score() {
    static const std::unique_ptr<MusicScore> score = [] {
        std::unique_ptr<MusicScore> s = std::make_unique<MusicScore>();
        ComposeMusic(*s);
        return s;
    }();
    return *score;
}

TEST(MusicScore, NotesAreSortedAndInsideTheSong) {
    for (int t = 0; t < MusicTrackCount; ++t) {
        const std::vector<MusicNote>& notes = Score().Tracks[t].Notes;
        EXPECT_FALSE(notes.empty()) << "track " << t;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_GE(notes[i].Start, 0);
            EXPECT_LT(notes[i].Start, MusicFrames);
            EXPECT_GT(notes[i].Length, 0);
            EXPECT_GT(notes[i].Velocity, 0);
            EXPECT_LE(notes[i].Velocity, 1.0f);
            if (i > 0) {
                EXPECT_LE(notes[i - 1].Start, notes[i].Start);
            }
        }
    }
}

TEST(MusicScore, ComposedAlikeEveryTime) {
    std::unique_ptr<MusicScore> again = std::make_unique<MusicScore>();
    ComposeMusic(*again);
    ComposeMusic(*again); // composing into a used score starts afresh
    for (int t = 0; t < MusicTrackCount; ++t) {
        const std::vector<MusicNote>& a = Score().Tracks[t].Notes;
        const std::vector<MusicNote>& b = again->Tracks[t].Notes;
        ASSERT_EQ(a.size(), b.size()) << "track " << t;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].Start, b[i].Start);
            EXPECT_EQ(a[i].Length, b[i].Length);
            EXPECT_EQ(a[i].Pitch, b[i].Pitch);
            EXPECT_EQ(a[i].Velocity, b[i].Velocity);
            EXPECT_EQ(a[i].Kind, b[i].Kind);
        }
    }
}

TEST(MusicScore, SectionsChangeWithTheScenes) {
    // Scene changes in DemoTime (hundredths of a second): a crash or an impact marks each
    // within one beat (50 units).
    const int changes[] = {2810, 4500, 6000, 7310, 8340, 9300, 11400, 14500, 19100, 23100, 25500};
    for (int change : changes) {
        const double seconds = change / 100.0;
        bool marked = false;
        for (const MusicNote& n : Score().Tracks[TrackCymbal].Notes)
            marked = marked ||
                     (n.Kind == 0 && std::fabs(double(n.Start) / MusicSampleRate - seconds) <= 0.5);
        EXPECT_TRUE(marked) << "no crash at DemoTime " << change;
    }
    // The calm middle under the stone circle's subtitles: no club kick from 15500 to 19000.
    for (const MusicNote& n : Score().Tracks[TrackKick].Notes) {
        const double seconds = double(n.Start) / MusicSampleRate;
        if (seconds >= 155.0 && seconds < 190.0) {
            EXPECT_EQ(n.Kind, 1) << "club kick at " << seconds << " s";
        }
    }
    // The end fades to silence after the logo starts fading (26310).
    EXPECT_EQ(AutomationAt(Score().MasterVolume, std::int64_t(262.5 * MusicSampleRate), 1.0), 1.0);
    EXPECT_EQ(AutomationAt(Score().MasterVolume, MusicFrames - 1, 1.0), 0.0);
}

// The cuts that the music marks with a hit, in seconds (the first frame of the new picture):
// the star sphere, the title, the star streaks, the logo's three lines, the logo's fade.
constexpr double HitCuts[] = {28.11, 73.11, 83.41, 259.58, 259.84, 260.10, 263.10};

std::int64_t FrameOfSeconds(double seconds) {
    return std::int64_t(std::llround(seconds * MusicSampleRate));
}

TEST(MusicScore, TempoMapPinsTheCutsAndStaysNearTheTempo) {
    EXPECT_EQ(MusicFrameOfBeat(0), 0);
    EXPECT_EQ(MusicFrameOfBeat(MusicBeats), MusicFrames);
    struct Pin {
        double Beat, Seconds;
    };
    const Pin pins[] = {{56, 28.11},   {90, 45.0},      {146, 73.11},  {166.75, 83.41},
                        {186, 93.0},   {310, 155.0},    {382, 191.0},  {462, 231.0},
                        {519, 259.58}, {519.5, 259.84}, {520, 260.10}, {526, 263.10}};
    for (const Pin& pin : pins)
        EXPECT_EQ(MusicFrameOfBeat(pin.Beat), FrameOfSeconds(pin.Seconds)) << "beat " << pin.Beat;
    // Every beat lasts 0.5 s within 4 %: the tempo never strays audibly from 120.
    for (double beat = 0; beat < MusicBeats; beat += 0.25) {
        const double seconds =
            double(MusicFrameOfBeat(beat + 0.25) - MusicFrameOfBeat(beat)) * 4 / MusicSampleRate;
        EXPECT_LE(std::fabs(seconds - 0.5), 0.5 * 0.04 + 1e-9) << "beat " << beat;
    }
}

TEST(MusicScore, HitsLandOnTheCutsTheyMark) {
    // On each cut a crash or an impact and a kick start within 20 ms, and no crash or impact
    // comes in the 450 ms before (the hit is not early, as it was by 80 to 410 ms).
    const std::int64_t near = MusicSampleRate / 50, before = MusicSampleRate * 45 / 100;
    const auto isEarly = [&](const MusicNote& n, std::int64_t at) {
        return n.Start < at - near && n.Start > at - before;
    };
    for (double cut : HitCuts) {
        const std::int64_t at = FrameOfSeconds(cut);
        bool accent = false, kick = false, early = false;
        for (const MusicNote& n : Score().Tracks[TrackCymbal].Notes) {
            accent = accent || (n.Kind == 0 && std::llabs(n.Start - at) <= near);
            early = early || (n.Kind == 0 && isEarly(n, at));
        }
        for (const MusicNote& n : Score().Tracks[TrackEffects].Notes) {
            accent = accent || ((n.Kind == 1 || n.Kind == 4) && std::llabs(n.Start - at) <= near);
            early = early || (n.Kind == 1 && isEarly(n, at));
        }
        for (const MusicNote& n : Score().Tracks[TrackKick].Notes)
            kick = kick || std::llabs(n.Start - at) <= near;
        EXPECT_TRUE(accent) << "no hit on the cut at " << cut << " s";
        EXPECT_TRUE(kick) << "no kick on the cut at " << cut << " s";
        EXPECT_FALSE(early) << "a crash or impact before the cut at " << cut << " s";
    }
}

TEST(MusicRender, SameSamplesOnEveryRender) {
    // Half a second from the first drop (beat 146), with every instrument playing.
    const std::int64_t first = 146LL * MusicBeatFrames, count = MusicSampleRate / 2;
    std::vector<float> a(std::size_t(count) * 2), b(std::size_t(count) * 2, 1.0f);
    RenderMusic(Score(), first, count, a.data());
    std::atomic<std::int64_t> progress{-1}; // reporting progress changes nothing else
    RenderMusic(Score(), first, count, b.data(), &progress);
    EXPECT_EQ(progress.load(), count);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    double energy = 0;
    for (float x : a) {
        EXPECT_LT(std::fabs(x), MusicCeiling);
        energy += double(x) * x;
    }
    EXPECT_GT(10 * std::log10(energy / double(a.size())), -30); // loud, not silent
}

// --- Stems and sections, rendered ------------------------------------------------------

// The score with only the notes of the given tracks (the others silent).
std::unique_ptr<MusicScore> OnlyTracks(std::initializer_list<int> tracks) {
    std::unique_ptr<MusicScore> s = std::make_unique<MusicScore>(Score());
    for (int t = 0; t < MusicTrackCount; ++t)
        if (std::find(tracks.begin(), tracks.end(), t) == tracks.end()) s->Tracks[t].Notes.clear();
    return s;
}

// The mid signal (L + R) / 2 of seconds of score rendered from startSeconds.
std::vector<double> RenderMid(const MusicScore& score, double startSeconds, double seconds) {
    const std::int64_t count = FrameOfSeconds(seconds);
    std::vector<float> stereo(std::size_t(count) * 2);
    RenderMusic(score, FrameOfSeconds(startSeconds), count, stereo.data());
    std::vector<double> mid(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < mid.size(); ++i)
        mid[i] = 0.5 * (double(stereo[2 * i]) + stereo[2 * i + 1]);
    return mid;
}

// Mean square of samples [from, to) (seconds into x) after the loudness meters' K-weighting,
// in dB: differences are LU.
double KWeightedDecibels(const std::vector<double>& x, double from, double to) {
    KWeighting k = MakeKWeighting();
    double energy = 0;
    const std::size_t first = std::size_t(from * MusicSampleRate);
    const std::size_t last = std::min(x.size(), std::size_t(to * MusicSampleRate));
    for (std::size_t i = 0; i < last; ++i) {
        const double y = NextKWeighted(k, x[i]);
        if (i >= first) energy += y * y;
    }
    return 10 * std::log10(energy / double(last - first) + 1e-30);
}

TEST(MusicMeter, KWeightingMatchesTheMetersResponse) {
    // The response of the meters' weighting: its second-order high-pass (38 Hz, Q 0.5) takes
    // 8.3 dB at 30 Hz, 2.9 at 60 and 1.2 at 100; flat near 500 Hz; the shelf adds 4 dB high up.
    struct Case {
        double Hz, Decibels;
    };
    const Case cases[] = {{30, -8.3}, {60, -2.9},  {100, -1.2},
                          {500, 0.0}, {5000, 3.9}, {10000, 4.0}};
    for (const Case& c : cases) {
        std::vector<double> sine(MusicSampleRate);
        for (std::size_t i = 0; i < sine.size(); ++i)
            sine[i] = std::sin(2 * Pi * c.Hz * double(i) / MusicSampleRate);
        // A unit sine's mean square is -3.01 dB.
        EXPECT_NEAR(KWeightedDecibels(sine, 0.5, 1.0) + 3.0103, c.Decibels, 0.3) << c.Hz << " Hz";
    }
}

TEST(MusicStems, KickIsTunedToTheKey) {
    // A lone kick on A1, then on B1 (the finale's key): the strongest partial of its first
    // 0.3 s is the note, within a quarter tone.
    for (const double pitch : {33.0, 35.0}) {
        std::unique_ptr<MusicScore> kick = OnlyTracks({});
        kick->Tracks[TrackKick].Notes = {MusicNote{0, MusicBeatFrames / 2, float(pitch), 1.0f, 0}};
        const std::vector<double> x = RenderMid(*kick, 0, 0.3);
        double best = 0, bestHz = 0;
        for (double hz = 30; hz < 120; hz += 0.1) {
            std::complex<double> sum = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                sum += x[i] * std::polar(1.0, -2 * Pi * hz * double(i) / MusicSampleRate);
            if (std::abs(sum) > best) best = std::abs(sum), bestHz = hz;
        }
        EXPECT_NEAR(12 * std::log2(bestHz / PitchToHz(pitch)), 0.0, 0.5)
            << "pitch " << pitch << ": peak at " << bestHz << " Hz";
    }
}

TEST(MusicStems, BackbeatStandsUpToTheKickAndTheBassHasNoSubOctave) {
    // Four seconds of the first drop's second bar on.
    const double from = double(MusicFrameOfBeat(150)) / MusicSampleRate;
    const double kick = KWeightedDecibels(RenderMid(*OnlyTracks({TrackKick}), from, 4), 0, 4);
    const double backbeat = KWeightedDecibels(RenderMid(*OnlyTracks({TrackSnare}), from, 4), 0, 4);
    EXPECT_GE(backbeat - kick, -6.0)
        << "snare and clap " << backbeat - kick << " LU under the kick";
    EXPECT_LE(backbeat - kick, 3.0);
    // The bass keeps below 10 % of its power under 40 Hz (its lowest root is F1, 43.7 Hz, and
    // its sixteenths spread a little below it; a sub-octave under the roots put a third there).
    std::vector<double> bass = RenderMid(*OnlyTracks({TrackBass}), from, 3);
    bass.resize(1 << 17);
    const std::vector<double> magnitude = Spectrum(bass);
    const double binHz = double(MusicSampleRate) / double(bass.size());
    double sub = 0, all = 0;
    for (std::size_t k = 1; k < magnitude.size(); ++k) {
        const double power = magnitude[k] * magnitude[k];
        all += power;
        if (double(k) * binHz < 40) sub += power;
    }
    EXPECT_LT(sub / all, 0.10);
}

TEST(MusicSections, DropsLiftAndHitsRiseOnTheCuts) {
    // Each drop lifts the short-term loudness (K-weighted, 3 s windows) 2 s after the cut at
    // least 4 LU above its level 2 s before.
    for (const double drop : {73.11, 191.0, 231.0}) {
        const std::vector<double> x = RenderMid(Score(), drop - 7, 9.0);
        const double lift = KWeightedDecibels(x, 6.0, 9.0) - KWeightedDecibels(x, 2.0, 5.0);
        EXPECT_GE(lift, 4.0) << "drop at " << drop << " s lifts " << lift << " LU";
    }
    // The attack of each hit: the 10 ms after the cut at least 6 dB above the 50 ms before.
    for (const double cut : HitCuts) {
        const std::vector<double> x = RenderMid(Score(), cut - 2, 2.02);
        const double rise = KWeightedDecibels(x, 2.0, 2.01) - KWeightedDecibels(x, 1.95, 2.0);
        EXPECT_GE(rise, 6.0) << "hit at " << cut << " s rises " << rise << " dB";
    }
}

// --- The generated file ---------------------------------------------------------------

struct DecodedMusic {
    bool Opened = false;
    long Rate = 0;
    int Channels = 0;
    std::vector<std::int16_t> Samples; // interleaved
    std::vector<std::uint8_t> Bytes;   // the file
};

const DecodedMusic& Decoded() {
    static const std::unique_ptr<DecodedMusic> decoded = [] {
        std::unique_ptr<DecodedMusic> d = std::make_unique<DecodedMusic>();
        const std::string path = std::string(VANTOREL_BUILD_DIR) + "/data/Sound/QZX2-1.mp3";
        std::ifstream in(path, std::ios::binary);
        d->Bytes.assign(std::istreambuf_iterator<char>(in), {});
        mpg123_init();
        int error = 0;
        mpg123_handle* h = mpg123_new(nullptr, &error);
        if (!h) return d;
        mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
        mpg123_format_none(h);
        mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open(h, path.c_str()) == MPG123_OK) {
            d->Opened = true;
            std::vector<unsigned char> buffer(1 << 16);
            for (;;) {
                std::size_t done = 0;
                const int result = mpg123_read(h, buffer.data(), buffer.size(), &done);
                const std::int16_t* s = reinterpret_cast<const std::int16_t*>(buffer.data());
                d->Samples.insert(d->Samples.end(), s, s + done / 2);
                if (result == MPG123_NEW_FORMAT) continue;
                if (result != MPG123_OK) break;
            }
            int encoding = 0;
            mpg123_getformat(h, &d->Rate, &d->Channels, &encoding);
            mpg123_close(h);
        }
        mpg123_delete(h);
        return d;
    }();
    return *decoded;
}

TEST(MusicFile, DecodesGaplessToTheWholeSong) {
    const DecodedMusic& d = Decoded();
    ASSERT_TRUE(d.Opened) << "the build writes data/Sound/QZX2-1.mp3";
    EXPECT_EQ(d.Rate, 44100);
    EXPECT_EQ(d.Channels, 2);
    const std::size_t frames = d.Samples.size() / 2;
    EXPECT_GE(frames, std::size_t(268 * 44100));
    // The Info tag lets the decoder drop the encoder's delay and padding: not a sample more.
    EXPECT_EQ(frames, std::size_t(MusicFrames));
    // The tag frame is the first thing in the file: a frame header, then "Info" after the
    // 32 bytes of side information of an MPEG-1 stereo frame.
    ASSERT_GT(d.Bytes.size(), 40u);
    EXPECT_EQ(d.Bytes[0], 0xFF);
    EXPECT_EQ(d.Bytes[1] & 0xE0, 0xE0);
    EXPECT_EQ(std::memcmp(d.Bytes.data() + 36, "Info", 4), 0);
    // 320 kbit/s: 40000 bytes a second, and never under 256 kbit/s.
    EXPECT_GT(double(d.Bytes.size()) / (double(frames) / 44100), 256000 / 8.0);
}

TEST(MusicFile, PeaksBelowMinusOneDecibelAndNoSilenceBeforeTheFade) {
    const DecodedMusic& d = Decoded();
    ASSERT_TRUE(d.Opened);
    int peak = 0;
    for (std::int16_t s : d.Samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(20 * std::log10(peak / 32768.0), -1.0);
    // Every second up to the fade (263 s), taken in quarter-second steps, holds sound
    // above -50 dBFS.
    const std::size_t window = 44100;
    for (std::size_t start = 0; start + window <= 263 * 44100; start += 44100 / 4) {
        double energy = 0;
        for (std::size_t i = 2 * start; i < 2 * (start + window); ++i)
            energy += double(d.Samples[i]) * d.Samples[i];
        const double rms =
            10 * std::log10(energy / double(2 * window) / (32768.0 * 32768.0) + 1e-30);
        ASSERT_GT(rms, -50) << "silence from " << double(start) / 44100 << " s";
    }
    double dcLeft = 0, dcRight = 0;
    for (std::size_t i = 0; i + 1 < d.Samples.size(); i += 2) {
        dcLeft += d.Samples[i];
        dcRight += d.Samples[i + 1];
    }
    EXPECT_LT(std::fabs(dcLeft / double(d.Samples.size() / 2)), 10.0); // under -70 dBFS
    EXPECT_LT(std::fabs(dcRight / double(d.Samples.size() / 2)), 10.0);
}

TEST(MusicFile, FirstSampleOfTheFileIsTheFirstSampleOfTheMusic) {
    const DecodedMusic& d = Decoded();
    ASSERT_TRUE(d.Opened);
    const std::int64_t count = 2 * MusicSampleRate;
    std::vector<float> rendered(std::size_t(count) * 2);
    RenderMusic(Score(), 0, count, rendered.data());
    ASSERT_GE(d.Samples.size(), rendered.size() + 8000);
    // Correlate the decoded left channel with the rendered one at offsets around 0: the
    // best match is at offset 0 and nearly exact there.
    const auto correlation = [&](int offset) {
        double sum = 0, a2 = 0, b2 = 0;
        for (std::int64_t i = 2000; i < count - 2000; ++i) {
            const double a = rendered[std::size_t(2 * i)];
            const double b = d.Samples[std::size_t(2 * (i + offset))] / 32768.0;
            sum += a * b;
            a2 += a * a;
            b2 += b * b;
        }
        return sum / std::sqrt(a2 * b2);
    };
    const double atZero = correlation(0);
    EXPECT_GT(atZero, 0.99);
    for (int offset = -1200; offset <= 1200; offset += (offset > -3 && offset < 3) ? 1 : 7)
        if (offset != 0) {
            EXPECT_LT(correlation(offset), atZero) << "offset " << offset;
        }
}

} // namespace
