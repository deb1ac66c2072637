// musiccompose.cpp - the arrangement: sections on the scene changes, chords, drum patterns,
// bass lines, arpeggios, the lead theme and the effects.
//
// Positions are in beats (about 120 per minute, beat 0 = frame 0, MusicFrameOfBeat maps them
// to frames) and 16ths of a bar; pitches are MIDI numbers. Key A minor; the finale lifts to B
// minor. Section starts, with the scene each accompanies (beat = DemoTime / 50, rounded; the
// tempo map puts the beats of 2810, 7310, 8340 and 26310 on their cuts):
//     0 intro, the opening text scroll         146 drop, the 3D title (DemoTime 7310)
//    56 build, star sphere and fighter (2810)  166.75 star streaks (8340)
//    90 groove, wipe and target display (4500) 186 checkerboard cube and greetings (9300)
//   120 rise, star stream (6000)               228 first room (11400), 290 credits (14500)
//   132 breakdown, tunnel (7000 at 140)        310 stone circle, the calm middle (15500)
//   382 second drop, second room (19100)       462 finale, cube flight (23100)
//   510 logo (25500), its lines at 519-520     526 the last hit and chord (26310)
// Breakdowns without kick and bass lead into each drop (132, 374, 446) and break the second
// drop (414); the one-shots on the cuts are tested to land within 20 ms of them.
#include <algorithm>
#include <cmath>

#include "musicscore.h"

