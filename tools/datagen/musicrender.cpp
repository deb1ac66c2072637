// musicrender.cpp - the instruments' voices and the mixer that plays a MusicScore.
//
// Rendering goes in blocks of BlockFrames; inside a block each track is cut at its note starts,
// so every note begins on its exact frame. Filter coefficients and glides are updated every
// ControlFrames samples of a voice's life. Voice pools are fixed (MaxVoices per track); a note
// that finds no free voice takes the oldest one.
#include <cmath>
#include <memory>

#include "musicscore.h"

static constexpr double Pi = 3.14159265358979323846;
static constexpr int BlockFrames = 64;
static constexpr int ControlFrames = 16;
static constexpr int MaxVoices = 24;
static constexpr int VoiceOscillators = 12;
static constexpr double DelayReturn = 0.8;
static constexpr double ReverbReturn = 0.7;
static constexpr double MasterGain = 1.55;  // into the limiter: the drops sit about 6 dB above it
static constexpr double PresenceHz = 1400;  // the master's high shelf: presence for lead and snare
static constexpr double PresenceGain = 2.0; // +6 dB above PresenceHz
// A second shelf takes the top back down (-6 dB above AirHz): the saws' and hats' highest
// octave otherwise stands 3 to 4 dB above the spectrum's -4.5 dB per octave.
static constexpr double AirHz = 7000;
static constexpr double AirGain = 0.5;
static constexpr double MonoBelowHz = 150; // the side signal is high-passed here: mono bass
// The master's top is low-passed where the encoder cuts anyway: the limiter then sees the
// peaks the decoded file will have, not ones the encoder's cut reshapes above the ceiling.
static constexpr double TopHz = 18000;
static constexpr double LimiterRelease = 0.09; // seconds
// 3/4 beat (a dotted eighth): the echo falls between the sixteenths of the arpeggios.
static constexpr int DelayFrames = MusicBeatFrames * 3 / 4;
static constexpr int DuckFrames = MusicSampleRate * 3 / 4; // length of the side-chain dip

struct MusicVoice {
    bool Active;
    int Kind;
    std::int64_t Start;  // frame of the note start
    std::int64_t Length; // frames until the key is released
    std::int64_t Age;    // frames rendered since Start
    double Pitch;        // MIDI, glides towards TargetPitch (lead)
    double TargetPitch;
    double Velocity;
    Oscillator Osc[VoiceOscillators]; // phases start where the note's noise puts them
    double Level[VoiceOscillators];   // envelope values of the drums and effects
    double Decay[VoiceOscillators];   // their per-sample factors
    // Bell partials as decaying phasors: (Re, Im) turns by (StepRe, StepIm) each sample, whose
    // magnitude is the partial's decay factor; Im is the output.
    double Re[VoiceOscillators], Im[VoiceOscillators];
    double StepRe[VoiceOscillators], StepIm[VoiceOscillators];
    Envelope Amp, Mod;
    SvfState FilterL, FilterR, FilterM;
    SvfCoefficients CoefL, CoefR, CoefM;
    NoiseSource NoiseL, NoiseR;
};

struct TrackState {
    MusicVoice Voices[MaxVoices];
    std::size_t NextNote; // first note not yet started
    double Left[BlockFrames], Right[BlockFrames];
    // The metallic tone of the hats and cymbals: six square waves at inharmonic ratios,
    // one bank per track shared by its voices.
    Oscillator Metal[6];
    double MetalBlock[BlockFrames];
};

struct MusicMixer {
    TrackState Tracks[MusicTrackCount];
    StereoDelay Delay;
    Reverb Hall;
    std::size_t NextDuckNote;
    std::int64_t LastKick; // start frame of the last side-chaining kick
    double Duck[BlockFrames];
    double DcLeft, DcRight;       // DC-blocker states (one-pole low-pass followers)
    double OutDcLeft, OutDcRight; // the limited output's slow DC followers
    double DuckTable[DuckFrames];
    SvfState PresenceL, PresenceR, AirL, AirR, Side, TopL[2], TopR[2];
    Limiter Limit;
};

double AutomationAt(const std::vector<AutomationPoint>& lane, std::int64_t frame, double fallback) {
    if (lane.empty()) return fallback;
    if (frame <= lane.front().Frame) return lane.front().Value;
    if (frame >= lane.back().Frame) return lane.back().Value;
    std::size_t lo = 0, hi = lane.size() - 1; // lane[lo].Frame < frame < lane[hi].Frame
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (lane[mid].Frame <= frame)
            lo = mid;
        else
            hi = mid;
    }
    const AutomationPoint& a = lane[lo];
    const AutomationPoint& b = lane[hi];
    return a.Value + (b.Value - a.Value) * double(frame - a.Frame) / double(b.Frame - a.Frame);
}

// Per-sample factor of an exponential decay with time constant seconds.
static double DecayFactor(double seconds) {
    return std::exp(-1.0 / (seconds * MusicSampleRate));
}

static double Seconds(std::int64_t frames) {
    return double(frames) / MusicSampleRate;
}

// --- Voice starts ----------------------------------------------------------------------

