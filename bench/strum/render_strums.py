#!/usr/bin/python3
"""Renders the strum corpus listed in strums.csv: strums of all open strings
of a guitar, a bass and a ukulele, each string detuned by a known amount,
for the benchmark of reading every string of a strum at once.

Two sets:

synthetic  plucked strings as additive partials: partial k of a string at
           k f sqrt(1 + B k^2) with a stiffness B drawn from the range
           measured on such strings (about 1e-5 for plain strings, a few
           1e-4 for wound ones), the amplitudes of a pluck at a random point
           of the string (|sin(pi k p)| / k), and each partial decaying at
           its own rate (rising with its frequency squared, as the losses of
           a real string do). The strum is rendered once and buried in white
           noise at 40, 20 and 10 dB SNR (the noise measured against the
           strum's power over the scored part).
rendered   the same kind of strum played by fluidsynth from the MuseScore
           General soundfont (Debian's musescore-general-soundfont), reverb
           and chorus off: each string on its own MIDI channel, detuned by
           pitch bend with the bend range set to two semitones by RPN 0, so
           the cents are exact. Each string is rendered alone and the strum
           mixed from those stems, so that the pitch of every string can be
           measured from its own stem (the frequency of its first partial):
           a sampled note is often a few cents off its key, and that is the
           truth it is scored against. A sampled note's pitch also wanders
           through the note (the attack sharp or flat of the loop, a loop
           at another pitch, beating layers): by 5 to 30 cents over the
           scored part on several of these strings. So the truth is also
           measured on each scored frame of the stem alone (the frames the
           benchmark reads, FRAME samples every HOP s), into
           truth_frames.csv; the benchmark scores frames of that length
           against it.
alone      every struck string of the rendered set on its own: its stem as
           it is in the strum, with the strum's own noise. What is lost in
           the strum against this is what the other strings cost; and every
           other string is unstruck here, so it shows what a player who
           plucks one string sees on the others.

Each strum detunes every string at random within +-40 cents, strikes the
strings in a random order 0-60 ms apart, at random levels from 0 to -18 dB,
and leaves some strings unstruck (muted). A string's true pitch is the
frequency of its first partial, what a tuner reads on that string alone.
Everything random is drawn from seeded generators: the manifest from
--seed, each file's phases and noise from its name.

The audio goes into a cache directory (default: build/strum-corpus below the
repository root) with truth.csv, which holds every string's true pitch in
each file. --write-manifest regenerates strums.csv; the committed manifest
is its output.
"""

import argparse
import csv
import math
import os
import subprocess
import sys
import tempfile
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_MANIFEST = os.path.join(HERE, "strums.csv")
DEFAULT_OUT = os.path.join(REPO, "build", "strum-corpus")
sys.path.insert(0, os.path.join(REPO, "bench", "accuracy"))

from render_corpus import stamp_of, write_midi_events, write_wav  # noqa: E402 (after its path)

SAMPLE_RATE = 44100
STRUM_AT = 0.1          # seconds into the file the first string is struck
FILE_SECONDS = 1.9      # the scored part ends 1.5 s after the strum
SCORED = (0.3, 1.5)     # seconds after the strum
SNRS = (40, 20, 10)
RENDERED_SNR = 40
SPACING_MS = (0.0, 60.0)
LEVEL_DB = (-18.0, 0.0)
DETUNE_CENTS = 40.0
MUTE_CHANCE = 0.15
PEAK_LEVEL = 0.5