namespace {

enum ChordId {
    ChordAm,
    ChordF,
    ChordC,
    ChordG,
    ChordDm,
    ChordE,
    ChordEm,
    ChordFmaj7,
    ChordG6,
    ChordEm7,
    ChordAm9,
    ChordBm,
    ChordGb,
    ChordD,
    ChordA,
    ChordBm9,
    ChordFs,
    ChordBb,
    ChordGm,
    ChordB,
    ChordCount
};

struct Chord {
    int Root;     // bass pitch
    int Tones[4]; // pad voicing, low to high
};

const Chord Chords[ChordCount] = {
    {33, {57, 60, 64, 69}}, // Am
    {29, {57, 60, 65, 69}}, // F
    {36, {55, 60, 64, 67}}, // C
    {31, {55, 59, 62, 67}}, // G
    {38, {57, 62, 65, 69}}, // Dm
    {40, {56, 59, 64, 68}}, // E
    {40, {55, 59, 64, 67}}, // Em
    {29, {53, 57, 60, 64}}, // Fmaj7
    {31, {55, 59, 62, 64}}, // G6
    {40, {52, 55, 59, 62}}, // Em7
    {33, {57, 60, 64, 71}}, // Am9
    {35, {59, 62, 66, 71}}, // Bm
    {31, {59, 62, 67, 71}}, // G (in B minor)
    {38, {57, 62, 66, 69}}, // D
    {33, {57, 61, 64, 69}}, // A
    {35, {59, 62, 66, 73}}, // Bm9
    {30, {58, 61, 66, 70}}, // F# (the dominant of B minor)
    {34, {58, 62, 65, 70}}, // Bb
    {31, {55, 58, 62, 67}}, // Gm
    {35, {59, 63, 66, 71}}, // B (the dominant of E minor)
};

struct Bar {
    double Start; // beat
    int Beats;    // 4, or 2 for the short bars before some scene changes
    int Chord;
};

// One section: its beats and the chord of each bar (a remainder of 2 beats is a short bar).
struct SectionPlan {
    int Start, End;
    int ChordsOfBars[20];
};

const SectionPlan Sections[] = {
    {0,
     56,
     {ChordAm, ChordAm, ChordF, ChordF, ChordC, ChordC, ChordG, ChordG, ChordAm, ChordAm, ChordF,
      ChordF, ChordG, ChordE}},
    {56, 90, {ChordAm, ChordEm, ChordDm, ChordE, ChordAm, ChordEm, ChordDm, ChordE, ChordE}},
    {90, 120, {ChordAm, ChordF, ChordC, ChordG, ChordAm, ChordF, ChordG, ChordE}},
    {120, 146, {ChordDm, ChordEm, ChordF, ChordE, ChordDm, ChordBb, ChordE}},
    {146, 186, {ChordAm, ChordF, ChordC, ChordG, ChordF, ChordE, ChordAm, ChordF, ChordC, ChordG}},
    {186,
     228,
     {ChordF, ChordG, ChordEm, ChordAm, ChordF, ChordG, ChordEm, ChordAm, ChordF, ChordG, ChordE}},
    {228,
     290,
     {ChordAm, ChordAm, ChordDm, ChordEm, ChordAm, ChordAm, ChordDm, ChordEm, ChordDm, ChordDm,
      ChordEm, ChordEm, ChordAm, ChordDm, ChordEm, ChordEm}},
    {290, 310, {ChordDm, ChordBb, ChordGm, ChordA, ChordA}},
    {310,
     382,
     {ChordFmaj7, ChordFmaj7, ChordG6, ChordG6, ChordEm7, ChordEm7, ChordAm9, ChordAm9, ChordFmaj7,
      ChordFmaj7, ChordG6, ChordG6, ChordEm7, ChordEm7, ChordAm9, ChordAm9, ChordFmaj7, ChordA}},
    // The second drop in D minor (i-VI-iv-V), its break on the same chords, then back in A
    // minor the B part (i-VII-VI-V) and the climb to the finale.
    {382, 462, {ChordDm, ChordBb, ChordGm, ChordA,  ChordDm, ChordBb, ChordGm,
                ChordA,  ChordDm, ChordBb, ChordGm, ChordA,  ChordAm, ChordG,
                ChordF,  ChordE,  ChordDm, ChordF,  ChordG,  ChordE}},
    // The finale in B minor: the loop a tone up, the second drop's progression a tone up
    // (on E minor), the loop again.
    {462,
     510,
     {ChordBm, ChordGb, ChordD, ChordA, ChordEm, ChordC, ChordAm, ChordB, ChordBm, ChordGb, ChordD,
      ChordA}},
    {510, 526, {ChordBm, ChordGb, ChordD, ChordFs}},
    {526, 544, {ChordBm9, ChordBm9, ChordBm9, ChordBm9, ChordBm9}},
};

// A melody note inside a phrase: position and length in 16ths, pitch.
struct PhraseNote {
    int Position, Length, Pitch;
};

// The theme, four bars over Am F C G in a 3+3+2 rhythm; the answer ends up high.
const PhraseNote Theme[] = {
    {0, 3, 69},  {3, 3, 72},  {6, 2, 76},  {8, 4, 81},  {12, 2, 79}, {14, 2, 76},
    {16, 3, 77}, {19, 3, 76}, {22, 2, 72}, {24, 6, 69}, {30, 2, 72}, {32, 3, 79},
    {35, 3, 76}, {38, 2, 72}, {40, 4, 79}, {44, 2, 81}, {46, 2, 79}, {48, 3, 74},
    {51, 3, 71}, {54, 2, 67}, {56, 4, 71}, {60, 4, 74},
};
const PhraseNote Answer[] = {
    {0, 3, 69},  {3, 3, 72},  {6, 2, 76},  {8, 4, 81},  {12, 2, 79}, {14, 2, 76}, {16, 3, 77},
    {19, 3, 76}, {22, 2, 72}, {24, 6, 69}, {30, 2, 72}, {32, 3, 79}, {35, 3, 76}, {38, 2, 72},
    {40, 4, 79}, {44, 2, 81}, {46, 2, 79}, {48, 3, 74}, {51, 3, 79}, {54, 2, 83}, {56, 8, 81},
};
// The B part, over the second progression Am G F E: a falling answer in syncopated pairs.
const PhraseNote ThemeB[] = {
    {0, 2, 76},  {3, 1, 76},  {4, 2, 74},  {6, 2, 72},  {8, 3, 74},  {11, 5, 76},
    {16, 2, 74}, {19, 1, 74}, {20, 2, 72}, {22, 2, 71}, {24, 4, 67}, {28, 4, 71},
    {32, 2, 72}, {35, 1, 72}, {36, 2, 74}, {38, 2, 76}, {40, 3, 77}, {43, 3, 76},
    {46, 2, 72}, {48, 6, 71}, {54, 2, 68}, {56, 4, 71}, {60, 4, 76},
};
// The second drop's melody over Dm Bb Gm A, in the theme's 3+3+2.
const PhraseNote Second[] = {
    {0, 3, 69},  {3, 3, 74},  {6, 2, 77},  {8, 4, 81},  {12, 2, 79}, {14, 2, 77},
    {16, 3, 74}, {19, 3, 77}, {22, 2, 74}, {24, 6, 70}, {30, 2, 72}, {32, 3, 74},
    {35, 3, 70}, {38, 2, 67}, {40, 4, 74}, {44, 2, 77}, {46, 2, 74}, {48, 3, 73},
    {51, 3, 76}, {54, 2, 69}, {56, 4, 73}, {60, 4, 76},
};
// The theme with its rhythm changed (2+2+1+3 instead of 3+3+2), over Am F C G.
const PhraseNote ThemeVariation[] = {
    {0, 2, 69},  {2, 2, 72},  {4, 1, 76},  {5, 3, 81},  {8, 2, 79},  {10, 2, 76}, {12, 4, 72},
    {16, 2, 77}, {18, 2, 76}, {20, 1, 72}, {21, 3, 69}, {24, 4, 72}, {28, 2, 77}, {30, 2, 81},
    {32, 2, 79}, {34, 2, 76}, {36, 1, 72}, {37, 3, 79}, {40, 2, 84}, {42, 2, 81}, {44, 4, 79},
    {48, 2, 74}, {50, 2, 71}, {52, 1, 67}, {53, 3, 71}, {56, 3, 74}, {59, 5, 79},
};
// The second melody, over F G Em Am.
const PhraseNote Counter[] = {
    {0, 3, 84},  {3, 3, 81},  {6, 2, 77},   {8, 2, 79},  {10, 6, 81}, {16, 3, 83}, {19, 3, 79},
    {22, 2, 74}, {24, 2, 76}, {26, 6, 79},  {32, 2, 76}, {34, 2, 79}, {36, 4, 83}, {40, 3, 81},
    {43, 3, 79}, {46, 2, 76}, {48, 10, 81}, {60, 2, 76}, {62, 2, 79},
};
// The calm middle's bell melody, eight bars over Fmaj7 G6 Em7 Am9 (two bars each).
const PhraseNote Dream[] = {
    {0, 6, 69},  {6, 6, 72},   {12, 4, 76},  {16, 16, 81}, {32, 6, 79},   {38, 6, 76},
    {44, 4, 74}, {48, 16, 71}, {64, 6, 76},  {70, 6, 79},  {76, 4, 83},   {80, 8, 86},
    {88, 8, 83}, {96, 6, 84},  {102, 6, 83}, {108, 4, 81}, {112, 16, 76},
};

struct Composer {
    MusicScore& Score;
    std::vector<Bar> Bars;
    DatagenRandom Random; // the drums' human touch
};

// The tempo map's pins: the beats of the scene changes that fall between the 120-per-minute
// beats, at their cuts' seconds (the first frame of the new picture), and the beats around
// them at theirs. Between pins the tempo is constant.
struct TempoPin {
    double Beat, Seconds;
};
const TempoPin TempoMap[] = {
    {0, 0},        {56, 28.11},     {90, 45.0},    {120, 60.0},
    {146, 73.11},  {166.75, 83.41}, {186, 93.0},   {510, 255.0},
    {519, 259.58}, {520, 260.10},   {526, 263.10}, {MusicBeats, MusicBeats * 0.5},
};

std::int64_t Frame(double beat) {
    return MusicFrameOfBeat(beat);
}

void AddNote(Composer& c, int track, double beat, double beats, double pitch, double velocity,
             int kind = 0) {
    MusicNote note;
    note.Start = Frame(beat);
    note.Length = Frame(beat + beats) - note.Start;
    note.Pitch = float(pitch);
    note.Velocity = float(velocity);
    note.Kind = kind;
    c.Score.Tracks[track].Notes.push_back(note);
}

void AddPoint(std::vector<AutomationPoint>& lane, double beat, double value) {
    lane.push_back(AutomationPoint{Frame(beat), value});
}

// Calls f for every bar that starts in [from, to).
template <typename F> void ForBars(const Composer& c, double from, double to, F f) {
    for (const Bar& bar : c.Bars)
        if (bar.Start >= from && bar.Start < to) f(bar);
}

void PlayPhrase(Composer& c, int track, const PhraseNote* notes, int count, double startBeat,
                int transpose, double velocity, int kind, double stretch = 1.0) {
    for (int i = 0; i < count; ++i) {
        const double beat = startBeat + notes[i].Position * 0.25 * stretch;
        // Lead notes are held to the next one (legato glide); the others leave a gap.
        const double length = notes[i].Length * 0.25 * stretch - (track == TrackLead ? 0.0 : 0.05);
        const double accent = notes[i].Position % 8 == 0 ? 1.0 : 0.88;
        AddNote(c, track, beat, length, notes[i].Pitch + transpose, velocity * accent, kind);
    }
}

// A diatonic third below each note of the A natural minor scale (the harmony of the finale).
int ThirdBelow(int pitch) {
    static const int below[12] = {-4, -3, -3, -4, -3, -3, -3, -4, -3, -3, -4, -3};
    return pitch + below[(pitch - 57 + 120) % 12];
}

template <int N>
void PlayTheme(Composer& c, const PhraseNote (&notes)[N], double startBeat, int transpose,
               double velocity, int kind, bool harmony = false, int track = TrackLead) {
    PlayPhrase(c, track, notes, N, startBeat, transpose, velocity, kind);
    if (harmony)
        for (int i = 0; i < N; ++i)
            AddNote(c, TrackBell, startBeat + notes[i].Position * 0.25, notes[i].Length * 0.25,
                    ThirdBelow(notes[i].Pitch) + transpose, velocity * 0.55);
}

// --- Drums -----------------------------------------------------------------------------

struct DrumStyle {
    bool Kick;     // four on the floor
    bool HalfTime; // kick on 1 and the and of 2, snare on 3
    bool Clap;     // on 2 and 4
    bool Snare;    // layered under the clap
    int Hats;      // 0 none, 1 offbeat eighths, 2 sixteenths, 3 sixteenths and open offbeats
    bool Shaker;
    bool Fills;          // a snare fill in every fourth bar and the short bars
    bool Broken = false; // the kick broken: on 1, the and of 2 and the and of 3
};

// The drums' human touch: a velocity a little below the written one (up to 8 %), different
// on every hit.
double Human(Composer& c, double velocity) {
    return velocity * NextRange(c.Random, 0.92, 1.0);
}

// Beats by which the off sixteenths of the hats and arpeggios lag: a light swing (18 ms).
constexpr double Swing = 0.036;

// The kick is tuned to the key's root: A1, D2 in the second drop's D minor, B1 in the
// finale.
int KickPitch(double beat) {
    return beat >= 462 ? 35 : beat >= 382 && beat < 430 ? 38 : 33;
}

// The fills, on the last beat of a bar (the last two for kind 3): 0 rising sixteenth snares,
// 1 a tom run down, 2 a syncopated snare and kick figure, 3 eighths then sixteenths climbing
// into the next section.
void AddFill(Composer& c, double b, int kind, double level) {
    switch (kind) {
    case 0:
        for (int q = 0; q < 4; ++q)
            AddNote(c, TrackSnare, b + q * 0.25, 0.2, 0, Human(c, 0.45 + 0.12 * q) * level, 2);
        break;
    case 1: {
        static const int toms[4] = {52, 48, 45, 40};
        for (int q = 0; q < 4; ++q)
            AddNote(c, TrackSnare, b + q * 0.25, 0.25, toms[q], Human(c, 0.75) * level, 2);
        break;
    }
    case 2:
        AddNote(c, TrackSnare, b, 0.2, 0, Human(c, 0.7) * level, 0);
        AddNote(c, TrackKick, b + 0.5, 0.5, KickPitch(b), Human(c, 0.8) * level);
        AddNote(c, TrackSnare, b + 0.75, 0.2, 0, Human(c, 0.85) * level, 0);
        break;
    default:
        for (int e = 0; e < 2; ++e)
            AddNote(c, TrackSnare, b - 1 + e * 0.5, 0.2, 0, Human(c, 0.45) * level, 2);
        for (int q = 0; q < 4; ++q)
            AddNote(c, TrackSnare, b + q * 0.25, 0.2, 50 - 3 * q, Human(c, 0.6 + 0.1 * q) * level,
                    2);
        break;
    }
}

void AddDrums(Composer& c, double from, double to, const DrumStyle& style, double level = 1.0) {
    int barIndex = 0;
    ForBars(c, from, to, [&](const Bar& bar) {
        const double s = bar.Start;
        const bool lastBar = s + bar.Beats >= to - 1e-9;
        const bool fillBar = style.Fills && (bar.Beats == 2 || barIndex % 4 == 3 || lastBar);
        const int fill = lastBar && bar.Beats == 4 ? 3 : barIndex / 4 % 3;
        for (int beat = 0; beat < bar.Beats; ++beat) {
            const double b = s + beat;
            const bool fillBeat =
                fillBar && (beat == bar.Beats - 1 || (fill == 3 && beat == bar.Beats - 2));
            if (style.Kick && !style.HalfTime && !style.Broken)
                AddNote(c, TrackKick, b, 0.5, KickPitch(b), Human(c, 0.95) * level);
            if (style.Kick && style.Broken && beat < 3)
                AddNote(c, TrackKick, b + (beat ? 0.5 : 0.0), 0.5, KickPitch(b),
                        Human(c, beat ? 0.85 : 0.95) * level);
            // Hats 4: a ride on every beat over the sixteenths.
            if (style.Hats == 4) AddNote(c, TrackHats, b, 0.4, 0, Human(c, 0.5) * level, 3);
            for (int q = 0; q < 4; ++q) {
                const double t = b + q * 0.25 + (q % 2 ? Swing : 0.0);
                if (style.Hats >= 2)
                    AddNote(c, TrackHats, t, 0.1, 0,
                            Human(c, q == 2   ? 0.55
                                     : q == 0 ? 0.28
                                              : 0.36) *
                                level,
                            q == 2 && style.Hats == 3 ? 1 : 0);
                else if (style.Hats == 1 && q == 2)
                    AddNote(c, TrackHats, t, 0.1, 0, Human(c, 0.5) * level);
                if (style.Shaker)
                    AddNote(c, TrackHats, t, 0.1, 0, Human(c, q % 2 ? 0.28 : 0.42) * level, 2);
            }
            if (style.HalfTime && style.Kick) {
                if (beat == 0) AddNote(c, TrackKick, b, 0.5, KickPitch(b), Human(c, 0.95) * level);
                if (beat == 1)
                    AddNote(c, TrackKick, b + 0.5, 0.5, KickPitch(b), Human(c, 0.8) * level);
                if (beat == 2 && bar.Beats == 4)
                    AddNote(c, TrackSnare, b, 0.5, 0, Human(c, 0.9) * level, 0);
                if (beat == 3)
                    AddNote(c, TrackKick, b + 0.25, 0.5, KickPitch(b), Human(c, 0.7) * level);
            }
            if (fillBeat) {
                if (beat == bar.Beats - 1) AddFill(c, b, fill, level);
                continue;
            }
            if (!style.HalfTime && (beat % 2 == 1)) {
                if (style.Clap) AddNote(c, TrackSnare, b, 0.5, 0, Human(c, 0.9) * level, 1);
                if (style.Snare) AddNote(c, TrackSnare, b, 0.5, 0, Human(c, 0.7) * level, 0);
            }
            // Ghost snares around the backbeat: the "a" before it, now and then the "e" after.
            if (!style.HalfTime && (style.Clap || style.Snare)) {
                if (beat % 2 == 0) AddNote(c, TrackSnare, b + 0.75, 0.1, 0, Human(c, 0.16) * level);
                if (beat == 3 && barIndex % 2 == 1)
                    AddNote(c, TrackSnare, b + 0.25, 0.1, 0, Human(c, 0.13) * level);
            }
        }
        ++barIndex;
    });
}

// Takes out the notes of track that start in [from, to) (a stop, a break).
void Silence(Composer& c, int track, double from, double to) {
    for (MusicNote& n : c.Score.Tracks[track].Notes)
        if (n.Start >= Frame(from) && n.Start < Frame(to)) n.Velocity = 0;
}

// Sixteenth snares rising to thirty-seconds over [from, to), getting louder (levels are of
// the loudest backbeat: the roll stays a step below it).
void AddSnareRoll(Composer& c, double from, double to, double startLevel, double endLevel) {
    const double mid = from + (to - from) * 0.6;
    for (double b = from; b < to - 1e-9;) {
        const double p = (b - from) / (to - from);
        AddNote(c, TrackSnare, b, 0.1, 0, 0.8 * (startLevel + (endLevel - startLevel) * p), 2);
        b += b < mid ? 0.25 : 0.125;
    }
}

void AddCrash(Composer& c, double beat, double level = 0.8) {
    AddNote(c, TrackCymbal, beat, 4, 0, level, 0);
}

void AddSwell(Composer& c, double from, double to, double level = 0.6) {
    AddNote(c, TrackCymbal, from, to - from, 0, level, 1);
}

// A boom under a drop's first beat; the long kick joins the bar's own kick there.
void AddImpact(Composer& c, double beat, double level = 0.8) {
    AddNote(c, TrackEffects, beat, 8, 0, level, 1);
    AddNote(c, TrackKick, beat, 1, 0, 0.75, 2);
}

void AddRiser(Composer& c, double from, double to, double level, double pitch = 45) {
    AddNote(c, TrackEffects, from, to - from, pitch, level, 0);
}

// --- Harmony and bass ------------------------------------------------------------------

// Pad chords over [from, to), one held note per chord tone, bars of the same chord joined.
void AddPads(Composer& c, double from, double to, int kind, double velocity, int transpose = 0) {
    std::vector<Bar> bars;
    ForBars(c, from, to, [&](const Bar& bar) {
        if (!bars.empty() && bars.back().Chord == bar.Chord)
            bars.back().Beats += bar.Beats;
        else
            bars.push_back(bar);
    });
    for (const Bar& bar : bars)
        for (int tone : Chords[bar.Chord].Tones)
            AddNote(c, TrackPad, bar.Start, bar.Beats - 0.08, tone + transpose, velocity, kind);
}

enum class BassStyle { Octaves, Rolling, Offbeat, Acid, Sub, Pulse, Syncopated, Gallop };

void AddBass(Composer& c, double from, double to, BassStyle style, double velocity) {
    ForBars(c, from, to, [&](const Bar& bar) {
        const int root = Chords[bar.Chord].Root;
        const int steps = bar.Beats * 4;
        switch (style) {
        case BassStyle::Octaves:
            for (int e = 0; e < bar.Beats * 2; ++e)
                AddNote(c, TrackBass, bar.Start + e * 0.5, 0.4, root + (e % 2 ? 12 : 0),
                        velocity * (e % 2 ? 0.75 : 1.0));
            break;
        case BassStyle::Rolling:
            for (int q = 0; q < steps; ++q) {
                if (q % 4 == 0) continue; // the kick's place
                const bool lastBeat = q >= steps - 4 && bar.Beats == 4;
                const int pitch = root + (lastBeat && q % 4 == 3 ? 7 : 0);
                AddNote(c, TrackBass, bar.Start + q * 0.25, 0.2, pitch,
                        velocity * (q % 4 == 2 ? 1.0 : 0.8));
            }
            break;
        case BassStyle::Offbeat:
            for (int q = 0; q < steps; ++q) {
                const int inBeat = q % 4;
                if (inBeat == 2)
                    AddNote(c, TrackBass, bar.Start + q * 0.25, 0.4, root, velocity);
                else if (inBeat == 3 && q % 8 == 7)
                    AddNote(c, TrackBass, bar.Start + q * 0.25, 0.2, root + 12, velocity * 0.7);
            }
            break;
        case BassStyle::Acid: {
            static const int offsets[16] = {0, 0, 12, 0, 10, 0, 7, 12, 0, 12, 0, 3, 7, 0, 12, 10};
            static const bool accents[16] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0};
            for (int q = 0; q < steps; ++q)
                AddNote(c, TrackBass, bar.Start + q * 0.25, accents[q] ? 0.22 : 0.14,
                        root + 12 + offsets[q], velocity * (accents[q] ? 1.0 : 0.7), 1);
            break;
        }
        case BassStyle::Sub:
            AddNote(c, TrackBass, bar.Start, bar.Beats - 0.1, root, velocity, 2);
            break;
        case BassStyle::Syncopated: {
            // The theme's 3+3+2 twice a bar: root, root, octave; root, fifth, octave.
            static const int steps38[6] = {0, 3, 6, 8, 11, 14};
            static const int offsets[6] = {0, 0, 12, 0, 7, 12};
            for (int k = 0; k < 6 && steps38[k] < steps; ++k)
                AddNote(c, TrackBass, bar.Start + steps38[k] * 0.25, k % 3 == 2 ? 0.4 : 0.6,
                        root + offsets[k], velocity * (k % 3 == 0 ? 1.0 : 0.85));
            break;
        }
        case BassStyle::Gallop:
            // Two sixteenths after every kick: the root, then its octave.
            for (int beat = 0; beat < bar.Beats; ++beat) {
                AddNote(c, TrackBass, bar.Start + beat + 0.5, 0.2, root, velocity);
                AddNote(c, TrackBass, bar.Start + beat + 0.75, 0.2, root + 12, velocity * 0.75);
            }
            break;
        case BassStyle::Pulse:
            for (int beat = 0; beat < bar.Beats; ++beat)
                AddNote(c, TrackBass, bar.Start + beat, 0.8, root, velocity * (beat ? 0.8 : 1.0));
            break;
        }
    });
}