static void StartVoice(int track, MusicVoice& v, const MusicNote& note, std::size_t index) {
    const bool legato = track == TrackLead && v.Active && v.Amp.Stage != EnvelopeStage::Release &&
                        v.Age <= v.Length + 16;
    v.Kind = note.Kind;
    v.Start = note.Start;
    v.Length = note.Length;
    v.Age = 0;
    v.TargetPitch = note.Pitch;
    v.Velocity = note.Velocity;
    if (track == TrackLead && legato) {
        // Tied notes glide; both envelopes attack again from where they are, which accents
        // each note without a click.
        TriggerEnvelope(v.Amp);
        TriggerEnvelope(v.Mod);
        return;
    }
    const bool wasActive = v.Active;
    v.Active = true;
    v.Pitch = note.Pitch;
    v.NoiseL = MakeNoise(std::uint32_t(index * 2 + 1) ^ std::uint32_t(track) << 24);
    v.NoiseR = MakeNoise(std::uint32_t(index * 2 + 2) ^ std::uint32_t(track) << 24);
    if (!wasActive || track != TrackLead) {
        v.FilterL = v.FilterR = v.FilterM = SvfState{0, 0};
        v.Amp.Level = 0;
        v.Mod.Level = 0;
        for (int i = 0; i < VoiceOscillators; ++i) {
            // Free-running phases from the note's own noise: no two notes start alike.
            v.Osc[i].Phase = 0.5 * (NextNoise(v.NoiseL) + 1.0);
            v.Level[i] = 0;
            v.Decay[i] = 1;
        }
    }
    switch (track) {
    case TrackKick:
        v.Osc[0].Phase = 0;
        v.Level[0] = 1; // pitch sweep
        v.Level[1] = 1; // amplitude
        v.Level[2] = 1; // click
        v.Decay[0] = DecayFactor(note.Kind == 1 ? 0.02 : 0.032);
        v.Decay[1] = DecayFactor(note.Kind == 2 ? 0.24 : note.Kind == 1 ? 0.09 : 0.12);
        v.Decay[2] = DecayFactor(0.0016);
        break;
    case TrackSnare:
        v.Osc[0].Phase = v.Osc[1].Phase = 0;
        v.Level[0] = v.Level[1] = 1;
        v.Decay[0] = DecayFactor(note.Pitch > 0   ? 0.09
                                 : note.Kind == 2 ? 0.03
                                 : note.Kind == 3 ? 0.015
                                                  : 0.055); // tone
        v.Decay[1] = DecayFactor(note.Kind == 2   ? 0.05
                                 : note.Kind == 3 ? 0.02
                                 : note.Kind == 1 ? 0.085
                                                  : 0.095); // noise
        v.CoefL = MakeSvf(note.Kind == 1 ? 1150 : note.Kind == 3 ? 2200 : 3800, 0.35);
        v.CoefR = MakeSvf(note.Kind == 1 ? 1250 : 1800, 0.1);
        break;
    case TrackHats:
        v.Level[0] = 1;
        v.Decay[0] = DecayFactor(note.Kind == 1   ? 0.16
                                 : note.Kind == 2 ? 0.045
                                 : note.Kind == 3 ? 0.45
                                                  : 0.028);
        v.CoefL = MakeSvf(note.Kind == 3 ? 5200 : 7600, 0.2);
        v.CoefR = MakeSvf(note.Kind == 2 ? 6500 : 10000, 0.3);
        break;
    case TrackCymbal:
        v.Level[0] = 1;
        v.Decay[0] = DecayFactor(0.55);
        v.CoefL = v.CoefR = MakeSvf(4800, 0.1);
        break;
    case TrackBass:
        SetEnvelope(v.Amp, 0.003, note.Kind == 2 ? 2.0 : 0.6, note.Kind == 1 ? 0.5 : 0.8,
                    note.Kind == 2 ? 0.4 : 0.05);
        SetEnvelope(v.Mod, 0.001, note.Kind == 1 ? 0.35 : 0.5, 0.15, 0.1);
        break;
    case TrackPad:
        SetEnvelope(v.Amp, note.Kind == 1 ? 1.4 : 0.45, 2.5, 0.8, note.Kind == 1 ? 2.6 : 1.3);
        SetEnvelope(v.Mod, 1.2, 3.0, 0.5, 1.5);
        break;
    case TrackArp:
        SetEnvelope(v.Amp, 0.002, 0.45, 0.0, 0.08);
        SetEnvelope(v.Mod, 0.001, 0.22, 0.0, 0.08);
        break;
    case TrackLead:
        SetEnvelope(v.Amp, note.Kind == 0 ? 0.002 : 0.008, note.Kind == 0 ? 1.2 : 3.0,
                    note.Kind == 0 ? 0.35 : 0.75, 0.22);
        SetEnvelope(v.Mod, 0.002, 0.5, 0.3, 0.2);
        break;
    case TrackBell: {
        static const double ratios[5] = {1.0, 2.0, 3.01, 4.2, 5.43};
        static const double levels[5] = {1.0, 0.42, 0.22, 0.16, 0.08};
        static const double decays[5] = {2.6, 1.5, 0.9, 0.6, 0.35}; // 60 dB, seconds
        const double hz = PitchToHz(note.Pitch);
        for (int k = 0; k < 10; ++k) {
            const int partial = k % 5;
            // The right channel's partials run 0.09 % sharp: a slow beating between the sides.
            const double f = hz * ratios[partial] * (k < 5 ? 1.0 : 1.0009);
            const double level = f < 16000 ? levels[partial] : 0.0;
            const double decay = std::pow(0.001, 1.0 / (decays[partial] * MusicSampleRate));
            const double phase = 2 * Pi * v.Osc[k].Phase, turn = 2 * Pi * f / MusicSampleRate;
            v.Re[k] = level * std::cos(phase);
            v.Im[k] = level * std::sin(phase);
            v.StepRe[k] = decay * std::cos(turn);
            v.StepIm[k] = decay * std::sin(turn);
        }
        break;
    }
    case TrackEffects:
        v.Level[0] = 1;
        v.Level[1] = 1;
        v.Decay[0] = DecayFactor(note.Kind == 1 ? 0.28 : 0.09);
        v.Decay[1] = DecayFactor(note.Kind == 1 ? 0.55 : 0.12);
        break;
    case TrackDrone:
        SetEnvelope(v.Amp, 2.5, 8.0, 0.85, 4.0);
        break;
    default:
        break;
    }
    TriggerEnvelope(v.Amp);
    TriggerEnvelope(v.Mod);
}

