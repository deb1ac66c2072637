#!/usr/bin/python3
"""measure_music.py - the music's figures as a listener of demo music hears them.

Usage: tools/datagen/measure_music.py FILE.mp3 [--plots DIR] [--stems BUILD/tools/datagen/musicstems]

Prints, for the generated track (loudness from ffmpeg's EBU R128 meter, ebur128=peak=true;
momentary M is the 400 ms window ending at the meter's time, short-term S the 3 s one):
  - the file: length, bit rate and the lowpass written in its LAME tag;
  - integrated loudness and true peak;
  - the lift of each drop: mean M of the 4 s after the cut minus that of the 4 s before
    (windows wholly on their side of the cut);
  - the breath before each drop: mean M of the windows inside the last 0.5 s before the cut
    minus the mean M of the drop's first 2 s;
  - the 5th-95th percentile spread of S over 73-145 s and 231-263 s;
  - harmony: the chord of every bar (2 s, the score's tempo map) from the chroma of the mid
    signal (80 Hz-2 kHz) against the 24 major and minor triads; the bars on the main loop's
    chords (Am F C G, and Bm G D A from the finale at 231 s on), the chords of the finale and of the last bars (the key change and
    the tonic at the end);
  - the hits on the cuts: for each cut the schedule makes, the strongest onset in the quarter
    second around it (+-125 ms); the cut has a prominent hit when that onset lies within
    +-20 ms of it;
  - band powers of the mid signal (L+R)/2: the share of 20-160 Hz below 40 Hz, and the
    third-octave bands of 1-12.5 kHz against a -4.5 dB/octave line fitted to 100-1600 Hz.
With --stems it also runs the given musicstems program (built with the tests), which renders
the score's stems: the backbeat against the kick (K-weighted), the kick's fundamental, the
bass's power below 40 Hz, and the kick patterns of the sections. With --plots DIR it writes
DIR/music-loudness.png (short-term and momentary loudness with the scene cuts marked) and
DIR/music-sonogram.jpg (the whole track).

Needs ffmpeg and numpy (Debian: ffmpeg, python3-numpy). The numbers depend only on the file.
"""
import re
import subprocess
import sys

import numpy as np

RATE = 44100
# Scene cuts in seconds (DemoTime / 100 of the first frame of the new picture, from the
# schedule's windows): the globe, the star wipe, the target, the star stream, the title, the
# streaks, the first room, the credits, the stone circle, the second room, the cube flight,
# the logo, the logo's three text lines and the start of its fade.
CUTS = [28.11, 45.01, 47.01, 55.01, 73.11, 83.41, 114.01, 145.01, 155.01, 191.01, 231.01,
        255.01, 259.58, 259.84, 260.10, 263.10]
# The cuts whose hits the tests pin (red in the plot); the cross-fades' starts and ends.
HIT_CUTS = [28.11, 73.11, 83.41, 259.58, 259.84, 260.10, 263.10]
FADES = [60.0, 70.01, 90.0, 93.0, 267.19]
DROPS = [73.11, 191.01, 231.01]
SPREADS = [(73.0, 145.0), (231.0, 263.0)]
# The score's sections (first beats; its bars run 4 beats from each, a section's last bar
# shorter when it does not fill 4) and tempo map (beat, seconds).
SECTIONS = [0, 56, 90, 120, 146, 186, 228, 290, 310, 382, 462, 510, 526, 544]
TEMPO = [(0, 0), (56, 28.11), (90, 45.0), (120, 60.0), (146, 73.11), (166.75, 83.41),
         (186, 93.0), (510, 255.0), (519, 259.58), (520, 260.10), (526, 263.10), (544, 272.0)]
NOTES = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
LOOP = {"Am", "F", "C", "G"}
LOOP_FINALE = {"Bm", "G", "D", "A"}
FINALE = 231.01


def decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-ac", "2",
                          "-ar", str(RATE), "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(np.float64)