// Sixteenth arpeggio over the chord tones and their upper octave.
void AddArp(Composer& c, double from, double to, int transpose, double velocity, int pattern = 0) {
    static const int patterns[2][16] = {{0, 1, 2, 3, 4, 3, 2, 1, 1, 2, 3, 4, 5, 4, 3, 2},
                                        {0, 2, 4, 2, 1, 3, 5, 3, 0, 2, 4, 5, 3, 4, 2, 1}};
    ForBars(c, from, to, [&](const Bar& bar) {
        const Chord& chord = Chords[bar.Chord];
        const int tones[6] = {chord.Tones[0], chord.Tones[1],      chord.Tones[2],
                              chord.Tones[3], chord.Tones[1] + 12, chord.Tones[2] + 12};
        for (int q = 0; q < bar.Beats * 4; ++q) {
            const int tone = tones[patterns[pattern][q % 16]];
            AddNote(c, TrackArp, bar.Start + q * 0.25 + (q % 2 ? Swing : 0.0), 0.2,
                    tone + transpose,
                    velocity * (q % 4 == 0 ? 1.0
                                : q % 2    ? 0.7
                                           : 0.85),
                    q % 2);
        }
    });
}

// A counter-line on the bell below the lead, against its 3+3+2: per bar the chord's top tone
// for a beat and a half, the next one down, the lowest on the "and" of 3, the middle on 4.
void AddCounterLine(Composer& c, double from, double to, double velocity) {
    ForBars(c, from, to, [&](const Bar& bar) {
        if (bar.Beats < 4) return;
        const Chord& chord = Chords[bar.Chord];
        AddNote(c, TrackBell, bar.Start, 1.4, chord.Tones[3], velocity);
        AddNote(c, TrackBell, bar.Start + 1.5, 0.9, chord.Tones[2], velocity * 0.85);
        AddNote(c, TrackBell, bar.Start + 2.5, 0.45, chord.Tones[1], velocity * 0.8);
        AddNote(c, TrackBell, bar.Start + 3, 0.9, chord.Tones[2], velocity * 0.9);
    });
}