// --- Voice rendering -------------------------------------------------------------------
// Each adds samples [from, to) of the block to left and right and ends the voice when it is
// silent.

static bool KeyReleased(MusicVoice& v) {
    if (v.Age == v.Length) {
        ReleaseEnvelope(v.Amp);
        ReleaseEnvelope(v.Mod);
        return true;
    }
    return false;
}

// tanh by its [3/2] Pade approximant, exact at +-3 and clamped beyond: a soft saturation
// with no libm call (the kick runs it on every sample).
static double Saturate(double x) {
    if (x > 3) return 1;
    if (x < -3) return -1;
    const double x2 = x * x;
    return x * (27 + x2) / (27 + 9 * x2);
}

// The kick's body falls to its note's pitch (A1 when the note has none), minus the little the
// sweep still adds while it sounds, so that its spectral peak is the note.
static void RenderKick(MusicVoice& v, int from, int to, double* left, double* right) {
    const double base = PitchToHz(v.Pitch > 0 ? v.Pitch : 33) - (v.Kind == 1 ? 1.5 : 2);
    const double sweep = v.Kind == 1 ? 70 : 125;
    const double click = v.Kind == 1 ? 0.05 : 0.3;
    for (int i = from; i < to; ++i, ++v.Age) {
        SetOscillatorHz(v.Osc[0], base + sweep * v.Level[0]);
        const double body = NextSine(v.Osc[0]) * v.Level[1];
        const double transient = NextNoise(v.NoiseL) * v.Level[2] * click;
        const double s = Saturate(1.8 * (body + transient)) * (1.0 / 0.9468) * v.Velocity;
        left[i] += s;
        right[i] += s;
        v.Level[0] *= v.Decay[0];
        v.Level[1] *= v.Decay[1];
        v.Level[2] *= v.Decay[2];
        if (v.Level[1] < 1e-3) { // -60 dB
            v.Active = false;
            return;
        }
    }
}

static void RenderSnare(MusicVoice& v, int from, int to, double* left, double* right) {
    // A pitched note is a tom: its tone at the pitch, longer and with less rattle.
    const bool tom = v.Pitch > 0;
    const double toneHz = tom ? PitchToHz(v.Pitch) : v.Kind == 3 ? 820 : 185;
    for (int i = from; i < to; ++i, ++v.Age) {
        SetOscillatorHz(v.Osc[0], toneHz * (1.0 + 0.4 * v.Level[0]));
        SetOscillatorHz(v.Osc[1], toneHz * 1.78);
        const double tone = (NextSine(v.Osc[0]) + 0.5 * NextSine(v.Osc[1])) * v.Level[0];
        // A 1 ms onset: the noise does not start with a step (a click the encoder spreads).
        double envelope = v.Level[1] * (v.Age < 44 ? double(v.Age) / 44.0 : 1.0);
        if (v.Kind == 1) {
            // A clap: three quick bursts, then the tail.
            const double t = Seconds(v.Age);
            const double burst = t < 0.03 ? std::exp(-std::fmod(t, 0.01) / 0.0025) : 0.0;
            envelope = t < 0.02 ? burst : std::fmax(burst, v.Level[1] * 1.3);
        }
        const double nl = NextNoise(v.NoiseL), nr = NextNoise(v.NoiseR);
        const SvfOutput bl = NextSvf(v.FilterL, v.CoefL, nl);
        const SvfOutput br = NextSvf(v.FilterR, v.CoefL, nr);
        const SvfOutput hl = NextSvf(v.FilterM, v.CoefR, nl);
        // The clap is its band alone; the snare adds the tone and its rattle above 1.8 kHz.
        const double toneShare = tom ? 1.2 : v.Kind == 1 ? 0.0 : 0.55;
        const double highShare = tom ? 0.15 : v.Kind == 1 ? 0.35 : 0.7;
        const double band = tom ? 0.35 : 0.9;
        const double l = toneShare * tone + envelope * (band * bl.Band + highShare * hl.High);
        const double r = toneShare * tone + envelope * (band * br.Band + highShare * hl.High);
        left[i] += l * v.Velocity;
        right[i] += r * v.Velocity;
        v.Level[0] *= v.Decay[0];
        v.Level[1] *= v.Decay[1];
        if (v.Level[1] < 1e-3 && v.Age > 1323) { // -60 dB, after the clap's bursts
            v.Active = false;
            return;
        }
    }
}

static void RenderHat(MusicVoice& v, int from, int to, const double* metalBlock, double* left,
                      double* right) {
    const bool shaker = v.Kind == 2;
    for (int i = from; i < to; ++i, ++v.Age) {
        const double metal = metalBlock[i];
        const double noise = NextNoise(v.NoiseL);
        const double mixed = shaker ? noise : 0.55 * metal / 6.0 + 0.6 * noise;
        const SvfOutput high = NextSvf(v.FilterL, v.CoefL, mixed);
        const SvfOutput shine = NextSvf(v.FilterR, v.CoefR, high.High);
        double envelope = v.Level[0];
        if (shaker && v.Age < 400) envelope *= double(v.Age) / 400.0; // a soft 9 ms onset
        const double s = (shaker ? shine.Band * 1.4 : high.High * 0.6 + shine.Band * 0.5) *
                         envelope * v.Velocity;
        left[i] += s;
        right[i] += s;
        v.Level[0] *= v.Decay[0];
        if (v.Level[0] < 1e-3) {
            v.Active = false;
            return;
        }
    }
}