def r128(path):
    """Integrated loudness, true peak, and the momentary and short-term loudness every 0.1 s
    (the times are the ends of their windows)."""
    log = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-v", "verbose", "-i", path,
                          "-af", "ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    times, momentary, short = [], [], []
    for m in re.finditer(r"t: *([0-9.]+) .*?M: *(-?[0-9.inf]+) S: *(-?[0-9.inf]+)", log):
        times.append(float(m.group(1)))
        momentary.append(float(m.group(2)) if "inf" not in m.group(2) else -120.0)
        short.append(float(m.group(3)) if "inf" not in m.group(3) else -120.0)
    summary = log[log.rfind("Summary:"):]
    integrated = float(re.search(r"I: *(-?[0-9.]+) LUFS", summary).group(1))
    peak = float(re.search(r"Peak: *(-?[0-9.inf]+) dBFS", summary).group(1))
    return integrated, peak, np.array(times), np.array(momentary), np.array(short)


def mean_momentary(times, momentary, lo, hi):
    """Mean M of the 400 ms windows that lie wholly inside [lo, hi] seconds."""
    inside = (times - 0.4 >= lo - 0.002) & (times <= hi + 0.002)
    return float(np.mean(np.maximum(momentary[inside], -70.0)))


def mp3_facts(path):
    """Bit rate (kbit/s, from the file's size and length) and the lowpass (Hz) that LAME
    wrote into its tag."""
    data = open(path, "rb").read()
    lame = data.find(b"LAME", 0, 400)
    lowpass = data[lame + 10] * 100 if lame >= 0 else 0
    return data, lowpass


def rise_curve(x, start, end):
    """Rise in dB of the 10 ms energy of x over its mean 10-30 ms earlier, every 1 ms from
    start (clipped at 0)."""
    hop, win = 44, 441
    seg = x[start:end] ** 2
    total = np.concatenate([[0.0], np.cumsum(seg)])
    idx = np.arange(0, len(seg) - win, hop)
    db = 10 * np.log10((total[idx + win] - total[idx]) / win + 1e-12)
    rise = np.zeros_like(db)
    for k in range(30, len(db)):
        rise[k] = max(0.0, db[k] - db[k - 30:k - 10].mean())
    return rise


def onsets_near(mono, cut, before, after):
    """The onset curve over [cut - before, cut + after]: the sum of the rises of the
    full-band and of the differentiated (attack) signal, every 1 ms; times and strengths."""
    start = int((cut - before - 0.05) * RATE)
    end = int((cut + after + 0.02) * RATE)
    attack = np.concatenate([[0.0], np.diff(mono[start:end])])
    rise = rise_curve(mono, start, end) + rise_curve(attack, 0, end - start)
    times = (start + np.arange(len(rise)) * 44) / RATE
    inside = (times >= cut - before) & (times <= cut + after)
    return times[inside], rise[inside]


def onset_near(mono, cut, before, after):
    """The strongest onset in [cut - before, cut + after]: its time and strength."""
    times, rise = onsets_near(mono, cut, before, after)
    k = int(np.argmax(rise))
    return float(times[k]), float(rise[k])