// --- The song --------------------------------------------------------------------------

void LayOutBars(Composer& c) {
    for (const SectionPlan& section : Sections) {
        int bar = 0;
        for (int beat = section.Start; beat < section.End; ++bar) {
            const int beats = section.End - beat >= 4 ? 4 : section.End - beat;
            c.Bars.push_back(Bar{double(beat), beats, section.ChordsOfBars[bar]});
            beat += beats;
        }
    }
}

void SetUpTracks(MusicScore& score) {
    struct Mix {
        double Gain, Pan, Delay, Reverb, Ducking;
    };
    static const Mix mixes[MusicTrackCount] = {
        {0.60, 0.0, 0.0, 0.02, 0.0},   // kick
        {0.80, 0.0, 0.0, 0.18, 0.0},   // snare
        {0.40, 0.2, 0.0, 0.08, 0.0},   // hats
        {0.20, -0.1, 0.0, 0.15, 0.0},  // cymbal
        {0.28, 0.0, 0.0, 0.0, 0.55},   // bass
        {0.24, 0.0, 0.05, 0.35, 0.45}, // pad
        {0.30, 0.0, 0.30, 0.25, 0.35}, // arp
        {0.42, 0.0, 0.22, 0.30, 0.15}, // lead
        {0.34, 0.1, 0.30, 0.45, 0.0},  // bell
        {0.30, 0.0, 0.10, 0.35, 0.0},  // effects
        {0.34, 0.0, 0.0, 0.30, 0.0},   // drone
    };
    for (int t = 0; t < MusicTrackCount; ++t) {
        MusicTrack& track = score.Tracks[t];
        track = MusicTrack{};
        track.Gain = mixes[t].Gain;
        track.Pan = mixes[t].Pan;
        track.DelaySend = mixes[t].Delay;
        track.ReverbSend = mixes[t].Reverb;
        track.Ducking = mixes[t].Ducking;
    }
    score.MasterVolume.clear();
}