static void RenderCymbal(MusicVoice& v, int from, int to, const double* metalBlock, double* left,
                         double* right) {
    const bool swell = v.Kind == 1;
    for (int i = from; i < to; ++i, ++v.Age) {
        const double metal = metalBlock[i] * 0.08;
        double envelope;
        if (swell) {
            const double p = double(v.Age) / double(v.Length);
            envelope = p * p * p;
            if (v.Age >= v.Length) {
                const double fade = 1.0 - double(v.Age - v.Length) / 220.0; // 5 ms
                envelope = fade > 0 ? fade : 0;
            }
        } else {
            envelope = v.Level[0];
            v.Level[0] *= v.Decay[0];
        }
        const SvfOutput l = NextSvf(v.FilterL, v.CoefL, NextNoise(v.NoiseL) * 0.7 + metal);
        const SvfOutput r = NextSvf(v.FilterR, v.CoefR, NextNoise(v.NoiseR) * 0.7 + metal);
        left[i] += l.High * envelope * v.Velocity;
        right[i] += r.High * envelope * v.Velocity;
        if ((swell && v.Age >= v.Length + 220) || (!swell && v.Level[0] < 1e-3)) {
            v.Active = false;
            return;
        }
    }
}

static const SvfCoefficients BassCut = MakeSvf(35, 0.29);

static void RenderBass(MusicVoice& v, int from, int to, double brightness, double* left,
                       double* right) {
    const double hz = PitchToHz(v.Pitch);
    SetOscillatorHz(v.Osc[0], hz);
    SetOscillatorHz(v.Osc[1], hz * 1.003);
    SetOscillatorHz(v.Osc[2], hz);
    for (int i = from; i < to; ++i, ++v.Age) {
        KeyReleased(v);
        if (v.Age % ControlFrames == 0) {
            const double m = v.Mod.Level;
            double cutoff, resonance = 0.25;
            if (v.Kind == 1) {
                cutoff = 180 + (400 + 3200 * brightness) * m * m;
                resonance = 0.86;
            } else {
                cutoff = 90 + (180 + 2400 * brightness * brightness) * (0.35 + 0.65 * m);
            }
            v.CoefL = MakeSvf(cutoff, resonance);
        }
        const double amp = NextEnvelope(v.Amp);
        NextEnvelope(v.Mod);
        double s;
        if (v.Kind == 2) {
            const double sine = NextSine(v.Osc[2]);
            s = sine + 0.15 * sine * sine - 0.075; // a little second harmonic, no DC
        } else {
            // A saw and a slightly sharp square at the note (no sub-octave: the fundamental is
            // the lowest partial).
            const double raw = v.Kind == 1
                                   ? NextSaw(v.Osc[0])
                                   : NextSaw(v.Osc[0]) * 0.7 + NextPulse(v.Osc[1], 0.5) * 0.35;
            s = NextSvf(v.FilterL, v.CoefL, raw).Low;
            if (v.Kind == 1) s = std::tanh(1.5 * s);
            s += 0.35 * NextSine(v.Osc[2]); // the fundamental, solid under the filter
        }
        // High-passed at 35 Hz, 24 dB per octave: nothing below the lowest root (F1, 43.7 Hz)
        // eats headroom.
        s = NextSvf(v.FilterM, BassCut, NextSvf(v.FilterR, BassCut, s).High).High * amp *
            v.Velocity;
        left[i] += s;
        right[i] += s;
        if (v.Amp.Stage == EnvelopeStage::Idle) {
            v.Active = false;
            return;
        }
    }
}

static void RenderPad(MusicVoice& v, int from, int to, double brightness, double* left,
                      double* right) {
    static const double detune[6] = {-0.17, -0.09, -0.03, 0.04, 0.10, 0.18}; // semitones
    const int saws = v.Kind == 1 ? 4 : 6;
    for (int k = 0; k < saws; ++k)
        SetOscillatorHz(v.Osc[k], PitchToHz(v.Pitch + detune[k] * (v.Kind == 1 ? 0.6 : 1.0)));
    for (int i = from; i < to; ++i, ++v.Age) {
        KeyReleased(v);
        if (v.Age % ControlFrames == 0) {
            const double t = Seconds(v.Start + v.Age);
            const double lfo = SineOfCycles(t * 0.13);
            const double open = v.Kind == 1 ? 300 + 2200 * brightness * brightness
                                            : 250 + 6500 * brightness * brightness;
            const double cutoff = open * (1.0 + 0.18 * lfo) * (0.7 + 0.3 * v.Mod.Level);
            v.CoefL = MakeSvf(cutoff, 0.2);
            v.CoefR = MakeSvf(cutoff * 1.07, 0.2);
        }
        const double amp = NextEnvelope(v.Amp);
        NextEnvelope(v.Mod);
        double l = 0, r = 0;
        for (int k = 0; k < saws; k += 2) {
            const double a = NextSaw(v.Osc[k]), b = NextSaw(v.Osc[k + 1]);
            l += a + 0.1 * b; // each side its own detuned voices: a wide pad
            r += b + 0.1 * a;
        }
        const double scale = amp * v.Velocity * (v.Kind == 1 ? 0.3 : 0.22);
        left[i] += NextSvf(v.FilterL, v.CoefL, l).Low * scale;
        right[i] += NextSvf(v.FilterR, v.CoefR, r).Low * scale;
        if (v.Amp.Stage == EnvelopeStage::Idle) {
            v.Active = false;
            return;
        }
    }
}

