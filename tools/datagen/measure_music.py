#!/usr/bin/python3
"""measure_music.py - the music's figures as a listener of demo music hears them.

Usage: tools/datagen/measure_music.py FILE.mp3 [--plots DIR] [--stems BUILD/tools/datagen/musicstems]

Prints, for the generated track:
  - integrated loudness and true peak (ffmpeg's EBU R128 meter, ebur128=peak=true);
  - the lift of each drop: short-term loudness (3 s window) 2 s after the cut minus 2 s
    before it;
  - the 5th-95th percentile spread of the short-term loudness over 31-59 s and 194-262 s;
  - the onset of the hit nearest each cut that the music marks, against the cut;
  - band powers of the mid signal (L+R)/2: the share of 20-160 Hz below 40 Hz, and the
    third-octave bands of 2-6.3 kHz against a -4.5 dB/octave line fitted to 100-1600 Hz.
With --stems it also runs the given musicstems program (built with the tests), which renders
the score's stems: the backbeat against the kick (K-weighted), the kick's fundamental and the
bass's power below 40 Hz. With --plots DIR it writes DIR/music-loudness.png (short-term loudness with the scene cuts
marked) and DIR/music-sonogram.jpg (the whole track).

Needs ffmpeg and numpy (Debian: ffmpeg, python3-numpy). The numbers depend only on the file.
"""
import re
import subprocess
import sys

import numpy as np

RATE = 44100
# Scene cuts in seconds (DemoTime / 100 of the first frame of the new picture) that the
# music marks with a hit; the logo's three text lines; the closing fade's start.
HIT_CUTS = [28.11, 73.11, 83.41, 259.58, 259.84, 260.10, 263.10]
DROPS = [73.11, 191.00, 231.00]
SPREADS = [(31.0, 59.0), (194.0, 262.0)]
ALL_CUTS = [28.11, 45.01, 47.01, 55.01, 60.0, 70.01, 73.11, 83.41, 93.0, 114.0, 145.0,
            155.0, 191.0, 231.0, 255.0, 263.10, 267.91]


def decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-ac", "2",
                          "-ar", str(RATE), "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(np.float64)


def r128(path):
    """Integrated loudness, true peak, and the short-term loudness every 0.1 s."""
    log = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-v", "verbose", "-i", path,
                          "-af", "ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    times, short = [], []
    for m in re.finditer(r"t: *([0-9.]+) .*? S: *(-?[0-9.inf]+)", log):
        times.append(float(m.group(1)))
        short.append(float(m.group(2)) if "inf" not in m.group(2) else -120.0)
    summary = log[log.rfind("Summary:"):]
    integrated = float(re.search(r"I: *(-?[0-9.]+) LUFS", summary).group(1))
    peak = float(re.search(r"Peak: *(-?[0-9.inf]+) dBFS", summary).group(1))
    return integrated, peak, np.array(times), np.array(short)


def short_term_at(times, short, t):
    return float(short[np.argmin(np.abs(times - t))])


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


def onset_near(mono, cut, before, after):
    """The strongest onset in [cut - before, cut + after]: the largest sum of the rises of
    the full-band and of the differentiated (attack) signal; its time and strength."""
    start = int((cut - before - 0.05) * RATE)
    end = int((cut + after + 0.02) * RATE)
    attack = np.concatenate([[0.0], np.diff(mono)])
    rise = rise_curve(mono, start, end) + rise_curve(attack, start, end)
    times = (start + np.arange(len(rise)) * 44) / RATE
    inside = (times >= cut - before) & (times <= cut + after)
    k = int(np.argmax(np.where(inside, rise, -1)))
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


def loudness_plot(times, short, path):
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
    for cut in ALL_CUTS:
        img[top:h - bottom, x_of(cut)] = (230, 120, 120) if cut in HIT_CUTS else (150, 150, 230)
    prev = None
    for t, v in zip(times, short):
        p = (x_of(t), y_of(v))
        if prev:
            y0, y1 = sorted((prev[1], p[1]))
            img[y0:y1 + 1, prev[0]:p[0] + 1] = (0, 0, 0)
        prev = p
    labels = [f"drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fontsize=13:"
              f"x=4:y={y_of(v) - 7}:text='{v} LUFS'" for v in range(int(lo), int(hi) + 1, 8)]
    labels += [f"drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fontsize=13:"
               f"x={x_of(t) - 8}:y={h - bottom + 6}:text='{t}'" for t in range(0, 273, 20)]
    labels.append("drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:"
                  "fontsize=14:x=70:y=24:text='short-term loudness (3 s), LUFS; red\\: cuts "
                  "with a hit, blue\\: other scene changes; seconds'")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    f"{w}x{h}", "-i", "-", "-vf", ",".join(labels), "-frames:v", "1", path],
                   input=img.tobytes(), check=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    path = sys.argv[1]
    plots = sys.argv[sys.argv.index("--plots") + 1] if "--plots" in sys.argv else None
    integrated, peak, times, short = r128(path)
    samples = decode(path)
    mid = 0.5 * (samples[:, 0] + samples[:, 1])
    print(f"length                  {len(samples)} frames ({len(samples) / RATE:.3f} s)")
    print(f"integrated loudness     {integrated:.1f} LUFS")
    print(f"true peak               {peak:.1f} dBTP")
    for drop in DROPS:
        lift = short_term_at(times, short, drop + 2) - short_term_at(times, short, drop - 2)
        print(f"drop lift at {drop:6.2f} s  {lift:+.1f} LU")
    for lo, hi in SPREADS:
        s = short[(times >= lo) & (times <= hi)]
        spread = np.percentile(s, 95) - np.percentile(s, 5)
        print(f"spread {lo:.0f}-{hi:.0f} s        {spread:.1f} LU (5th-95th percentile)")
    for i, cut in enumerate(HIT_CUTS):
        before = 0.2 if 259 < cut < 261 else 0.45
        after = 0.1 if 259 < cut < 261 else 0.15
        t, rise = onset_near(mid, cut, before, after)
        print(f"hit at {cut:6.2f} s        onset {1000 * (t - cut):+5.0f} ms (rise {rise:.0f} dB)")
    freqs, spectrum = band_powers(mid)
    sub = band(freqs, spectrum, 20, 40) / band(freqs, spectrum, 20, 160)
    print(f"below 40 Hz             {100 * sub:.0f} % of 20-160 Hz")
    fit_centres = np.array([100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600])
    fit_levels = third_octaves(freqs, spectrum, fit_centres)
    octaves = np.log2(fit_centres / 1000.0)
    offset = float(np.mean(fit_levels + 4.5 * octaves))
    presence = np.array([2000, 2500, 3150, 4000, 5000, 6300])
    deviation = third_octaves(freqs, spectrum, presence) - (offset - 4.5 * np.log2(presence / 1000))
    print("2-6.3 kHz vs -4.5 dB/oct " +
          " ".join(f"{c}:{d:+.1f}" for c, d in zip(presence, deviation)) + " dB")
    if "--stems" in sys.argv:
        stems = sys.argv[sys.argv.index("--stems") + 1]
        print(subprocess.run([stems], check=True, capture_output=True, text=True).stdout, end="")
    if plots:
        loudness_plot(times, short, f"{plots}/music-loudness.png")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path, "-lavfi",
                        "showspectrumpic=s=1600x600:mode=combined:scale=log:fscale=log:"
                        "legend=1:drange=90", "-q:v", "4", f"{plots}/music-sonogram.jpg"],
                       check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