void ComposeIntro(Composer& c) {
    // 0..56: the story scrolls; the space opens slowly, a pluck and the hats join halfway.
    AddNote(c, TrackDrone, 0, 58, 33, 0.9);
    AddPads(c, 0, 56, 1, 0.8);
    AddBass(c, 16, 56, BassStyle::Sub, 0.45);
    // The theme at half speed on the bell (its chords last two bars here), then the start of
    // the answer, turning to the dominant.
    PlayPhrase(c, TrackBell, Theme, 22, 0, 0, 0.8, 0, 2.0);
    PlayPhrase(c, TrackBell, Answer, 11, 32, 0, 0.8, 0, 2.0);
    AddNote(c, TrackBell, 48, 3.5, 71, 0.8);
    AddNote(c, TrackBell, 52, 3.5, 68, 0.8);
    AddArp(c, 32, 56, 12, 0.5, 1);
    AddDrums(c, 40, 56, DrumStyle{false, false, false, false, 1, true, false}, 0.6);
    AddRiser(c, 44, 56, 0.6);
    AddSwell(c, 52, 56, 0.5);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 0, 0.15);
    AddPoint(pad, 56, 0.45);
    std::vector<AutomationPoint>& arp = c.Score.Tracks[TrackArp].Brightness;
    AddPoint(arp, 32, 0.1);
    AddPoint(arp, 56, 0.5);
}

void ComposeBuild(Composer& c) {
    // 56..90: star sphere and globe; the kick enters on the cut, the fighter passes left to
    // right; the clap and the shaker join at 72 and the song opens towards the groove.
    AddImpact(c, 56, 0.6);
    AddCrash(c, 56, 0.7);
    AddDrums(c, 56, 90, DrumStyle{true, false, false, false, 1, false, true}, 0.9);
    AddDrums(c, 72, 88, DrumStyle{false, false, true, false, 0, true, false}, 0.8);
    AddBass(c, 56, 90, BassStyle::Octaves, 0.8);
    AddPads(c, 56, 90, 0, 0.55);
    AddArp(c, 56, 90, 12, 0.55);                  // no lead yet: the arpeggio may sit high
    AddNote(c, TrackEffects, 61, 13, 0, 0.55, 2); // the fighter fly-by
    AddRiser(c, 80, 90, 0.5);
    std::vector<AutomationPoint>& bass = c.Score.Tracks[TrackBass].Brightness;
    AddPoint(bass, 56, 0.15);
    AddPoint(bass, 90, 0.6);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 56, 0.3);
    AddPoint(pad, 88, 0.6);
}

void ComposeGroove(Composer& c) {
    // 90..120: the wipe and the target display: the theme first, on the pluck lead, with
    // the target's beeps; the star stream from 110.
    AddNote(c, TrackEffects, 90, 1.5, 100, 0.5, 4);
    AddImpact(c, 90, 0.7);
    AddCrash(c, 90);
    AddDrums(c, 90, 120, DrumStyle{true, false, true, false, 2, false, true});
    AddBass(c, 90, 120, BassStyle::Offbeat, 0.9);
    AddPads(c, 90, 120, 0, 0.5);
    AddArp(c, 90, 120, 0, 0.45); // below the lead
    PlayTheme(c, Theme, 94, 0, 0.8, 0);
    PlayTheme(c, Answer, 110, 0, 0.8, 0);
    for (int beat = 94; beat < 110; ++beat) {
        AddNote(c, TrackEffects, beat, 0.08, 93, 0.22, 3);
        if (beat % 4 == 3) AddNote(c, TrackEffects, beat + 0.5, 0.06, 100, 0.18, 3);
    }
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 94, 0.45);
    AddPoint(lead, 120, 0.65);
}

void ComposeRise(Composer& c) {
    // 120..146: star stream into the tunnel: the groove climbs, then from 132 a breakdown
    // without kick and bass (the tunnel) whose roll and riser build into the drop.
    AddCrash(c, 120, 0.6);
    AddDrums(c, 120, 132, DrumStyle{true, false, true, false, 2, false, true});
    AddDrums(c, 132, 140, DrumStyle{false, false, false, false, 1, false, false}, 0.6);
    AddBass(c, 120, 132, BassStyle::Rolling, 0.8);
    AddPads(c, 120, 146, 0, 0.6);
    AddArp(c, 120, 146, 12, 0.55, 1);
    AddSnareRoll(c, 138, 145, 0.2, 0.9); // a beat of breath before the drop
    AddRiser(c, 132, 145, 0.7);
    AddNote(c, TrackEffects, 140, 5, 0, 0.5, 2); // the tunnel rushes past
    AddSwell(c, 141, 145, 0.45);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 120, 0.4);
    AddPoint(pad, 132, 0.3);
    AddPoint(pad, 146, 0.95);
    std::vector<AutomationPoint>& arp = c.Score.Tracks[TrackArp].Brightness;
    AddPoint(arp, 120, 0.3);
    AddPoint(arp, 132, 0.2);
    AddPoint(arp, 146, 0.9);
    std::vector<AutomationPoint>& bass = c.Score.Tracks[TrackBass].Brightness;
    AddPoint(bass, 120, 0.4);
    AddPoint(bass, 132, 0.7);
}

// A hit on a cut: the impact with its long kick, a crash, the chord struck on the bell and a
// zap falling from pitch.
void AddHit(Composer& c, double beat, int chord, double level, double zapPitch) {
    AddImpact(c, beat, level);
    AddCrash(c, beat, level);
    for (int tone : Chords[chord].Tones)
        AddNote(c, TrackBell, beat, 0.4, tone + 12, 0.55 * level);
    AddNote(c, TrackEffects, beat, 0.5, zapPitch, 0.4 * level, 4);
}