# name, strings (MIDI notes, as the instrument lists them), stiffness range of
# each string's kind, decay of the fundamental (dB/s) and its rise per Hz^2,
# General MIDI program of the rendered set, strums per set.
INSTRUMENTS = {
    "guitar": {
        "notes": [40, 45, 50, 55, 59, 64],
        # E A D wound; G wound on some sets, plain on others; B E plain.
        "stiffness": [(5e-5, 3e-4)] * 3 + [(1e-5, 1.5e-4)] + [(5e-6, 3e-5)] * 2,
        "decay": (0.5, 3.0), "decay_rise": (0.5e-5, 3e-5),
        "program": 25, "synthetic": 80, "rendered": 40,
    },
    "bass": {
        "notes": [28, 33, 38, 43],
        "stiffness": [(1e-4, 5e-4)] * 4,
        "decay": (0.3, 2.0), "decay_rise": (1e-5, 5e-5),
        "program": 33, "synthetic": 60, "rendered": 30,
    },
    "ukulele": {
        # Re-entrant tuning: G4 C4 E4 A4.
        "notes": [67, 60, 64, 69],
        "stiffness": [(5e-6, 4e-5)] * 4,
        "decay": (1.0, 4.0), "decay_rise": (0.5e-5, 3e-5),
        "program": 24, "synthetic": 60, "rendered": 30,
    },
}

MANIFEST_FIELDS = ["set", "strum", "instrument", "string", "midi_note", "target_hz",
                   "detune_cents", "level_db", "onset_ms", "muted", "stiffness", "pluck",
                   "decay_db_s", "decay_rise"]
TRUTH_FIELDS = ["file", "set", "strum", "instrument", "snr_db", "string", "target_hz",
                "true_hz", "muted", "strum_s"]
FRAME_TRUTH_FIELDS = ["file", "string", "frame_start", "frame_length", "true_hz"]
# The frames bench_strum reads: FRAME samples, starting every HOP s from
# SCORED[0] after the strum while the frame ends by SCORED[1].
FRAME = 16384
HOP = 0.1


def midi_frequency(midi, cents=0.0):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0 + cents / 1200.0)


# ---------------------------------------------------------------- manifest

def manifest_rows(seed):
    rng = np.random.default_rng(seed)
    rows = []
    for kind in ("synthetic", "rendered"):
        for name, layout in INSTRUMENTS.items():
            strings = len(layout["notes"])
            for strum in range(layout[kind]):
                order = rng.permutation(strings)
                gaps = rng.uniform(*SPACING_MS, size=strings)
                onset = np.zeros(strings)
                t = 0.0
                for position, index in enumerate(order):
                    if position > 0:
                        t += gaps[position]
                    onset[index] = t
                muted = rng.random(strings) < MUTE_CHANCE
                if muted.all():
                    muted[rng.integers(strings)] = False
                for i, note in enumerate(layout["notes"]):
                    lo, hi = layout["stiffness"][i]
                    rows.append({
                        "set": kind, "strum": f"{name}{strum:03d}", "instrument": name,
                        "string": i, "midi_note": note,
                        "target_hz": f"{midi_frequency(note):.4f}",
                        "detune_cents": f"{rng.uniform(-DETUNE_CENTS, DETUNE_CENTS):.3f}",
                        "level_db": f"{rng.uniform(*LEVEL_DB):.2f}",
                        "onset_ms": f"{onset[i]:.1f}", "muted": int(muted[i]),
                        # Drawn on a log scale: the range spans a decade.
                        "stiffness": f"{math.exp(rng.uniform(math.log(lo), math.log(hi))):.3e}",
                        "pluck": f"{rng.uniform(0.08, 0.3):.3f}",
                        "decay_db_s": f"{rng.uniform(*layout['decay']):.2f}",
                        "decay_rise": f"{rng.uniform(*layout['decay_rise']):.2e}",
                    })
    return rows


def write_manifest(path, seed):
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=MANIFEST_FIELDS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(manifest_rows(seed))


def read_strums(path):
    strums = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            strums.setdefault((row["set"], row["strum"]), []).append(row)
    return strums


# ---------------------------------------------------------------- audio

def scored_power(x):
    a = int((STRUM_AT + SCORED[0]) * SAMPLE_RATE)
    b = int((STRUM_AT + SCORED[1]) * SAMPLE_RATE)
    return float(np.mean(x[a:b] ** 2))


def noise_for(strum, snr_db, seed):
    rng = np.random.default_rng(seed)
    return rng.normal(0.0, math.sqrt(scored_power(strum) * 10 ** (-snr_db / 10)), len(strum))


