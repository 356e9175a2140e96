#!/usr/bin/python3
"""How often the string detection moves a reading an octave back to its
string, on the accuracy corpus's notes of stringed instruments.

For every rendered note that is an open string of an instrument preset
(guitar notes for "Guitar (standard)", bass for "Bass (4-string)", cello and
violin for theirs), quintavo-analyze runs with that instrument, and the frames
from --from to --to seconds are counted: read as their own string directly,
moved back from an octave off (the estimator's octave mistake), given to
another string, or to none.

  python3 bench/accuracy/string_rescue.py --analyzer build/src/analyze/quintavo-analyze \\
      --corpus build/accuracy-corpus
"""
import argparse
import csv
import glob
import io
import math
import os
import subprocess

# Corpus instrument directory -> (preset, open strings as note numbers, C0 = 0).
INSTRUMENTS = {
    "nylon_guitar": ("Guitar (standard)", [28, 33, 38, 43, 47, 52]),
    "steel_guitar": ("Guitar (standard)", [28, 33, 38, 43, 47, 52]),
    "electric_guitar_clean": ("Guitar (standard)", [28, 33, 38, 43, 47, 52]),
    "acoustic_bass": ("Bass (4-string)", [16, 21, 26, 31]),
    "electric_bass_finger": ("Bass (4-string)", [16, 21, 26, 31]),
    "cello": ("Cello", [24, 31, 38, 45]),
    "violin": ("Violin", [43, 50, 57, 64]),
}
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
ESTIMATORS = {
    "Autocorrelation (first start)": [],
    "Harmonic Fit (preset)": ["--algorithm", "Harmonic Fit", "--window", "Blackman-Harris",
                              "--threshold-factor", "0.2", "--min-frequency", "40",
                              "--max-frequency", "2100", "--cutoff", "2500"],
}


def note_text(number):
    return NAMES[number % 12] + str(number // 12)


def hz(number):
    return 440.0 * 2.0 ** ((number - 57) / 12.0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--analyzer", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--from", dest="start", type=float, default=0.25)
    parser.add_argument("--to", dest="end", type=float, default=1.0)
    args = parser.parse_args()

    print("| estimator | notes | frames | own string | rescued from an octave | other string | no string |")
    print("|---|---|---|---|---|---|---|")
    for estimator, options in ESTIMATORS.items():
        counts = {"notes": 0, "frames": 0, "own": 0, "rescued": 0, "other": 0, "none": 0}
        for directory, (preset, strings) in INSTRUMENTS.items():
            for string in strings:
                midi = string + 12  # the corpus names files by MIDI note
                pattern = os.path.join(args.corpus, "instruments", "**", directory,
                                       "n%03d_*.wav" % midi)
                for path in sorted(glob.glob(pattern, recursive=True)):
                    out = subprocess.run(
                        [args.analyzer, "--instrument", preset] + options + [path],
                        check=True, capture_output=True, text=True).stdout
                    counts["notes"] += 1
                    for row in csv.DictReader(io.StringIO(out)):
                        t = float(row["time_s"])
                        if t < args.start or t > args.end or not row["frequency_hz"]:
                            continue
                        counts["frames"] += 1
                        if row["string"] != note_text(string):
                            counts["other" if row["string"] else "none"] += 1
                            continue
                        cents = 1200.0 * math.log2(float(row["frequency_hz"]) / hz(string))
                        counts["rescued" if abs(cents) > 600 else "own"] += 1
        frames = max(counts["frames"], 1)
        share = lambda key: "%d (%.1f %%)" % (counts[key], 100.0 * counts[key] / frames)
        print("| %s | %d | %d | %s | %s | %s | %s |" % (
            estimator, counts["notes"], counts["frames"], share("own"), share("rescued"),
            share("other"), share("none")))


if __name__ == "__main__":
    main()