void ComposeDrop(Composer& c) {
    // 146..186: the title and the star streaks: the full band and the theme on the saw lead.
    // On F (162) the lead holds; on E the band stops at 166 and a swell leads into the hit on
    // the star streaks' cut (beat 166.75); the groove is back on beat 167, then the answer
    // with the counter-line.
    AddImpact(c, 146);
    AddCrash(c, 146, 1.0);
    AddDrums(c, 146, 186, DrumStyle{true, false, true, true, 3, false, true});
    AddBass(c, 146, 186, BassStyle::Rolling, 0.95);
    AddPads(c, 146, 186, 0, 0.7);
    AddArp(c, 146, 186, 0, 0.4);
    PlayTheme(c, Theme, 146, 0, 0.95, 1);
    AddNote(c, TrackLead, 162, 2, 81, 0.9, 1);
    AddNote(c, TrackLead, 164, 1, 79, 0.85, 1);
    AddNote(c, TrackLead, 165, 1.75, 77, 0.85, 1);
    AddNote(c, TrackLead, 166.75, 3.25, 76, 0.95, 1);
    for (int track : {TrackKick, TrackSnare, TrackHats, TrackBass, TrackArp})
        Silence(c, track, 166, 167);
    AddSwell(c, 165, 166.75, 0.35);
    AddHit(c, 166.75, ChordE, 1.0, 100);
    PlayTheme(c, Answer, 170, 0, 0.95, 1);
    AddCounterLine(c, 170, 186, 0.4);
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 146, 0.8);
    AddPoint(lead, 186, 0.85);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 146, 0.8);
    AddPoint(pad, 186, 0.7);
}

void ComposeCheckerCube(Composer& c) {
    // 186..228: the checkerboard cube and the greetings: the counter melody over a bouncing
    // offbeat bass, lighter chords; thin at first (kick and shaker), the clap from 202, then
    // 220..228 a filtered break without kick and bass into the first room.
    AddCrash(c, 186, 0.8);
    AddNote(c, TrackEffects, 186, 1.5, 100, 0.45, 4);
    AddDrums(c, 186, 202, DrumStyle{true, false, false, false, 1, true, false}, 0.85);
    AddDrums(c, 202, 220, DrumStyle{true, false, true, false, 2, true, true});
    AddDrums(c, 220, 228, DrumStyle{false, false, false, false, 1, false, false}, 0.55);
    AddBass(c, 186, 220, BassStyle::Offbeat, 0.95);
    AddPads(c, 186, 228, 1, 0.6);
    AddArp(c, 186, 228, 0, 0.45, 1);
    PlayTheme(c, Counter, 186, 0, 0.85, 0);
    PlayTheme(c, Counter, 202, 0, 0.9, 1);
    AddRiser(c, 220, 227.5, 0.4);
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 186, 0.45);
    AddPoint(lead, 228, 0.7);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 186, 0.5);
    AddPoint(pad, 218, 0.6);
    AddPoint(pad, 221, 0.15);
    AddPoint(pad, 228, 0.5);
    std::vector<AutomationPoint>& arp = c.Score.Tracks[TrackArp].Brightness;
    AddPoint(arp, 218, 0.6);
    AddPoint(arp, 221, 0.08);
    AddPoint(arp, 227, 0.4);
}

void ComposeFirstRoom(Composer& c) {
    // 228..290: the first room: darker (minor chords only, under the acid line's minor
    // third), half-time drums, an acid line and bell echoes.
    AddImpact(c, 228, 0.6);
    AddCrash(c, 228, 0.7);
    AddDrums(c, 228, 258, DrumStyle{true, true, false, false, 2, false, true});
    AddDrums(c, 260, 290, DrumStyle{true, false, true, false, 3, false, true});
    AddBass(c, 228, 290, BassStyle::Acid, 0.85);
    AddPads(c, 228, 290, 1, 0.55);
    AddArp(c, 244, 290, 0, 0.35, 0);
    for (int bar = 0; bar < 15; ++bar) {
        const double b = 228 + bar * 4;
        const Chord& chord = Chords[Sections[6].ChordsOfBars[bar]];
        AddNote(c, TrackBell, b, 0.5, chord.Tones[3] + 12, 0.45);
        AddNote(c, TrackBell, b + 1.5, 0.5, chord.Tones[2] + 12, 0.35);
    }
    AddSnareRoll(c, 286, 290, 0.3, 0.8);
    AddRiser(c, 282, 290, 0.5);
    std::vector<AutomationPoint>& bass = c.Score.Tracks[TrackBass].Brightness;
    AddPoint(bass, 228, 0.2);
    AddPoint(bass, 258, 0.85);
    AddPoint(bass, 274, 0.35);
    AddPoint(bass, 290, 0.9);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 228, 0.35);
    AddPoint(pad, 290, 0.55);
    std::vector<AutomationPoint>& arp = c.Score.Tracks[TrackArp].Brightness;
    AddPoint(arp, 244, 0.2);
    AddPoint(arp, 290, 0.7);
}

void ComposeCredits(Composer& c) {
    // 290..310: the credits, over Dm Bb Gm A: the second drop's melody foretold on bells and
    // the soft lead over kick and hats, winding down; A leads into the calm middle.
    AddImpact(c, 290, 0.6);
    AddCrash(c, 290, 0.7);
    AddDrums(c, 290, 306, DrumStyle{true, false, false, false, 1, true, false}, 0.85);
    AddBass(c, 290, 306, BassStyle::Octaves, 0.7);
    AddBass(c, 306, 310, BassStyle::Sub, 0.6);
    AddPads(c, 290, 310, 0, 0.55);
    PlayTheme(c, Second, 290, 12, 0.6, 0, false, TrackBell);
    PlayTheme(c, Second, 290, 0, 0.55, 2);
    AddNote(c, TrackEffects, 304, 6, 0, 0.45, 5);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 290, 0.6);
    AddPoint(pad, 310, 0.25);
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 290, 0.5);
}

void ComposeStoneCircle(Composer& c) {
    // 310..382: the stone circle at night, the calm middle: glass pads, the bell melody, a
    // soft heartbeat from 342, the climb back from 366, and from 374 a breakdown without kick
    // and bass into the drop.
    AddNote(c, TrackDrone, 310, 72, 29, 0.6);
    AddPads(c, 310, 382, 1, 0.75);
    AddBass(c, 310, 374, BassStyle::Sub, 0.4);
    PlayTheme(c, Dream, 310, 0, 0.9, 0, false, TrackBell);
    PlayTheme(c, Dream, 342, 12, 0.65, 0, false, TrackBell);
    PlayPhrase(c, TrackLead, Dream, 17, 342, 0, 0.5, 2);
    AddArp(c, 342, 382, 12, 0.3, 1);
    for (int beat = 342; beat < 374; beat += beat < 366 ? 2 : 1)
        AddNote(c, TrackKick, beat, 0.5, 0, beat % 4 == 2 ? 0.6 : 0.75, 1);
    AddDrums(c, 350, 374, DrumStyle{false, false, false, false, 0, true, false}, 0.55);
    AddDrums(c, 366, 382, DrumStyle{false, false, false, false, 1, false, false}, 0.7);
    // A high ping as each subtitle appears (DemoTime 15800, 16300, ... every 500), E6 sits
    // in every chord there; a falling sparkle under "dimension".
    for (int beat = 316; beat <= 356; beat += 10)
        AddNote(c, TrackBell, beat, 1, 88, 0.35);
    const int sparkle[4] = {86, 83, 79, 76};
    for (int i = 0; i < 4; ++i)
        AddNote(c, TrackBell, 366 + 0.5 * i, 0.5, sparkle[i], 0.45);
    AddSnareRoll(c, 374, 381, 0.2, 0.85);
    AddRiser(c, 370, 381, 0.65);
    AddSwell(c, 377, 381, 0.6);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 310, 0.3);
    AddPoint(pad, 342, 0.45);
    AddPoint(pad, 366, 0.5);
    AddPoint(pad, 382, 0.9);
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 342, 0.4);
    AddPoint(lead, 374, 0.5);
    std::vector<AutomationPoint>& arp = c.Score.Tracks[TrackArp].Brightness;
    AddPoint(arp, 342, 0.15);
    AddPoint(arp, 382, 0.8);
}