def with_noise(strum, snr_db, seed):
    noisy = strum + noise_for(strum, snr_db, seed)
    return noisy * (PEAK_LEVEL / np.max(np.abs(noisy)))


def synthetic_string(row, rng):
    """One plucked string from the time it is struck, as the manifest row
    describes it."""
    n = int(FILE_SECONDS * SAMPLE_RATE)
    start = int((STRUM_AT + float(row["onset_ms"]) / 1000.0) * SAMPLE_RATE)
    t = np.arange(n - start) / SAMPLE_RATE
    first = midi_frequency(int(row["midi_note"]), float(row["detune_cents"]))
    b = float(row["stiffness"])
    f = first / math.sqrt(1.0 + b)
    pluck = float(row["pluck"])
    out = np.zeros(n - start)
    for k in range(1, 200):
        fk = k * f * math.sqrt(1.0 + b * k * k)
        if fk > 0.45 * SAMPLE_RATE:
            break
        amplitude = abs(math.sin(math.pi * k * pluck)) / k
        decay = (float(row["decay_db_s"]) + float(row["decay_rise"]) * fk * fk) / 8.686
        if amplitude * math.exp(-decay * 0.3) < 1e-5:
            continue
        out += amplitude * np.exp(-decay * t) * np.sin(2 * np.pi * fk * t + rng.uniform(0, 2 * np.pi))
    # A 2 ms onset: the pick leaves the string within a few milliseconds.
    ramp = min(len(out), int(0.002 * SAMPLE_RATE))
    out[:ramp] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(ramp) / ramp)
    x = np.zeros(n)
    x[start:] = out
    return x


def render_synthetic(out_dir, strum_rows):
    truth = []
    name = strum_rows[0]["strum"]
    rng = np.random.default_rng(zlib.crc32(f"synthetic/{name}".encode()))
    mix = np.zeros(int(FILE_SECONDS * SAMPLE_RATE))
    for row in strum_rows:
        if int(row["muted"]):
            continue
        s = synthetic_string(row, rng)
        level = 10 ** (float(row["level_db"]) / 20) / math.sqrt(scored_power(s))
        mix += level * s
    for snr in SNRS:
        file = f"synthetic/{strum_rows[0]['instrument']}/snr{snr}/{name}.wav"
        write_wav(os.path.join(out_dir, file),
                  with_noise(mix, snr, zlib.crc32(f"{file}".encode())))
        for row in strum_rows:
            truth.append(truth_row(file, row, snr, midi_frequency(
                int(row["midi_note"]), float(row["detune_cents"]))))
    return truth


def truth_row(file, row, snr, true_hz):
    return {"file": file, "set": row["set"], "strum": row["strum"],
            "instrument": row["instrument"], "snr_db": snr, "string": row["string"],
            "target_hz": row["target_hz"], "true_hz": "" if true_hz is None else f"{true_hz:.5f}",
            "muted": row["muted"], "strum_s": f"{STRUM_AT:.3f}"}


# ---------------------------------------------------------------- rendered

SLOT_SECONDS = 2.5
BEND_RANGE_SEMITONES = 2


def bend_value(cents):
    """The 14-bit pitch bend for `cents` with the bend range set by RPN,
    and the cents that value gives exactly."""
    value = int(round(8192 + cents / (BEND_RANGE_SEMITONES * 100.0) * 8192))
    value = max(0, min(16383, value))
    return value, (value - 8192) / 8192.0 * BEND_RANGE_SEMITONES * 100.0