static void RenderArp(MusicVoice& v, int from, int to, double brightness, double* left,
                      double* right) {
    const double hz = PitchToHz(v.Pitch);
    SetOscillatorHz(v.Osc[0], hz);
    SetOscillatorHz(v.Osc[1], hz * 1.004);
    const double pan = v.Kind == 0 ? -0.45 : 0.45;
    const double gl = std::cos((pan + 1) * Pi / 4) * 1.41421356,
                 gr = std::sin((pan + 1) * Pi / 4) * 1.41421356;
    for (int i = from; i < to; ++i, ++v.Age) {
        KeyReleased(v);
        if (v.Age % ControlFrames == 0)
            v.CoefL = MakeSvf(220 + (600 + 5200 * brightness) * v.Mod.Level, 0.35);
        const double amp = NextEnvelope(v.Amp);
        NextEnvelope(v.Mod);
        const double raw = 0.6 * NextSaw(v.Osc[0]) + 0.5 * NextPulse(v.Osc[1], 0.28);
        const double s = NextSvf(v.FilterL, v.CoefL, raw).Low * amp * v.Velocity;
        left[i] += s * gl;
        right[i] += s * gr;
        if (v.Amp.Stage == EnvelopeStage::Idle) {
            v.Active = false;
            return;
        }
    }
}

static void RenderLead(MusicVoice& v, int from, int to, double brightness, double* left,
                       double* right) {
    static const double detune[4] = {-0.11, 0.11, -0.04, 0.05};
    const double glide = 1.0 - DecayFactor(0.018 / ControlFrames);
    for (int i = from; i < to; ++i, ++v.Age) {
        KeyReleased(v);
        if (v.Age % ControlFrames == 0) {
            v.Pitch += (v.TargetPitch - v.Pitch) * glide;
            // Vibrato fades in after a quarter second of a held note.
            const double t = Seconds(v.Age);
            const double depth = t < 0.25 ? 0.0 : t < 0.6 ? (t - 0.25) / 0.35 * 0.16 : 0.16;
            const double p = v.Pitch + depth * SineOfCycles(Seconds(v.Start + v.Age) * 5.6);
            const int saws = v.Kind == 1 ? 4 : 2;
            for (int k = 0; k < saws; ++k)
                SetOscillatorHz(v.Osc[k], PitchToHz(p + detune[k]));
            SetOscillatorHz(v.Osc[4], PitchToHz(p + 12));
            SetOscillatorHz(v.Osc[5], PitchToHz(p));
            const double m = v.Mod.Level;
            const double cutoff = v.Kind == 2 ? 900 + 1800 * brightness * (0.6 + 0.4 * m)
                                              : (700 + 6500 * brightness) * (0.45 + 0.55 * m);
            v.CoefL = MakeSvf(cutoff, v.Kind == 0 ? 0.35 : 0.15);
            v.CoefR = MakeSvf(cutoff * 1.05, v.Kind == 0 ? 0.35 : 0.15);
        }
        const double amp = NextEnvelope(v.Amp);
        NextEnvelope(v.Mod);
        double l, r;
        if (v.Kind == 2) {
            const double body = NextPulse(v.Osc[0], 0.5) * 0.5 + NextSine(v.Osc[5]);
            l = r = body;
        } else {
            const double a = NextSaw(v.Osc[0]), b = NextSaw(v.Osc[1]);
            l = a + 0.4 * b;
            r = b + 0.4 * a;
            if (v.Kind == 1) {
                const double c = NextSaw(v.Osc[2]), d = NextSaw(v.Osc[3]);
                const double octave = 0.3 * NextSaw(v.Osc[4]);
                l = 0.7 * (l + c + 0.4 * d) + octave;
                r = 0.7 * (r + d + 0.4 * c) + octave;
            }
        }
        const double scale = amp * v.Velocity * 0.45;
        left[i] += NextSvf(v.FilterL, v.CoefL, l).Low * scale;
        right[i] += NextSvf(v.FilterR, v.CoefR, r).Low * scale;
        if (v.Amp.Stage == EnvelopeStage::Idle) {
            v.Active = false;
            return;
        }
    }
}

static void RenderBell(MusicVoice& v, int from, int to, double* left, double* right) {
    for (int i = from; i < to; ++i, ++v.Age) {
        double sides[2] = {0, 0};
        // Released keys are damped by a further 60 dB in 0.3 s.
        const double damping = v.Age > v.Length ? 0.99948 : 1.0;
        for (int k = 0; k < 10; ++k) {
            const double re = v.Re[k], im = v.Im[k];
            v.Re[k] = (re * v.StepRe[k] - im * v.StepIm[k]) * damping;
            v.Im[k] = (re * v.StepIm[k] + im * v.StepRe[k]) * damping;
            sides[k / 5] += im;
        }
        const double onset = v.Age < 88 ? double(v.Age) / 88.0 : 1.0; // 2 ms
        left[i] += sides[0] * onset * v.Velocity * 0.5;
        right[i] += sides[1] * onset * v.Velocity * 0.5;
        if (v.Re[0] * v.Re[0] + v.Im[0] * v.Im[0] < 1e-6) { // the fundamental at -60 dB
            v.Active = false;
            return;
        }
    }
}