void ComposeSecondRoom(Composer& c) {
    // 382..462: the second room, the second drop, in D minor (Dm Bb Gm A): its own melody
    // twice, the second time with the counter-line, over a broken kick (1, the and of 2, the
    // and of 3) tuned to D and a bass in the melody's 3+3+2; 414..430 a break without kick and
    // bass on the same chords, the melody on the soft lead; 430..446 back in A minor, the B
    // part over Am G F E, four on the floor; 446..462 the climb without kick and bass into
    // the finale.
    AddImpact(c, 382);
    AddCrash(c, 382, 1.0);
    AddDrums(c, 382, 414, DrumStyle{true, false, true, true, 3, false, true, true});
    AddBass(c, 382, 414, BassStyle::Syncopated, 0.95);
    AddPads(c, 382, 462, 0, 0.7);
    AddArp(c, 382, 414, 0, 0.4);
    PlayTheme(c, Second, 382, 0, 0.95, 1);
    PlayTheme(c, Second, 398, 0, 0.95, 1);
    AddCounterLine(c, 398, 414, 0.4);

    AddCrash(c, 414, 0.7);
    AddDrums(c, 414, 430, DrumStyle{false, false, false, false, 1, true, false}, 0.7);
    AddArp(c, 414, 430, 0, 0.35, 1);
    PlayTheme(c, Second, 414, 0, 0.75, 2);
    AddSnareRoll(c, 426, 430, 0.2, 0.75);
    AddRiser(c, 422, 430, 0.55);

    AddImpact(c, 430, 0.8);
    AddCrash(c, 430, 1.0);
    AddDrums(c, 430, 446, DrumStyle{true, false, true, true, 3, true, true});
    AddBass(c, 430, 446, BassStyle::Rolling, 1.0);
    AddArp(c, 430, 446, 0, 0.45, 1);
    PlayTheme(c, ThemeB, 430, 0, 0.95, 1, true);
    AddCounterLine(c, 430, 446, 0.45);

    AddDrums(c, 446, 454, DrumStyle{false, false, false, false, 2, false, false}, 0.6);
    AddSnareRoll(c, 454, 461, 0.3, 1.0);
    AddRiser(c, 446, 461, 0.55);
    AddSwell(c, 457, 461, 0.6);
    AddArp(c, 446, 462, 12, 0.4, 1);
    const int climb[4] = {77, 81, 83, 80}; // over Dm F G E
    for (int i = 0; i < 4; ++i) {
        AddNote(c, TrackLead, 446 + 4 * i, 1.9, climb[i], 0.8, 1);
        AddNote(c, TrackLead, 448 + 4 * i, 1.9, climb[i] + (i == 3 ? 3 : 2), 0.85, 1);
    }
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 382, 0.8);
    AddPoint(lead, 414, 0.8);
    AddPoint(lead, 416, 0.5);
    AddPoint(lead, 430, 0.85);
    AddPoint(lead, 446, 0.6);
    AddPoint(lead, 462, 1.0);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 382, 0.8);
    AddPoint(pad, 414, 0.5);
    AddPoint(pad, 430, 0.85);
    AddPoint(pad, 446, 0.4);
    AddPoint(pad, 462, 1.0);
    std::vector<AutomationPoint>& arp = c.Score.Tracks[TrackArp].Brightness;
    AddPoint(arp, 382, 0.6);
    AddPoint(arp, 446, 0.2);
    AddPoint(arp, 462, 0.9);
}

void ComposeFinale(Composer& c) {
    // 462..510: the cube flight, the finale a whole tone higher: 462..478 the theme with its
    // harmony over the loop in B minor (Bm G D A), four on the floor with a ride on every
    // beat; 478..494 the second drop's melody a tone up over Em C Am B, a galloping bass,
    // the counter-line; 494..502 the answer over a half-time kick and the sub bass, the pads
    // closed; 502..510 the band again, into the logo.
    AddImpact(c, 462);
    AddCrash(c, 462, 1.0);
    AddCrash(c, 478, 0.8);
    AddCrash(c, 494, 0.6);
    AddCrash(c, 502, 0.8);
    AddDrums(c, 462, 494, DrumStyle{true, false, true, true, 4, false, true});
    AddDrums(c, 494, 502, DrumStyle{true, true, false, false, 1, true, false}, 0.85);
    AddDrums(c, 502, 510, DrumStyle{true, false, true, true, 3, true, true});
    AddBass(c, 462, 478, BassStyle::Rolling, 1.0);
    AddBass(c, 478, 494, BassStyle::Gallop, 1.0);
    AddBass(c, 494, 502, BassStyle::Sub, 0.5);
    AddBass(c, 502, 510, BassStyle::Rolling, 1.0);
    AddPads(c, 462, 510, 0, 0.75);
    AddArp(c, 462, 494, 0, 0.45);
    AddArp(c, 502, 510, 0, 0.45);
    PlayTheme(c, Theme, 462, 2, 0.95, 1, true);
    PlayTheme(c, Second, 478, 2, 0.95, 1, true);
    PlayTheme(c, Answer, 494, 2, 0.95, 1);
    PlayTheme(c, Answer, 494, 14, 0.45, 0, false, TrackBell);
    AddCounterLine(c, 478, 494, 0.45);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 462, 1.0);
    AddPoint(pad, 493.5, 0.95);
    AddPoint(pad, 494.5, 0.3);
    AddPoint(pad, 501.5, 0.5);
    AddPoint(pad, 502, 0.95);
    AddPoint(pad, 510, 0.9);
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 510, 0.95);
}