def write_string_midi(path, program, notes):
    """One string of every strum in its own slot, on channel 1: the bend
    range set by RPN 0, then per slot the bend, the note and all sound off
    before the next slot."""
    ms = lambda seconds: int(round(seconds * 1000))
    events = [(0, bytes([0xC0, program])),
              (0, bytes([0xB0, 101, 0])), (0, bytes([0xB0, 100, 0])),
              (0, bytes([0xB0, 6, BEND_RANGE_SEMITONES])), (0, bytes([0xB0, 38, 0])),
              (0, bytes([0xB0, 101, 127])), (0, bytes([0xB0, 100, 127]))]
    for slot, (midi, onset_s, bend) in enumerate(notes):
        if midi is None:
            continue
        base = ms(slot * SLOT_SECONDS)
        start = base + ms(STRUM_AT + onset_s)
        events.append((base + 10, bytes([0xE0, bend & 0x7F, bend >> 7])))
        events.append((start, bytes([0x90, midi, 100])))
        events.append((base + ms(FILE_SECONDS), bytes([0x80, midi, 0])))
        events.append((base + ms(SLOT_SECONDS) - 50, bytes([0xB0, 120, 0])))
    write_midi_events(path, events)


def frame_starts():
    """The first sample of every scored frame, counted from the strum."""
    starts = []
    j = 0
    while True:
        start = SCORED[0] + j * HOP
        if start + FRAME / SAMPLE_RATE > SCORED[1] + 1e-9:
            return starts
        starts.append(start)
        j += 1


def render_rendered(out_dir, strums, soundfont):
    """The rendered set's truth rows, and its truth per scored frame."""
    import render_corpus
    truth = []
    frame_truth = []
    by_instrument = {}
    for (kind, name), rows in sorted(strums.items()):
        if kind == "rendered":
            by_instrument.setdefault(rows[0]["instrument"], []).append(rows)
    for instrument, strum_list in by_instrument.items():
        layout = INSTRUMENTS[instrument]
        stems = []
        exact_cents = []
        for i, note in enumerate(layout["notes"]):
            notes = []
            cents_of = []
            for rows in strum_list:
                row = rows[i]
                bend, cents = bend_value(float(row["detune_cents"]))
                cents_of.append(cents)
                notes.append((None if int(row["muted"]) else note,
                              float(row["onset_ms"]) / 1000.0, bend))
            exact_cents.append(cents_of)
            with tempfile.TemporaryDirectory() as tmp:
                midi_path = os.path.join(tmp, "string.mid")
                wav_path = os.path.join(tmp, "string.wav")
                write_string_midi(midi_path, layout["program"], notes)
                subprocess.run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0",
                                "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0",
                                "-g", "0.8", "-r", str(SAMPLE_RATE), "-O", "float", "-T", "wav",
                                "-F", wav_path, soundfont, midi_path],
                               check=True, stdout=subprocess.DEVNULL)
                audio, rate = render_corpus.read_wav(wav_path)
            if rate != SAMPLE_RATE:
                raise RuntimeError(f"fluidsynth rendered at {rate} Hz")
            stems.append(audio)
        n = int(FILE_SECONDS * SAMPLE_RATE)
        for slot, rows in enumerate(strum_list):
            mix = np.zeros(n)
            true_hz = []
            alone_stems = []
            file = f"rendered/{instrument}/snr{RENDERED_SNR}/{rows[0]['strum']}.wav"
            for i, row in enumerate(rows):
                if int(row["muted"]):
                    true_hz.append(None)
                    continue
                start = int(slot * SLOT_SECONDS * SAMPLE_RATE)
                piece = stems[i][start:start + n]
                piece = np.concatenate([piece, np.zeros(n - len(piece))])
                nominal = midi_frequency(int(row["midi_note"]), exact_cents[i][slot])
                true_hz.append(measure_first_partial(
                    piece, float(row["onset_ms"]) / 1000.0, nominal, render_corpus))
                alone = f"alone/{instrument}/snr{RENDERED_SNR}/{rows[0]['strum']}-{i}.wav"
                for at in frame_starts():
                    first = int(round((STRUM_AT + at) * SAMPLE_RATE))
                    found, _ = render_corpus.find_partials(
                        piece[first:first + FRAME], SAMPLE_RATE, nominal)
                    hz = found[0][1] if found and found[0][0] == 1 else None
                    for name in (file, alone):
                        frame_truth.append({"file": name, "string": row["string"],
                                            "frame_start": first, "frame_length": FRAME,
                                            "true_hz": "" if hz is None else f"{hz:.5f}"})
                stem = 10 ** (float(row["level_db"]) / 20) / math.sqrt(scored_power(piece)) * piece
                mix += stem
                alone_stems.append((alone, stem))
                for j, other in enumerate(rows):
                    truth.append(dict(truth_row(alone, other, RENDERED_SNR,
                                                true_hz[-1] if j == i else None),
                                      set="alone", muted=other["muted"] if j == i else "1"))
            noise = noise_for(mix, RENDERED_SNR, zlib.crc32(file.encode()))
            scale = PEAK_LEVEL / np.max(np.abs(mix + noise))
            write_wav(os.path.join(out_dir, file), (mix + noise) * scale)
            # Each string alone in the strum's own noise, at the strum's
            # scale: the two differ by the other strings alone.
            for alone, stem in alone_stems:
                write_wav(os.path.join(out_dir, alone), (stem + noise) * scale)
            for row, hz in zip(rows, true_hz):
                truth.append(truth_row(file, row, RENDERED_SNR, hz))
        print(f"  rendered {len(strum_list)} {instrument} strums")
    return truth, frame_truth