static void RenderEffect(MusicVoice& v, int from, int to, double* left, double* right) {
    const double length = double(v.Length);
    for (int i = from; i < to; ++i, ++v.Age) {
        const double p = double(v.Age) / length; // progress through the note
        const double end = p < 1.0 ? 1.0 : 1.0 - (double(v.Age) - length) / 441.0; // 10 ms
        double l = 0, r = 0;
        if (v.Age % ControlFrames == 0) {
            double cutoff = 1000;
            switch (v.Kind) {
            case 0:
                cutoff = 350 * std::exp2(p * 4.4);
                break;
            case 2:
                cutoff = 350 + 2600 * std::sin(Pi * (p < 1 ? p : 1));
                break;
            case 5:
                cutoff = 6000 * std::exp2(-p * 4.5);
                break;
            default:
                cutoff = 900;
                break;
            }
            v.CoefL = MakeSvf(cutoff, v.Kind == 2 ? 0.75 : 0.6);
        }
        const double nl = NextNoise(v.NoiseL), nr = NextNoise(v.NoiseR);
        switch (v.Kind) {
        case 0: { // riser: noise through a rising band, a saw gliding up an octave
            SetOscillatorHz(v.Osc[0], PitchToHz(v.Pitch + 12 * p * p));
            const double a = p * p;
            const double saw = NextSaw(v.Osc[0]) * 0.12;
            l = (NextSvf(v.FilterL, v.CoefL, nl).Band + saw) * a;
            r = (NextSvf(v.FilterR, v.CoefL, nr).Band + saw) * a;
            break;
        }
        case 1: { // impact: a falling sine boom and a dark burst
            SetOscillatorHz(v.Osc[0], 41.2 + 40 * v.Level[0]); // falls to E1
            const double boom = NextSine(v.Osc[0]) * v.Level[1];
            const double burst = NextSvf(v.FilterL, v.CoefL, nl).Low * v.Level[0] * 0.8;
            l = r = std::tanh(1.5 * (boom + burst));
            v.Level[0] *= v.Decay[0];
            v.Level[1] *= v.Decay[1];
            break;
        }
        case 2: { // whoosh: a resonant band sweeping up and down, panned left to right
            const double q = p < 1 ? p : 1;
            const double a = std::sin(Pi * q);
            const double s = NextSvf(v.FilterL, v.CoefL, nl).Band * a * a;
            const double angle = q * Pi / 2;
            l = s * std::cos(angle) * 1.41421356;
            r = s * std::sin(angle) * 1.41421356;
            break;
        }
        case 3: { // beep: a soft square, 3 ms edges
            SetOscillatorHz(v.Osc[0], PitchToHz(v.Pitch));
            const double onset = v.Age < 132 ? double(v.Age) / 132.0 : 1.0;
            const double s = NextSvf(v.FilterL, v.CoefL, NextPulse(v.Osc[0], 0.5)).Low * onset;
            l = r = s;
            break;
        }
        case 4: { // zap: a sine falling three octaves
            SetOscillatorHz(v.Osc[0], PitchToHz(v.Pitch - 36 * (1.0 - v.Level[0])));
            const double s = NextSine(v.Osc[0]) * v.Level[1];
            l = r = s;
            v.Level[0] *= v.Decay[0];
            v.Level[1] *= v.Decay[1];
            break;
        }
        default: { // falling sweep
            const double a = (1 - p) * (1 - p);
            l = NextSvf(v.FilterL, v.CoefL, nl).Band * a;
            r = NextSvf(v.FilterR, v.CoefL, nr).Band * a;
            break;
        }
        }
        const double e = (end > 0 ? end : 0) * v.Velocity;
        left[i] += l * e;
        right[i] += r * e;
        const bool decayed = (v.Kind == 1 || v.Kind == 4) && v.Level[1] < 1e-3;
        if (end <= 0 || decayed) {
            v.Active = false;
            return;
        }
    }
}

static void RenderDrone(MusicVoice& v, int from, int to, double brightness, double* left,
                        double* right) {
    SetOscillatorHz(v.Osc[0], PitchToHz(v.Pitch - 0.06));
    SetOscillatorHz(v.Osc[1], PitchToHz(v.Pitch + 7.05));
    SetOscillatorHz(v.Osc[2], PitchToHz(v.Pitch + 12.08));
    for (int i = from; i < to; ++i, ++v.Age) {
        KeyReleased(v);
        if (v.Age % ControlFrames == 0) {
            const double t = Seconds(v.Start + v.Age);
            v.CoefL = MakeSvf(160 + 900 * brightness * (1 + 0.3 * SineOfCycles(t * 0.05)), 0.3);
            v.CoefM = MakeSvf(700 + 500 * SineOfCycles(t * 0.07), 0.82);
            v.CoefR = MakeSvf(1100 + 700 * SineOfCycles(t * 0.045 + 0.3), 0.82);
        }
        const double amp = NextEnvelope(v.Amp);
        const double a = NextSaw(v.Osc[0]), b = NextSaw(v.Osc[1]), c = NextSaw(v.Osc[2]);
        const double tonal = NextSvf(v.FilterL, v.CoefL, a + 0.6 * b + 0.3 * c).Low * 0.45;
        const double windL = NextSvf(v.FilterM, v.CoefM, NextNoise(v.NoiseL)).Band * 0.5;
        const double windR = NextSvf(v.FilterR, v.CoefR, NextNoise(v.NoiseR)).Band * 0.5;
        left[i] += (tonal + windL) * amp * v.Velocity;
        right[i] += (tonal + windR) * amp * v.Velocity;
        if (v.Amp.Stage == EnvelopeStage::Idle) {
            v.Active = false;
            return;
        }
    }
}

