// musicstems.cpp - figures of the music's stems that the mixed file cannot give: the
// backbeat's loudness against the kick's, the kick's fundamental, the bass's share of power
// below 40 Hz, and the kick patterns of the bars (16 steps, from the score's notes). Composes and
// renders the score as the generator does (no file is read or written);
// tools/datagen/measure_music.py runs it with --stems.
//
// Usage: musicstems   (prints one figure a line)
#include <algorithm>
#include <complex>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "musicscore.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The score with only the notes of one track.
std::unique_ptr<MusicScore> OnlyTrack(const MusicScore& score, int track) {
    std::unique_ptr<MusicScore> only = std::make_unique<MusicScore>(score);
    for (int t = 0; t < MusicTrackCount; ++t)
        if (t != track) only->Tracks[t].Notes.clear();
    return only;
}

// The mid signal (L + R) / 2 of seconds of score rendered from frame first.
std::vector<double> RenderMid(const MusicScore& score, std::int64_t first, double seconds) {
    const std::int64_t count = std::int64_t(seconds * MusicSampleRate);
    std::vector<float> stereo(std::size_t(count) * 2);
    RenderMusic(score, first, count, stereo.data());
    std::vector<double> mid(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < mid.size(); ++i)
        mid[i] = 0.5 * (double(stereo[2 * i]) + stereo[2 * i + 1]);
    return mid;
}

double KWeightedDecibels(const std::vector<double>& x) {
    KWeighting k = MakeKWeighting();
    double energy = 0;
    for (double s : x) {
        const double y = NextKWeighted(k, s);
        energy += y * y;
    }
    return 10 * std::log10(energy / double(x.size()) + 1e-30);
}

// Power of x at hz (a single DFT bin, every step-th sample).
double PowerAt(const std::vector<double>& x, double hz, std::size_t step) {
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < x.size(); i += step)
        sum += x[i] * std::polar(1.0, -2 * Pi * hz * double(i) / MusicSampleRate);
    return std::norm(sum);
}

// The kick pattern of every 4-beat bar of the score: 'x' a club kick on the sixteenth, 'o' a soft
// or long one, '.' none; the patterns of four bars or more (the sections' own, not their fills)
// with their bar counts and the pitches of their club kicks, and the bars that hold a ride or
// shaker.
void PrintKickPatterns(const MusicScore& score) {
    std::map<std::string, int> patterns;
    std::map<std::string, std::string> pitchesOf;
    int percussion = 0;
    const std::vector<double> bars = MusicBarStarts();
    for (std::size_t bar = 0; bar + 1 < bars.size(); ++bar) {
        if (bars[bar + 1] - bars[bar] < 4) continue; // the short bars before some cuts
        const std::int64_t first = MusicFrameOfBeat(bars[bar]);
        const std::int64_t last = MusicFrameOfBeat(bars[bar + 1]);
        std::string steps(16, '.'), pitches;
        for (const MusicNote& n : score.Tracks[TrackKick].Notes) {
            if (n.Start < first || n.Start >= last) continue;
            const int step = int(16.0 * double(n.Start - first) / double(last - first) + 0.5);
            if (step > 15) continue;
            steps[std::size_t(step)] = n.Kind == 0 ? 'x' : 'o';
            const std::string pitch = std::to_string(int(n.Pitch));
            if (n.Kind == 0 && pitches.find(pitch) == std::string::npos)
                pitches += (pitches.empty() ? "" : ",") + pitch;
        }
        if (steps.find('x') == std::string::npos) continue;
        ++patterns[steps];
        for (std::size_t at = 0; at < pitches.size();) {
            const std::size_t end = std::min(pitches.find(',', at), pitches.size());
            const std::string pitch = pitches.substr(at, end - at);
            std::string& known = pitchesOf[steps];
            if (known.find(pitch) == std::string::npos) known += (known.empty() ? "" : ",") + pitch;
            at = end + 1;
        }
        bool ride = false;
        for (const MusicNote& n : score.Tracks[TrackHats].Notes)
            ride = ride || (n.Start >= first && n.Start < last && (n.Kind == 3 || n.Kind == 2));
        percussion += ride;
    }
    int shown = 0;
    for (const auto& [pattern, bars] : patterns)
        if (bars >= 4) {
            std::printf("kick pattern            %s (%d bars, pitches %s)\n", pattern.c_str(), bars,
                        pitchesOf[pattern].c_str());
            ++shown;
        }
    std::printf("kick patterns           %d of four bars or more; %d kick bars with ride or "
                "shaker\n",
                shown, percussion);
}

} // namespace

int main() {
    std::unique_ptr<MusicScore> score = std::make_unique<MusicScore>();
    ComposeMusic(*score);
    // Four seconds from the first drop's second bar (beat 150).
    const std::int64_t drop = MusicFrameOfBeat(150);
    const double kick = KWeightedDecibels(RenderMid(*OnlyTrack(*score, TrackKick), drop, 4));
    const double backbeat = KWeightedDecibels(RenderMid(*OnlyTrack(*score, TrackSnare), drop, 4));
    std::printf("backbeat vs kick        %+.1f LU (K-weighted stems, 4 s of the first drop)\n",
                backbeat - kick);
    // The first kick of the drop alone: the strongest partial of its first 0.3 s.
    std::unique_ptr<MusicScore> lone = OnlyTrack(*score, TrackKick);
    MusicNote note{};
    for (const MusicNote& n : lone->Tracks[TrackKick].Notes)
        if (n.Start >= drop) {
            note = n;
            break;
        }
    note.Start = 0;
    lone->Tracks[TrackKick].Notes = {note};
    const std::vector<double> hit = RenderMid(*lone, 0, 0.3);
    double best = 0, bestHz = 0;
    for (double hz = 30; hz < 120; hz += 0.1) {
        const double power = PowerAt(hit, hz, 1);
        if (power > best) best = power, bestHz = hz;
    }
    std::printf("kick fundamental        %.1f Hz (A1 55.0, G1 49.0, F#1 46.2)\n", bestHz);
    // The bass alone: its power below 40 Hz against 20-300 Hz, on a 0.5 Hz grid.
    const std::vector<double> bass = RenderMid(*OnlyTrack(*score, TrackBass), drop, 3);
    double sub = 0, all = 0;
    for (double hz = 20; hz < 300; hz += 0.5) {
        const double power = PowerAt(bass, hz, 4);
        all += power;
        if (hz < 40) sub += power;
    }
    std::printf("bass below 40 Hz        %.0f %% of its 20-300 Hz power (3 s of the first drop)\n",
                100 * sub / all);
    PrintKickPatterns(*score);
    return 0;
}