def measure_first_partial(stem, onset_s, nominal, render_corpus):
    """The first partial's frequency of one string's stem over the scored
    part, by the accuracy corpus's reference method (a long zero-padded
    FFT, the partial's peak, the power centroid around it), searched where
    a fit of the string's first partials puts it; None when it cannot be
    established. A sampled string's partials are seldom on one law (the
    first one of the low E here lies 5 cents under a fit of the first
    eight), and the pitch a tuner reads on the string alone is its first
    partial's."""
    a = int((STRUM_AT + onset_s + SCORED[0]) * SAMPLE_RATE)
    b = int((STRUM_AT + SCORED[1]) * SAMPLE_RATE)
    found, _ = render_corpus.find_partials(stem[a:b], SAMPLE_RATE, nominal)
    if not found or found[0][0] != 1:
        return None
    return found[0][1]


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--manifest", default=DEFAULT_MANIFEST)
    parser.add_argument("--out", default=DEFAULT_OUT, help="cache directory for the corpus")
    parser.add_argument("--seed", type=int, default=26, help="seed of --write-manifest")
    parser.add_argument("--force", action="store_true", help="render even if up to date")
    parser.add_argument("--synthetic-only", action="store_true",
                        help="leave out the set rendered by fluidsynth")
    parser.add_argument("--write-manifest", action="store_true",
                        help="regenerate the manifest and exit")
    args = parser.parse_args()

    if args.write_manifest:
        write_manifest(args.manifest, args.seed)
        print(f"wrote {args.manifest}")
        return 0

    stamp_path = os.path.join(args.out, "corpus.stamp")
    stamp = stamp_of(args.manifest, os.path.abspath(__file__)) + (
        "-synthetic" if args.synthetic_only else "")
    if not args.force and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            if f.read().strip() == stamp:
                print(f"corpus in {args.out} is up to date")
                return 0

    strums = read_strums(args.manifest)
    os.makedirs(args.out, exist_ok=True)
    truth = []
    frame_truth = []
    for (kind, _), rows in sorted(strums.items()):
        if kind == "synthetic":
            truth += render_synthetic(args.out, rows)
    print(f"rendered {len(truth) // len(SNRS)} synthetic strings")
    if not args.synthetic_only:
        import render_corpus
        soundfont = render_corpus.find_soundfont("musescore-general-soundfont", "full")
        rendered, frame_truth = render_rendered(args.out, strums, soundfont)
        truth += rendered
    # The synthetic strings hold their pitch: their truth needs no frames.
    with open(os.path.join(args.out, "truth_frames.csv"), "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=FRAME_TRUTH_FIELDS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(frame_truth)
    with open(os.path.join(args.out, "truth.csv"), "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=TRUTH_FIELDS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(truth)
    unmeasured = sum(1 for t in truth if t["muted"] == "0" and not t["true_hz"])
    if unmeasured:
        print(f"{unmeasured} struck strings without a measured pitch (not scored)")
    with open(stamp_path, "w") as f:
        f.write(stamp + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