static void RenderVoice(int track, MusicVoice& v, int from, int to, double brightness,
                        const double* metal, double* left, double* right) {
    switch (track) {
    case TrackKick:
        RenderKick(v, from, to, left, right);
        break;
    case TrackSnare:
        RenderSnare(v, from, to, left, right);
        break;
    case TrackHats:
        RenderHat(v, from, to, metal, left, right);
        break;
    case TrackCymbal:
        RenderCymbal(v, from, to, metal, left, right);
        break;
    case TrackBass:
        RenderBass(v, from, to, brightness, left, right);
        break;
    case TrackPad:
        RenderPad(v, from, to, brightness, left, right);
        break;
    case TrackArp:
        RenderArp(v, from, to, brightness, left, right);
        break;
    case TrackLead:
        RenderLead(v, from, to, brightness, left, right);
        break;
    case TrackBell:
        RenderBell(v, from, to, left, right);
        break;
    case TrackEffects:
        RenderEffect(v, from, to, left, right);
        break;
    case TrackDrone:
        RenderDrone(v, from, to, brightness, left, right);
        break;
    default:
        break;
    }
}

static MusicVoice& ChooseVoice(int track, TrackState& state) {
    if (track == TrackLead) return state.Voices[0];
    MusicVoice* oldest = &state.Voices[0];
    for (MusicVoice& v : state.Voices) {
        if (!v.Active) return v;
        if (v.Start < oldest->Start) oldest = &v;
    }
    return *oldest;
}

// Renders one track's block [blockStart, blockStart + count) into state.Left / Right; false
// when no voice sounded in it (the buffers are then left as they were).
static bool RenderTrackBlock(int track, const MusicTrack& score, TrackState& state,
                             std::int64_t blockStart, int count) {
    bool sounding = false;
    for (const MusicVoice& v : state.Voices)
        sounding = sounding || v.Active;
    const bool starts = state.NextNote < score.Notes.size() &&
                        score.Notes[state.NextNote].Start < blockStart + count;
    if (!sounding && !starts) return false;
    for (int i = 0; i < count; ++i)
        state.Left[i] = state.Right[i] = 0;
    if (track == TrackHats || track == TrackCymbal)
        for (int i = 0; i < count; ++i) {
            double metal = 0;
            for (Oscillator& o : state.Metal)
                metal += NextPulse(o, 0.5);
            state.MetalBlock[i] = metal;
        }
    const double brightness = AutomationAt(score.Brightness, blockStart, 1.0);
    int position = 0;
    for (;;) {
        int next = count;
        if (state.NextNote < score.Notes.size() &&
            score.Notes[state.NextNote].Start < blockStart + count)
            next = int(score.Notes[state.NextNote].Start - blockStart);
        for (MusicVoice& v : state.Voices)
            if (v.Active && next > position)
                RenderVoice(track, v, position, next, brightness, state.MetalBlock, state.Left,
                            state.Right);
        if (next >= count) break;
        while (state.NextNote < score.Notes.size() &&
               score.Notes[state.NextNote].Start == blockStart + next) {
            StartVoice(track, ChooseVoice(track, state), score.Notes[state.NextNote],
                       state.NextNote);
            ++state.NextNote;
        }
        position = next;
    }
    return true;
}

// Side-chain dip after a kick, by frames since its start: 4 ms down, then back with a
// 110 ms time constant; zero after DuckFrames.
static double DuckShape(int since) {
    const double t = Seconds(since);
    if (t < 0.004) return t / 0.004;
    return std::exp(-(t - 0.004) / 0.11);
}

static std::size_t FirstNoteFrom(const std::vector<MusicNote>& notes, std::int64_t frame) {
    std::size_t i = 0;
    while (i < notes.size() && notes[i].Start < frame)
        ++i;
    return i;
}