void ComposeEnding(Composer& c) {
    // 510..526: the logo: the theme's variation once more; the band stops at 518 for the three
    // stabs on the logo's lines (beats 519, 519.5, 520); a run on the dominant into the final
    // hit on 526, where the logo starts to fade; then the last chord rings out to the end.
    for (int track : {TrackKick, TrackSnare, TrackHats, TrackBass, TrackArp})
        Silence(c, track, 509.5, 510); // half a beat of breath before the logo
    AddImpact(c, 510, 0.7);
    AddCrash(c, 510, 0.9);
    AddDrums(c, 510, 518, DrumStyle{true, false, true, true, 3, false, true});
    AddBass(c, 510, 518, BassStyle::Rolling, 0.95);
    AddPads(c, 510, 526, 0, 0.7);
    AddArp(c, 510, 518, 0, 0.4);
    PlayPhrase(c, TrackLead, ThemeVariation, 14, 510, 2, 0.9, 1); // its first two bars
    AddNote(c, TrackLead, 518, 1, 78, 0.85, 1);
    const double stabs[3] = {519, 519.5, 520};
    for (int i = 0; i < 3; ++i) {
        for (int tone : Chords[ChordD].Tones)
            AddNote(c, TrackBell, stabs[i], 0.4, tone + 12, 0.5 + 0.1 * i);
        AddNote(c, TrackEffects, stabs[i], 0.5, 98 + 2 * i, 0.35, 4);
        AddNote(c, TrackKick, stabs[i], 0.5, KickPitch(stabs[i]), 0.9);
        AddNote(c, TrackSnare, stabs[i], 0.5, 0, 0.7 + 0.1 * i, 1);
        AddNote(c, TrackLead, stabs[i], 0.4, 78 + 2 * i + (i == 2), 0.9, 1);
    }
    AddCrash(c, 520, 0.7);
    for (int beat = 521; beat < 525; ++beat)
        AddNote(c, TrackKick, beat, 0.5, KickPitch(beat), 0.9);
    AddBass(c, 522, 525, BassStyle::Pulse, 0.9);
    // The run breaks off half a beat before the hit: a breath, then the last chord.
    AddSnareRoll(c, 522, 525.5, 0.3, 0.95);
    AddRiser(c, 520, 525.5, 0.7);
    AddNote(c, TrackLead, 522, 3.4, 78, 0.85, 1);

    AddHit(c, 526, ChordBm, 1.0, 98);
    AddPads(c, 526, 544, 0, 0.75);
    AddNote(c, TrackBass, 526, 16, 35, 0.7, 2);
    AddNote(c, TrackLead, 526, 8, 83, 0.8, 1);
    AddNote(c, TrackDrone, 526, 16, 35, 0.8);
    PlayPhrase(c, TrackBell, Dream, 8, 527, 2, 0.55, 0);
    AddArp(c, 530, 538, 12, 0.3, 1);
    std::vector<AutomationPoint>& master = c.Score.MasterVolume;
    AddPoint(master, 525.4, 1.0); // the breath
    AddPoint(master, 525.5, 0.35);
    AddPoint(master, 525.95, 0.35);
    AddPoint(master, 526, 1.0);
    AddPoint(master, 532, 0.85);
    AddPoint(master, 536, 0.6);
    AddPoint(master, 540, 0.3);
    AddPoint(master, 542, 0.1);
    AddPoint(master, 543.5, 0.0);
    std::vector<AutomationPoint>& pad = c.Score.Tracks[TrackPad].Brightness;
    AddPoint(pad, 526, 0.8);
    AddPoint(pad, 544, 0.25);
    std::vector<AutomationPoint>& lead = c.Score.Tracks[TrackLead].Brightness;
    AddPoint(lead, 526, 0.9);
    AddPoint(lead, 534, 0.4);
}

// The song's dynamics on the master: builds below the drops, the calm middle softer.
// Changes ramp over a quarter beat, never stepping the level of a sounding signal.
void ShapeDynamics(Composer& c) {
    struct Level {
        double Beat, Value;
    };
    // Each drop is preceded by a breath: the last beat before it at -16 dB, reverb tails
    // included, so the hit comes out of near silence.
    static const Level levels[] = {
        {0, 0.9},       {55.75, 0.9}, {56, 0.62},     {88, 0.82},  {89.75, 0.82},  {90, 0.92},
        {119.75, 0.95}, {120, 0.88},  {131.75, 0.88}, {132, 0.45}, {144.9, 0.56},  {145, 0.16},
        {145.95, 0.16}, {146, 1.0},   {185.75, 1.0},  {186, 0.72}, {201.75, 0.74}, {202, 0.92},
        {219.75, 0.92}, {220, 0.5},   {227.75, 0.56}, {228, 0.85}, {289.75, 0.82}, {290, 0.85},
        {309.75, 0.85}, {310, 0.9},   {373.75, 0.9},  {374, 0.48}, {380.9, 0.56},  {381, 0.16},
        {381.95, 0.16}, {382, 1.0},   {413.75, 1.0},  {414, 0.72}, {429.75, 0.8},  {430, 1.0},
        {445.75, 1.0},  {446, 0.34},  {460.9, 0.44},  {461, 0.16}, {461.95, 0.16}, {462, 1.0},
        {493.75, 1.0},  {494, 0.4},   {501.75, 0.5},  {502, 1.0},  {509.4, 1.0},   {509.5, 0.45},
        {509.95, 0.45}, {510, 1.0},
    };
    for (const Level& level : levels)
        AddPoint(c.Score.MasterVolume, level.Beat, level.Value);
    // The 50 ms before the hits that follow a swell or a ringing stab dip by 5 dB, so that
    // the hit's attack stands out (the streaks' cut, the logo's second and third lines).
    for (const double hit : {166.75, 519.5, 520.0}) {
        AddPoint(c.Score.MasterVolume, hit - 0.2, 1.0);
        AddPoint(c.Score.MasterVolume, hit - 0.12, 0.55);
        AddPoint(c.Score.MasterVolume, hit - 0.02, 0.55);
        AddPoint(c.Score.MasterVolume, hit, 1.0);
    }
}

void SortLane(std::vector<AutomationPoint>& lane) {
    std::stable_sort(
        lane.begin(), lane.end(),
        [](const AutomationPoint& a, const AutomationPoint& b) { return a.Frame < b.Frame; });
}

void ComposeSong(Composer& c) {
    ShapeDynamics(c);
    ComposeIntro(c);
    ComposeBuild(c);
    ComposeGroove(c);
    ComposeRise(c);
    ComposeDrop(c);
    ComposeCheckerCube(c);
    ComposeFirstRoom(c);
    ComposeCredits(c);
    ComposeStoneCircle(c);
    ComposeSecondRoom(c);
    ComposeFinale(c);
    ComposeEnding(c);
}

} // namespace

std::int64_t MusicFrameOfBeat(double beat) {
    constexpr int last = int(sizeof TempoMap / sizeof TempoMap[0]) - 1;
    int i = 0;
    while (i + 1 < last && beat >= TempoMap[i + 1].Beat)
        ++i;
    const TempoPin& a = TempoMap[i];
    const TempoPin& b = TempoMap[i + 1];
    const double seconds =
        a.Seconds + (beat - a.Beat) * (b.Seconds - a.Seconds) / (b.Beat - a.Beat);
    return std::int64_t(std::llround(seconds * MusicSampleRate));
}

std::vector<double> MusicBarStarts() {
    std::vector<double> starts;
    for (const SectionPlan& section : Sections)
        for (int beat = section.Start; beat < section.End; beat += 4)
            starts.push_back(beat);
    starts.push_back(MusicBeats);
    return starts;
}

void ComposeMusic(MusicScore& score) {
    SetUpTracks(score);
    Composer c{score, {}, MakeRandom(0x5eed)};
    LayOutBars(c);
    ComposeSong(c);
    for (MusicTrack& track : score.Tracks) {
        std::vector<MusicNote>& notes = track.Notes;
        notes.erase(std::remove_if(notes.begin(), notes.end(),
                                   [](const MusicNote& n) { return n.Velocity <= 0; }),
                    notes.end());
        std::stable_sort(notes.begin(), notes.end(),
                         [](const MusicNote& a, const MusicNote& b) { return a.Start < b.Start; });
        SortLane(track.Brightness);
        SortLane(track.Volume);
    }
    SortLane(score.MasterVolume);
}