def band_powers(mid):
    n = 8192
    window = np.hanning(n)
    spectrum = np.zeros(n // 2 + 1)
    count = 0
    for i in range(0, len(mid) - n, n // 2):
        spectrum += np.abs(np.fft.rfft(mid[i:i + n] * window)) ** 2
        count += 1
    spectrum /= count
    freqs = np.fft.rfftfreq(n, 1.0 / RATE)
    return freqs, spectrum


def band(freqs, spectrum, lo, hi):
    return float(spectrum[(freqs >= lo) & (freqs < hi)].sum())


def third_octaves(freqs, spectrum, centres):
    """Power density (per Hz) of each third-octave band, dB."""
    return np.array([10 * np.log10(band(freqs, spectrum, c / 2 ** (1 / 6), c * 2 ** (1 / 6)) /
                                   (c * (2 ** (1 / 6) - 2 ** (-1 / 6)))) for c in centres])


def seconds_of_beat(beat):
    for (b0, s0), (b1, s1) in zip(TEMPO, TEMPO[1:]):
        if beat <= b1:
            return s0 + (beat - b0) * (s1 - s0) / (b1 - b0)
    return TEMPO[-1][1]


def bar_chords(mid):
    """The chord of each bar of the score: chroma of 80 Hz-2 kHz (8192-point frames, every half
    frame) summed over the bar, the best of the 24 triads by cosine; names and times."""
    n = 8192
    freqs = np.fft.rfftfreq(n, 1.0 / RATE)
    use = (freqs >= 80) & (freqs <= 2000)
    pitch_class = np.round(12 * np.log2(freqs[use] / 440.0)).astype(int) % 12 + 9
    pitch_class %= 12
    window = np.hanning(n)
    templates, names = [], []
    for root in range(12):
        for name, third in (("", 4), ("m", 3)):
            t = np.zeros(12)
            t[[root, (root + third) % 12, (root + 7) % 12]] = 1
            templates.append(t / np.linalg.norm(t))
            names.append(NOTES[root] + name)
    templates = np.array(templates)
    chords = []
    starts = [b for first, end in zip(SECTIONS, SECTIONS[1:]) for b in range(first, end, 4)]
    for beat, end in zip(starts, starts[1:] + [SECTIONS[-1]]):
        lo, hi = seconds_of_beat(beat), seconds_of_beat(end)
        chroma = np.zeros(12)
        for i in range(int(lo * RATE), int(hi * RATE) - n, n // 2):
            power = np.abs(np.fft.rfft(mid[i:i + n] * window))[use] ** 2
            chroma += np.bincount(pitch_class, weights=power, minlength=12)
        chroma = np.sqrt(chroma)
        chroma /= np.linalg.norm(chroma) + 1e-12
        chords.append((lo, names[int(np.argmax(templates @ chroma))]))
    return chords


def loudness_plot(times, momentary, short, path):
    w, h = 1600, 500
    left, top, bottom = 60, 20, 40
    img = np.full((h, w, 3), 255, np.uint8)
    lo, hi = -40.0, -4.0
    duration = max(times[-1], 272.0)

    def x_of(t):
        return int(left + (w - left - 10) * t / duration)

    def y_of(v):
        v = min(max(v, lo), hi)
        return int(top + (h - top - bottom) * (hi - v) / (hi - lo))

    for v in range(int(lo), int(hi) + 1, 4):
        img[y_of(v), left:w - 10] = (225, 225, 225)
    for cut in CUTS + FADES:
        colour = (230, 120, 120) if cut in CUTS else (150, 150, 230)
        img[top:h - bottom, x_of(cut)] = colour
    for values, colour in ((momentary, (170, 200, 170)), (short, (0, 0, 0))):
        prev = None
        for t, v in zip(times, values):
            p = (x_of(t), y_of(v))
            if prev:
                y0, y1 = sorted((prev[1], p[1]))
                img[y0:y1 + 1, prev[0]:p[0] + 1] = colour
            prev = p
    font = "fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    labels = [f"drawtext={font}:fontsize=13:x=4:y={y_of(v) - 7}:text='{v} LUFS'"
              for v in range(int(lo), int(hi) + 1, 8)]
    labels += [f"drawtext={font}:fontsize=13:x={x_of(t) - 8}:y={h - bottom + 6}:text='{t}'"
               for t in range(0, 273, 20)]
    labels.append(f"drawtext={font}:fontsize=14:x=70:y=24:text='short-term (3 s, black) and "
                  "momentary (0.4 s, green) loudness, LUFS; red\\: scene cuts, blue\\: "
                  "cross-fades and the closing fade; seconds'")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    f"{w}x{h}", "-i", "-", "-vf", ",".join(labels), "-frames:v", "1", path],
                   input=img.tobytes(), check=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    path = sys.argv[1]
    plots = sys.argv[sys.argv.index("--plots") + 1] if "--plots" in sys.argv else None
    integrated, peak, times, momentary, short = r128(path)
    samples = decode(path)
    mid = 0.5 * (samples[:, 0] + samples[:, 1])
    data, lowpass = mp3_facts(path)
    seconds = len(samples) / RATE
    print(f"length                  {len(samples)} frames ({seconds:.3f} s)")
    print(f"MP3                     {8 * len(data) / seconds / 1000:.0f} kbit/s, "
          f"lowpass {lowpass} Hz (LAME tag)")
    print(f"integrated loudness     {integrated:.1f} LUFS")
    print(f"true peak               {peak:.1f} dBTP")
    for drop in DROPS:
        lift = (mean_momentary(times, momentary, drop, drop + 4) -
                mean_momentary(times, momentary, drop - 4, drop))
        breath = (mean_momentary(times, momentary, drop - 0.5, drop) -
                  mean_momentary(times, momentary, drop, drop + 2))
        print(f"drop at {drop:6.2f} s        lift {lift:+.1f} LU (M, 4 s after - 4 s before), "
              f"breath {breath:+.1f} LU (M, last 0.5 s - first 2 s)")
    for lo, hi in SPREADS:
        s = short[(times >= lo) & (times <= hi)]
        spread = np.percentile(s, 95) - np.percentile(s, 5)
        print(f"spread {lo:.0f}-{hi:.0f} s       {spread:.1f} LU (S, 5th-95th percentile)")
    chords = bar_chords(mid)
    on_loop = sum(1 for t, c in chords if c in (LOOP_FINALE if t >= FINALE - 0.1 else LOOP))
    print(f"bars on the main loop   {on_loop} of {len(chords)} "
          f"({100 * on_loop / len(chords):.0f} %)")
    finale = [c for t, c in chords if FINALE - 0.1 <= t < 255]
    print(f"finale's chords         " +
          " ".join(f"{c}:{finale.count(c)}" for c in sorted(set(finale), key=finale.count,
                                                               reverse=True)))
    print(f"last bars               {' '.join(c for _, c in chords[-5:])}")
    print("chords of the bars      " + " ".join(c for _, c in chords))
    marked = 0
    for cut in CUTS:
        t, rise = onset_near(mid, cut, 0.125, 0.125)
        hit = abs(t - cut) <= 0.020
        marked += hit
        times_near, rises = onsets_near(mid, cut, 0.125, 0.125)
        other = rises[np.abs(times_near - cut) > 0.020]
        print(f"cut at {cut:6.2f} s        strongest onset {1000 * (t - cut):+5.0f} ms "
              f"(rise {rise:.0f} dB, elsewhere {other.max():.0f} dB) "
              f"{'hit' if hit else 'WEAK'}")
    print(f"cuts with a hit         {marked} of {len(CUTS)}")
    freqs, spectrum = band_powers(mid)
    sub = band(freqs, spectrum, 20, 40) / band(freqs, spectrum, 20, 160)
    print(f"below 40 Hz             {100 * sub:.0f} % of 20-160 Hz")
    fit_centres = np.array([100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600])
    fit_levels = third_octaves(freqs, spectrum, fit_centres)
    octaves = np.log2(fit_centres / 1000.0)
    offset = float(np.mean(fit_levels + 4.5 * octaves))
    top = np.array([1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500,
                    16000])
    deviation = third_octaves(freqs, spectrum, top) - (offset - 4.5 * np.log2(top / 1000))
    print("1-16 kHz vs -4.5 dB/oct " +
          " ".join(f"{c}:{d:+.1f}" for c, d in zip(top, deviation)) + " dB")
    print(f"worst 1-12.5 kHz        {np.max(np.abs(deviation[:-1])):.1f} dB")
    if "--stems" in sys.argv:
        stems = sys.argv[sys.argv.index("--stems") + 1]
        print(subprocess.run([stems], check=True, capture_output=True, text=True).stdout, end="")
    if plots:
        loudness_plot(times, momentary, short, f"{plots}/music-loudness.png")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path, "-lavfi",
                        "showspectrumpic=s=1600x600:mode=combined:scale=log:fscale=log:"
                        "legend=1:drange=90", "-q:v", "4", f"{plots}/music-sonogram.jpg"],
                       check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