void RenderMusic(const MusicScore& score, std::int64_t firstFrame, std::int64_t frameCount,
                 float* interleaved, std::atomic<std::int64_t>* progress) {
    const std::uint32_t savedControl = BeginDenormalFlush();
    std::unique_ptr<MusicMixer> mixer = std::make_unique<MusicMixer>();
    MusicMixer& m = *mixer;
    static const double metalHz[2][6] = {{317, 421, 555, 693, 811, 1053}, // hats
                                         {263, 377, 491, 613, 787, 929}}; // cymbals
    for (int t = 0; t < MusicTrackCount; ++t) {
        TrackState& state = m.Tracks[t];
        for (MusicVoice& v : state.Voices)
            v = MusicVoice{};
        state.NextNote = FirstNoteFrom(score.Tracks[t].Notes, firstFrame);
        for (int k = 0; k < 6; ++k) {
            state.Metal[k].Phase = 0.1 * k;
            SetOscillatorHz(state.Metal[k], metalHz[t == TrackCymbal ? 1 : 0][k]);
        }
    }
    SetUpDelay(m.Delay, DelayFrames, 0.42, 3500);
    SetUpReverb(m.Hall, 3.2, 5200, 0.025);
    const std::vector<MusicNote>& kicks = score.Tracks[TrackKick].Notes;
    m.NextDuckNote = FirstNoteFrom(kicks, firstFrame);
    m.LastKick = firstFrame - MusicSampleRate * 10;
    m.DcLeft = m.DcRight = m.OutDcLeft = m.OutDcRight = 0;
    for (int i = 0; i < DuckFrames; ++i)
        m.DuckTable[i] = DuckShape(i);
    const double dcCoefficient = OnePoleCoefficient(12.0);
    const SvfCoefficients presence = MakeSvf(PresenceHz, 0.0);
    const SvfCoefficients air = MakeSvf(AirHz, 0.0);
    const SvfCoefficients sideCut = MakeSvf(MonoBelowHz, 0.29); // Q 0.7
    // Two stages of Q 0.54 and 1.31: a fourth-order Butterworth low-pass.
    const SvfCoefficients top[2] = {MakeSvf(TopHz, 0.076), MakeSvf(TopHz, 0.618)};
    m.PresenceL = m.PresenceR = m.AirL = m.AirR = m.Side = SvfState{0, 0};
    m.TopL[0] = m.TopL[1] = m.TopR[0] = m.TopR[1] = SvfState{0, 0};
    // The limiter's gain rides the kicks' asymmetric peaks and leaves a little DC (about
    // -70 dBFS); a 0.05 Hz follower takes it out after the limiter, which holds 0.3 % below
    // the ceiling for that follower's own ripple (0.1 % of a 40 Hz bass at most).
    SetUpLimiter(m.Limit, MusicCeiling * 0.997, LimiterRelease);
    const double outDcCoefficient = OnePoleCoefficient(0.05);

    // The limiter gives each frame LimiterDelay frames late: the mix runs that far past the
    // range, and its first outputs (the limiter's initial silence) are dropped.
    const std::int64_t mixFrames = frameCount + LimiterDelay;
    double dryL[BlockFrames], dryR[BlockFrames], delayL[BlockFrames], delayR[BlockFrames];
    double hallL[BlockFrames], hallR[BlockFrames];
    for (std::int64_t done = 0; done < mixFrames; done += BlockFrames) {
        const std::int64_t blockStart = firstFrame + done;
        const int count = int(mixFrames - done < BlockFrames ? mixFrames - done : BlockFrames);
        for (int i = 0; i < count; ++i) {
            const std::int64_t frame = blockStart + i;
            while (m.NextDuckNote < kicks.size() && kicks[m.NextDuckNote].Start <= frame) {
                if (kicks[m.NextDuckNote].Kind != 1) m.LastKick = kicks[m.NextDuckNote].Start;
                ++m.NextDuckNote;
            }
            const std::int64_t since = frame - m.LastKick;
            m.Duck[i] = since < DuckFrames ? m.DuckTable[since] : 0.0;
            dryL[i] = dryR[i] = delayL[i] = delayR[i] = hallL[i] = hallR[i] = 0;
        }
        for (int t = 0; t < MusicTrackCount; ++t) {
            const MusicTrack& track = score.Tracks[t];
            TrackState& state = m.Tracks[t];
            if (!RenderTrackBlock(t, track, state, blockStart, count)) continue;
            const double v0 = AutomationAt(track.Volume, blockStart, 1.0) * track.Gain;
            const double v1 = AutomationAt(track.Volume, blockStart + count, 1.0) * track.Gain;
            const double angle = (track.Pan + 1) * Pi / 4;
            const double panL = std::cos(angle) * 1.41421356, panR = std::sin(angle) * 1.41421356;
            const double step = (v1 - v0) / count;
            for (int i = 0; i < count; ++i) {
                const double gain = (v0 + step * i) * (1.0 - track.Ducking * m.Duck[i]);
                const double l = state.Left[i] * gain * panL, r = state.Right[i] * gain * panR;
                dryL[i] += l;
                dryR[i] += r;
                delayL[i] += l * track.DelaySend;
                delayR[i] += r * track.DelaySend;
                hallL[i] += l * track.ReverbSend;
                hallR[i] += r * track.ReverbSend;
            }
        }
        const double master0 = AutomationAt(score.MasterVolume, blockStart, 1.0);
        const double master1 = AutomationAt(score.MasterVolume, blockStart + count, 1.0);
        for (int i = 0; i < count; ++i) {
            double echoL, echoR, roomL, roomR;
            NextDelay(m.Delay, delayL[i], delayR[i], echoL, echoR);
            // The echoes ring in the hall too.
            NextReverb(m.Hall, hallL[i] + 0.3 * echoL, hallR[i] + 0.3 * echoR, roomL, roomR);
            double l = dryL[i] + DelayReturn * echoL + ReverbReturn * roomL;
            double r = dryR[i] + DelayReturn * echoR + ReverbReturn * roomR;
            // DC blocker: subtract a 12 Hz low-pass of the signal.
            m.DcLeft += dcCoefficient * (l - m.DcLeft);
            m.DcRight += dcCoefficient * (r - m.DcRight);
            l -= m.DcLeft;
            r -= m.DcRight;
            // Presence: a high shelf, x + (gain - 1) x high-passed.
            l += (PresenceGain - 1) * NextSvf(m.PresenceL, presence, l).High;
            r += (PresenceGain - 1) * NextSvf(m.PresenceR, presence, r).High;
            l += (AirGain - 1) * NextSvf(m.AirL, air, l).High;
            r += (AirGain - 1) * NextSvf(m.AirR, air, r).High;
            for (int k = 0; k < 2; ++k) {
                l = NextSvf(m.TopL[k], top[k], l).Low;
                r = NextSvf(m.TopR[k], top[k], r).Low;
            }
            // Mono bass: only the side signal's part above MonoBelowHz is kept.
            const double mid = 0.5 * (l + r);
            const double side = NextSvf(m.Side, sideCut, 0.5 * (l - r)).High;
            const double master = (master0 + (master1 - master0) * i / count) * MasterGain;
            double outL, outR;
            NextLimiter(m.Limit, (mid + side) * master, (mid - side) * master, outL, outR);
            m.OutDcLeft += outDcCoefficient * (outL - m.OutDcLeft);
            m.OutDcRight += outDcCoefficient * (outR - m.OutDcRight);
            outL -= m.OutDcLeft;
            outR -= m.OutDcRight;
            const std::int64_t out = done + i - LimiterDelay;
            if (out >= 0) {
                interleaved[2 * out] = float(outL);
                interleaved[2 * out + 1] = float(outR);
            }
        }
        if (progress && (done / BlockFrames) % 256 == 255 && done + count > LimiterDelay)
            progress->store(done + count - LimiterDelay, std::memory_order_release);
    }
    if (progress) progress->store(frameCount, std::memory_order_release);
    EndDenormalFlush(savedControl);
}
