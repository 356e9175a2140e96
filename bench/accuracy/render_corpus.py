#!/usr/bin/python3
"""Renders the accuracy corpus listed in manifest.csv and measures the
reference pitch of every file.

Instrument notes are played by fluidsynth from two General MIDI sample sets,
the soundfonts of Debian's musescore-general-soundfont and csound-soundfont
packages, reverb and chorus off. Some of those notes are then given the
faults of real inputs (a DC offset, mains hum, clipping, reverb), and bass
and guitar notes are buried in white noise at 0 dB SNR for the steadiness
figure; the synthetic tones are computed here. Everything goes into a cache directory
(default: build/accuracy-corpus below the repository root) together with
references.csv, which holds the pitch each file is scored against.

Soundfont samples are often a few cents off their nominal note, so the
reference of an instrument file is measured from the file itself, with a
method that shares nothing with the estimators under test: one long,
zero-padded Hann-windowed FFT over the sustained part of the note; each
partial near k * f0 located at its peak, refined by parabolic interpolation
of the log magnitude, and measured as the power centroid around that peak
(the mean frequency of a vibrato); f0 fitted to the partials by weighted
least squares. references.csv
says for each file whether its reference is good to a few cents ("ok"), good
enough to tell the note but not the cents ("loose"), or cannot be trusted
("dropped", the file is not scored), and why.

--write-manifest regenerates manifest.csv from the tables below; the
committed manifest is its output.
"""

import argparse
import concurrent.futures
import csv
import hashlib
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_MANIFEST = os.path.join(HERE, "manifest.csv")
DEFAULT_OUT = os.path.join(REPO, "build", "accuracy-corpus")
# The sample sets: the corpus name each is scored under, the Debian package
# that ships it and a word its file name holds when the package ships more
# than one font (the full MuseScore font has the better samples).
SOUNDFONTS = [
    ("musescore", "musescore-general-soundfont", "full"),
    ("gmbank", "csound-soundfont", ""),
]

SAMPLE_RATE = 44100
FILE_SECONDS = 1.5   # length of every corpus file
NOTE_SECONDS = 1.2   # the note sounds from 0 to here, then is released
VELOCITY = 100

# Instruments: name, General MIDI program (0-based), lowest and highest MIDI
# note rendered. The ranges are where each instrument is really played,
# limited to C2..C6 (MIDI 36..84). Every sample set plays all of them.
INSTRUMENTS = [
    ("acoustic_grand_piano", 0, 36, 84),
    ("harpsichord", 6, 36, 84),
    ("drawbar_organ", 16, 36, 84),
    ("church_organ", 19, 36, 84),
    ("reed_organ", 20, 36, 84),
    ("nylon_guitar", 24, 40, 83),
    ("steel_guitar", 25, 40, 83),
    ("electric_guitar_clean", 27, 40, 84),
    ("acoustic_bass", 32, 36, 67),
    ("electric_bass_finger", 33, 36, 67),
    ("violin", 40, 55, 84),
    ("cello", 42, 36, 76),
    ("choir_aahs", 52, 40, 79),
    ("voice_oohs", 53, 43, 79),
    ("trumpet", 56, 52, 82),
    ("tuba", 58, 36, 65),
    ("alto_sax", 65, 49, 80),
    ("bassoon", 70, 36, 72),
    ("clarinet", 71, 50, 84),
    ("flute", 73, 60, 84),
]

# Organ stops may sound a sub-octave or quint rank beside the pressed note;
# their notes are scored by the pressed note, and the tables report the
# scores with and without them.
def is_organ(instrument):
    return instrument.endswith("organ")


# Faults of real inputs, each added to every NOTE_STEP-th note of these
# instruments of every sample set; the reference is the clean note's. DC: an
# offset of 20 % of full scale (cheap interfaces, some microphones); hum:
# mains hum 20 dB under the note, with its third harmonic 12 dB under the
# hum; clipped: driven 12 dB into full scale; reverb: a 1.5 s hall.
FAULTS = ["dc", "hum50", "hum60", "clipped", "reverb"]
FAULT_INSTRUMENTS = ["nylon_guitar", "electric_bass_finger", "alto_sax", "cello",
                     "acoustic_grand_piano", "flute"]
FAULT_NOTE_STEP = 4
DC_OFFSET = 0.2
HUM_BELOW_NOTE_DB = 20.0
CLIP_DRIVE_DB = 12.0
REVERB_SECONDS = 1.5

# Steadiness: bass and guitar notes of the MuseScore set in white noise as
# strong as the note (0 dB SNR), analysed with overlapping frames.
NOISY_GROUPS = {"bass": ["acoustic_bass", "electric_bass_finger"],
                "guitar": ["nylon_guitar", "steel_guitar"]}
NOISY_FONT = "musescore"
NOISY_NOTE_STEP = 3

# Synthetic tones: every third semitone from F1 (43.7 Hz) to B6 (1975.5 Hz),
# each at its nominal pitch and 45 cents below and above, so that the
# estimates cannot profit from the reference lying on a note.
SYNTHETIC_CASES = ["sine", "harmonic", "missing_fundamental", "weak_fundamental",
                   "noise_10db", "vibrato"]
SYNTHETIC_NOTES = range(29, 96, 3)
SYNTHETIC_OFFSETS = (-45, 0, 45)
HARMONICS = 8
VIBRATO_CENTS = 5.0
VIBRATO_RATE = 5.0

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

MANIFEST_FIELDS = ["corpus", "file", "instrument", "program", "midi_note", "note",
                   "nominal_hz", "offset_cents", "source"]
REFERENCE_FIELDS = ["file", "reference_hz", "source", "status", "measured_hz", "harmonics",
                    "stiffness", "residual_cents", "drift_cents"]

# Slot of one note in an instrument's render: the note starts at the slot's
# start; all sound is cut before the next slot so no release leaks into it.
SLOT_SECONDS = 2.0
LEAD_IN_SECONDS = 0.5
PEAK_LEVEL = 0.5  # -6 dBFS, every file's peak


def note_name(midi):
    return f"{NOTE_NAMES[midi % 12]}{midi // 12 - 1}"


def midi_frequency(midi, cents=0.0):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0 + cents / 1200.0)


def file_stem(midi):
    return f"n{midi:03d}_{note_name(midi).replace('#', 's')}"


# ---------------------------------------------------------------- manifest

def instrument_file(font, name, midi):
    return f"instruments/{font}/{name}/{file_stem(midi)}.wav"


def manifest_rows():
    """Rows of the manifest. `source` names the clean note a faulty or noisy
    file is made from; `corpus` is the set a file is scored in."""
    rows = []
    for font, _, _ in SOUNDFONTS:
        for name, program, low, high in INSTRUMENTS:
            for midi in range(low, high + 1):
                rows.append({
                    "corpus": font, "file": instrument_file(font, name, midi),
                    "instrument": name, "program": program, "midi_note": midi,
                    "note": note_name(midi), "nominal_hz": f"{midi_frequency(midi):.4f}",
                    "offset_cents": 0, "source": "",
                })
    by_name = {name: (program, low, high) for name, program, low, high in INSTRUMENTS}
    for fault in FAULTS:
        for font, _, _ in SOUNDFONTS:
            for name in FAULT_INSTRUMENTS:
                program, low, high = by_name[name]
                for midi in range(low, high + 1, FAULT_NOTE_STEP):
                    rows.append({
                        "corpus": "faults",
                        "file": f"faults/{fault}/{font}_{name}_{file_stem(midi)}.wav",
                        "instrument": fault, "program": program, "midi_note": midi,
                        "note": note_name(midi), "nominal_hz": f"{midi_frequency(midi):.4f}",
                        "offset_cents": 0, "source": instrument_file(font, name, midi),
                    })
    for group, names in NOISY_GROUPS.items():
        for name in names:
            program, low, high = by_name[name]
            for midi in range(low, high + 1, NOISY_NOTE_STEP):
                rows.append({
                    "corpus": "noisy", "file": f"noisy/{group}/{name}_{file_stem(midi)}.wav",
                    "instrument": group, "program": program, "midi_note": midi,
                    "note": note_name(midi), "nominal_hz": f"{midi_frequency(midi):.4f}",
                    "offset_cents": 0, "source": instrument_file(NOISY_FONT, name, midi),
                })
    for case in SYNTHETIC_CASES:
        for midi in SYNTHETIC_NOTES:
            for offset in SYNTHETIC_OFFSETS:
                sign = "m" if offset < 0 else "p"
                rows.append({
                    "corpus": "synthetic",
                    "file": f"synthetic/{case}/{file_stem(midi)}_{sign}{abs(offset):02d}.wav",
                    "instrument": case, "program": "", "midi_note": midi,
                    "note": note_name(midi),
                    "nominal_hz": f"{midi_frequency(midi, offset):.4f}",
                    "offset_cents": offset, "source": "",
                })
    return rows


def write_manifest(path):
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=MANIFEST_FIELDS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(manifest_rows())


def read_manifest(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


# ---------------------------------------------------------------- audio files

def write_wav(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = np.clip(np.round(samples * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    """Mono samples in -1..1 of a 16-bit PCM or 32-bit float WAV; channels
    are averaged. (The wave module reads no float files, which is what
    fluidsynth renders here.)"""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    kind, channels, rate, _, _, bits = fmt
    if kind == 1 and bits == 16:
        x = np.frombuffer(samples, dtype="<i2").astype(np.float64) / 32768.0
    elif kind == 3 and bits == 32:
        x = np.frombuffer(samples, dtype="<f4").astype(np.float64)
    else:
        raise ValueError(f"{path}: neither 16-bit PCM nor 32-bit float")
    return x[:len(x) // channels * channels].reshape(-1, channels).mean(axis=1), rate


# ---------------------------------------------------------------- MIDI

def variable_length(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def write_midi_events(path, events):
    """A one-track standard MIDI file of (millisecond, message bytes)
    events in any order: 500 ticks per quarter at 120 bpm make a tick one
    millisecond."""
    track = b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")
    last = 0
    for tick, data in sorted(events, key=lambda e: e[0]):
        track += variable_length(tick - last) + data
        last = tick
    track += variable_length(100) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 500))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def write_midi(path, program, notes):
    """A MIDI file on channel 1: the program, then each note in its own
    slot."""
    ms = lambda seconds: int(round(seconds * 1000))
    events = [(0, bytes([0xC0, program]))]
    for i, midi in enumerate(notes):
        start = ms(LEAD_IN_SECONDS + i * SLOT_SECONDS)
        events.append((start, bytes([0x90, midi, VELOCITY])))
        events.append((start + ms(NOTE_SECONDS), bytes([0x80, midi, 0])))
        # All sound off: releases and tails end before the next note.
        events.append((start + ms(SLOT_SECONDS) - 50, bytes([0xB0, 120, 0])))
    write_midi_events(path, events)


def find_soundfont(package, prefer):
    listing = subprocess.run(["dpkg", "-L", package], check=True,
                             capture_output=True, text=True).stdout.split()
    fonts = sorted(p for p in listing if p.lower().endswith((".sf2", ".sf3"))
                   and os.path.isfile(p))
    if not fonts:
        raise SystemExit(f"no .sf2/.sf3 file in package {package}")
    preferred = [p for p in fonts if prefer and prefer in os.path.basename(p).lower()]
    return (preferred or fonts)[0]


def render_instrument(soundfont, out_dir, program, rows):
    notes = [int(r["midi_note"]) for r in rows]
    with tempfile.TemporaryDirectory() as tmp:
        midi_path = os.path.join(tmp, "notes.mid")
        wav_path = os.path.join(tmp, "render.wav")
        write_midi(midi_path, program, notes)
        subprocess.run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0",
                        "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0",
                        "-g", "0.8", "-r", str(SAMPLE_RATE), "-O", "float", "-T", "wav",
                        "-F", wav_path, soundfont, midi_path],
                       check=True, stdout=subprocess.DEVNULL)
        audio, rate = read_wav(wav_path)
    if rate != SAMPLE_RATE:
        raise RuntimeError(f"fluidsynth rendered at {rate} Hz")
    length = int(FILE_SECONDS * SAMPLE_RATE)
    peaks = []
    for i, row in enumerate(rows):
        start = int(round((LEAD_IN_SECONDS + i * SLOT_SECONDS) * SAMPLE_RATE))
        piece = audio[start:start + length]
        if len(piece) < length:
            piece = np.concatenate([piece, np.zeros(length - len(piece))])
        peak = float(np.max(np.abs(piece)))
        peaks.append(peak)
        if peak == 0.0:
            raise RuntimeError(f"{row['file']}: fluidsynth rendered silence")
        # Every note peaks at PEAK_LEVEL, like the synthetic tones: the
        # soundfont's instruments differ by some 15 dB, and the scores
        # should not depend on where each estimator's own level gate sits
        # (aubio's default one mutes a note at about -50 dBFS).
        write_wav(os.path.join(out_dir, row["file"]), piece * (PEAK_LEVEL / peak))
    return min(peaks), max(peaks)


# ---------------------------------------------------------------- synthetic

def envelope(n):
    """10 ms fade-in, the tone held until NOTE_SECONDS, a 20 ms fade-out,
    then silence: the same timing as the rendered notes."""
    env = np.zeros(n)
    on = int(NOTE_SECONDS * SAMPLE_RATE)
    fade_in = int(0.010 * SAMPLE_RATE)
    fade_out = int(0.020 * SAMPLE_RATE)
    env[:on] = 1.0
    env[:fade_in] = 0.5 - 0.5 * np.cos(np.pi * np.arange(fade_in) / fade_in)
    env[on - fade_out:on] = 0.5 + 0.5 * np.cos(np.pi * np.arange(fade_out) / fade_out)
    return env


def synthesize(case, frequency, seed):
    n = int(FILE_SECONDS * SAMPLE_RATE)
    t = np.arange(n) / SAMPLE_RATE
    if case == "vibrato":
        # Instantaneous frequency swings +-5 cents around the reference; its
        # phase is the running integral.
        inst = frequency * 2.0 ** (VIBRATO_CENTS / 1200.0 * np.sin(2 * np.pi * VIBRATO_RATE * t))
        phase = 2 * np.pi * np.cumsum(inst) / SAMPLE_RATE
    else:
        phase = 2 * np.pi * frequency * t
    amplitudes = {k: 1.0 / k for k in range(1, HARMONICS + 1)}
    if case == "sine":
        amplitudes = {1: 1.0}
    elif case == "missing_fundamental":
        del amplitudes[1]
    elif case == "weak_fundamental":
        amplitudes[1] = 0.1  # 20 dB below the 1/n series
    rng = np.random.default_rng(seed)
    tone = np.zeros(n)
    for k, a in amplitudes.items():
        if k * frequency < 0.45 * SAMPLE_RATE:
            tone += a * np.sin(k * phase + rng.uniform(0, 2 * np.pi))
    tone *= envelope(n)
    tone *= PEAK_LEVEL / np.max(np.abs(tone))
    if case == "noise_10db":
        on = int(NOTE_SECONDS * SAMPLE_RATE)
        signal_power = np.mean(tone[:on] ** 2)
        tone = tone + rng.normal(0.0, math.sqrt(signal_power / 10.0), n)
        tone *= 0.9 / max(0.9, np.max(np.abs(tone)))
    return tone


# ---------------------------------------------------------------- faults

def sustain_power(x):
    a, b = (int(s * SAMPLE_RATE) for s in SUSTAIN)
    return float(np.mean(x[a:b] ** 2))


def add_fault(fault, clean, seed):
    """The clean note (peaking at PEAK_LEVEL) with one fault of a real
    input."""
    n = len(clean)
    t = np.arange(n) / SAMPLE_RATE
    rng = np.random.default_rng(seed)
    if fault == "dc":
        return clean + DC_OFFSET
    if fault in ("hum50", "hum60"):
        mains = 50.0 if fault == "hum50" else 60.0
        phase = rng.uniform(0, 2 * np.pi)
        hum = np.sin(2 * np.pi * mains * t + phase) + \
            10 ** (-12 / 20) * np.sin(2 * np.pi * 3 * mains * t + 3 * phase)
        scale = math.sqrt(sustain_power(clean) / np.mean(hum ** 2)) * \
            10 ** (-HUM_BELOW_NOTE_DB / 20)
        return clean + scale * hum
    if fault == "clipped":
        driven = clean / PEAK_LEVEL * 10 ** (CLIP_DRIVE_DB / 20)
        return np.clip(driven, -1.0, 1.0) * PEAK_LEVEL
    if fault == "reverb":
        # A hall as exponentially decaying noise (60 dB in REVERB_SECONDS),
        # mixed as loud as the dry note.
        length = int(REVERB_SECONDS * SAMPLE_RATE)
        tail = rng.normal(0.0, 1.0, length) * 10 ** (-3 * np.arange(length) / length)
        tail[: int(0.01 * SAMPLE_RATE)] = 0.0  # the first reflections come after 10 ms
        size = 1 << int(math.ceil(math.log2(n + length)))
        wet = np.fft.irfft(np.fft.rfft(clean, size) * np.fft.rfft(tail, size), size)[:n]
        wet *= math.sqrt(sustain_power(clean) / max(sustain_power(wet), 1e-30))
        mixed = clean + wet
        return mixed * (PEAK_LEVEL / np.max(np.abs(mixed)))
    raise ValueError(f"unknown fault {fault}")


def add_noise(clean, seed):
    """White noise as strong as the sustained note: 0 dB SNR."""
    rng = np.random.default_rng(seed)
    noisy = clean + rng.normal(0.0, math.sqrt(sustain_power(clean)), len(clean))
    return noisy * (0.9 / max(0.9, np.max(np.abs(noisy))))


def render_derived(out_dir, row):
    clean, _ = read_wav(os.path.join(out_dir, row["source"]))
    seed = zlib.crc32(row["file"].encode())
    if row["corpus"] == "noisy":
        x = add_noise(clean, seed)
    else:
        x = add_fault(row["instrument"], clean, seed)
    write_wav(os.path.join(out_dir, row["file"]), x)


def render_synthetic(out_dir, row):
    seed = zlib.crc32(row["file"].encode())
    write_wav(os.path.join(out_dir, row["file"]),
              synthesize(row["instrument"], float(row["nominal_hz"]), seed))


# ---------------------------------------------------------------- reference

FFT_SIZE = 1 << 19          # 0.084 Hz bins at 44.1 kHz
SUSTAIN = (0.30, 1.10)      # after the attack, before the release at 1.2 s
SEARCH_CENTS = 40.0         # how far a partial may lie from where it is expected
PRESENT_ABOVE_FLOOR_DB = 20.0
PRESENT_BELOW_STRONGEST_DB = 60.0
CENTROID_RANGE_DB = 30.0
# Fit residual and drift up to TIGHT_CENTS: the reference is good to a few
# cents and the file counts in every score. Up to LOOSE_CENTS (a wide
# vibrato, a chorus of detuned voices): it still tells the note without
# doubt, so the file counts in the note scores but not in the cents
# statistics. Beyond that the file is dropped.
TIGHT_CENTS = 5.0
LOOSE_CENTS = 15.0


class Spectrum:
    def __init__(self, segment, rate, top_hz):
        segment = segment - np.mean(segment)
        magnitude = np.abs(np.fft.rfft(segment * np.hanning(len(segment)), FFT_SIZE))
        self.logmag = 20.0 * np.log10(magnitude + 1e-12)
        self.power = magnitude ** 2
        self.bin_hz = rate / FFT_SIZE
        # Most of the spectrum between partials is floor, so its median is a
        # robust level to compare peaks with.
        top = min(len(self.logmag) - 1, int(top_hz / self.bin_hz))
        self.floor_db = float(np.median(self.logmag[int(20.0 / self.bin_hz):top]))


def find_partial(spectrum, centre, f0):
    """(frequency, level in dB) of the partial near `centre`, or None.

    The partial is located as the largest peak within SEARCH_CENTS, refined
    by parabolic interpolation of the log magnitude. Its frequency is then
    taken as the power centroid of the bins around that peak: for a steady
    partial that is the peak itself (the Hann main lobe is symmetric), for a
    partial with vibrato it is the mean frequency of the swing, where a
    single peak would be whichever FM sideband happens to be strongest."""
    lm = spectrum.logmag
    lo = int(centre * 2 ** (-SEARCH_CENTS / 1200) / spectrum.bin_hz)
    hi = int(centre * 2 ** (SEARCH_CENTS / 1200) / spectrum.bin_hz) + 1
    if hi >= len(lm) - 1:
        return None
    i = lo + int(np.argmax(lm[lo:hi + 1]))
    # A maximum on the edge of the search band is the skirt of something
    # else, not a peak inside it.
    if i <= lo or i >= hi:
        return None
    a, b, c = lm[i - 1], lm[i], lm[i + 1]
    denom = a - 2 * b + c
    delta = 0.5 * (a - c) / denom if denom < 0 else 0.0
    peak_hz = (i + delta) * spectrum.bin_hz
    peak_db = b - 0.25 * (a - c) * delta
    if peak_db < spectrum.floor_db + PRESENT_ABOVE_FLOOR_DB:
        return None
    half_width = min(0.45 * f0, max(4.0, peak_hz * (2 ** (60 / 1200) - 1)))
    lo = int((peak_hz - half_width) / spectrum.bin_hz)
    hi = int((peak_hz + half_width) / spectrum.bin_hz) + 1
    cut = max(peak_db - CENTROID_RANGE_DB, spectrum.floor_db + 10.0)
    weights = np.where(lm[lo:hi] >= cut, spectrum.power[lo:hi], 0.0)
    centroid = float(np.sum(np.arange(lo, hi) * weights) / np.sum(weights)) * spectrum.bin_hz
    return centroid, peak_db


def partial_model(k, f0, stiffness):
    """Frequency of partial k: harmonic for stiffness 0, else that of a
    stiff string, whose upper partials run sharp (a piano's do by tens of
    cents at the 8th)."""
    return k * f0 * np.sqrt(1.0 + stiffness * k * k)


def fit_partials(found):
    """(f0, stiffness, residual in cents) fitted to [(k, f_k, dB)].

    Weighted least squares of f_k = k * f0, each partial weighted by its
    linear amplitude: strong partials are measured more precisely, but no
    single one should decide alone. When that leaves a large residual and
    the partials run progressively sharp, a stiff-string fit
    (f_k / k)^2 = f0^2 (1 + B k^2) is used instead if it halves the
    residual."""
    w = np.array([10 ** (p[2] / 20.0) for p in found])
    k = np.array([p[0] for p in found], dtype=float)
    f = np.array([p[1] for p in found])

    def residual(f0, stiffness):
        cents = 1200 * np.log2(f / partial_model(k, f0, stiffness))
        return float(math.sqrt(np.sum(w * cents ** 2) / np.sum(w)))

    f0 = float(np.sum(w * k * f) / np.sum(w * k * k))
    best = (f0, 0.0, residual(f0, 0.0))
    if best[2] > TIGHT_CENTS and len(found) >= 4:
        x = k * k
        y = (f / k) ** 2
        xm = np.sum(w * x) / np.sum(w)
        ym = np.sum(w * y) / np.sum(w)
        slope = np.sum(w * (x - xm) * (y - ym)) / np.sum(w * (x - xm) ** 2)
        intercept = ym - slope * xm
        if slope > 0 and intercept > 0:
            f0s = math.sqrt(intercept)
            stiff = (f0s, slope / intercept, residual(f0s, slope / intercept))
            if stiff[2] < best[2] / 2:
                best = stiff
    return best


def find_partials(segment, rate, nominal):
    """The partials 1..HARMONICS of a note near `nominal` present in one
    segment, as [(k, f_k, dB)], and the segment's spectrum."""
    spectrum = Spectrum(segment, rate, (HARMONICS + 0.5) * nominal)
    found = []
    f0, stiffness = nominal, 0.0
    for k in range(1, HARMONICS + 1):
        centre = partial_model(k, f0, stiffness)
        if centre > 0.45 * rate:
            break
        partial = find_partial(spectrum, centre, f0)
        if partial is None:
            continue
        found.append((k,) + partial)
        # Search the next partial where the ones found so far put it, so
        # a detuned or stiff note's upper partials stay inside their band.
        f0, stiffness, _ = fit_partials(found)
    strongest = max((p[2] for p in found), default=-math.inf)
    found = [p for p in found if p[2] >= strongest - PRESENT_BELOW_STRONGEST_DB]
    return found, spectrum


def measure_reference(path, nominal, organ=False):
    """(reference in Hz or None, the row of references.csv without file and
    source) of one instrument file. An organ's note is named by the key
    pressed even when a sub-octave or quint rank sounds beside it."""
    audio, rate = read_wav(path)
    a, b = (int(s * rate) for s in SUSTAIN)
    result = {"reference_hz": "", "measured_hz": "", "harmonics": "", "stiffness": "",
              "residual_cents": "", "drift_cents": "", "status": "ok"}
    found, spectrum = find_partials(audio[a:b], rate, nominal)
    result["harmonics"] = " ".join(str(p[0]) for p in found)
    if not found or found[0][0] != 1:
        result["status"] = "dropped: no fundamental near the nominal note"
        return None, result
    f0, stiffness, resid = fit_partials(found)
    result["measured_hz"] = f"{f0:.4f}"
    result["stiffness"] = f"{stiffness:.2e}"
    result["residual_cents"] = f"{resid:.2f}"
    # Pitch moving during the note (a glide, a sample loop at another
    # pitch): compare the first and second half of the sustained part.
    middle = (a + b) // 2
    halves = [find_partials(audio[s:e], rate, f0)[0] for s, e in ((a, middle), (middle, b))]
    if any(not h or h[0][0] != 1 for h in halves):
        result["status"] = "dropped: fundamental not held through the note"
        return None, result
    drift = 1200 * math.log2(fit_partials(halves[1])[0] / fit_partials(halves[0])[0])
    result["drift_cents"] = f"{drift:.2f}"
    # A strong partial at half or 1.5 times the fundamental means the
    # sample sounds an octave lower than its note, or is not one note.
    for ratio in (0.5, 1.5):
        i = int(round(ratio * f0 / spectrum.bin_hz))
        level = np.max(spectrum.logmag[max(1, i - 3):i + 4])
        if ratio * f0 > 20.0 and level > spectrum.floor_db + PRESENT_ABOVE_FLOOR_DB and \
                level > found[0][2] - 20.0:
            if not organ:
                result["status"] = f"dropped: strong partial at {ratio} x f0"
                return None, result
            result["status"] = f"loose: a rank at {ratio} x the pressed note"
    spread = max(resid, abs(drift))
    if abs(1200 * math.log2(f0 / nominal)) >= 50:
        result["status"] = "dropped: more than 50 cents from the nominal note"
    elif spread > LOOSE_CENTS:
        result["status"] = f"dropped: residual or drift above {LOOSE_CENTS:g} cents"
    elif spread > TIGHT_CENTS and result["status"] == "ok":
        result["status"] = f"loose: residual or drift above {TIGHT_CENTS:g} cents"
    if result["status"].startswith("dropped"):
        return None, result
    result["reference_hz"] = f"{f0:.4f}"
    return f0, result


def reference_row(out_dir, row):
    if row["source"]:
        # A faulty or noisy note is scored against its clean note's pitch.
        _, result = measure_reference(os.path.join(out_dir, row["source"]),
                                      float(row["nominal_hz"]), is_organ(row["instrument"]))
        result["file"] = row["file"]
        result["source"] = "clean note"
        return result
    f0, result = measure_reference(os.path.join(out_dir, row["file"]), float(row["nominal_hz"]),
                                   is_organ(row["instrument"]))
    result["file"] = row["file"]
    result["source"] = "measured"
    if row["corpus"] == "synthetic":
        # The synthetic tones' pitch is known (for the vibrato the centre of
        # its swing); the measurement is kept beside it as a check of the
        # method.
        result["reference_hz"] = row["nominal_hz"]
        result["source"] = "known"
        result["status"] = "ok"
    return result


# ---------------------------------------------------------------- main

def stamp_of(manifest_path, script=os.path.abspath(__file__)):
    """What a rendered corpus was made from: its manifest and the script
    that renders it."""
    digest = hashlib.sha256()
    for path in (manifest_path, script):
        with open(path, "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()


def report_method_check(rows, references):
    """How well the reference method finds the known pitch of the synthetic
    tones that have a fundamental."""
    errors = []
    for row, ref in zip(rows, references):
        if row["corpus"] == "synthetic" and ref["measured_hz"] and \
                row["instrument"] != "vibrato":
            errors.append(abs(1200 * math.log2(float(ref["measured_hz"]) /
                                               float(row["nominal_hz"]))))
    if errors:
        print(f"reference method on {len(errors)} synthetic tones with a fundamental: "
              f"median error {np.median(errors):.3f} cents, max {np.max(errors):.3f} cents")


def render(rows, out_dir, jobs):
    for sub in ("instruments", "faults", "noisy", "synthetic"):
        shutil.rmtree(os.path.join(out_dir, sub), ignore_errors=True)
    os.makedirs(out_dir, exist_ok=True)
    fonts = {name: find_soundfont(package, prefer) for name, package, prefer in SOUNDFONTS}
    print(f"rendering {len(rows)} files into {out_dir} with {', '.join(fonts.values())}")
    programs = {}
    for row in rows:
        if row["corpus"] in fonts:
            key = (row["corpus"], row["instrument"], int(row["program"]))
            programs.setdefault(key, []).append(row)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        running = {pool.submit(render_instrument, fonts[font], out_dir, program, group):
                   f"{font} {name}" for (font, name, program), group in programs.items()}
        for job in concurrent.futures.as_completed(running):
            low, high = job.result()
            print(f"  {running[job]}: notes peaked at {20 * math.log10(low):.1f} to "
                  f"{20 * math.log10(high):.1f} dBFS before normalising")
    for row in rows:
        if row["source"]:
            render_derived(out_dir, row)
        elif row["corpus"] == "synthetic":
            render_synthetic(out_dir, row)


def measure_references(rows, out_dir, jobs):
    print("measuring reference pitches")
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        references = list(pool.map(reference_row, [out_dir] * len(rows), rows, chunksize=8))
    with open(os.path.join(out_dir, "references.csv"), "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=REFERENCE_FIELDS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(references)
    counts = {}
    for ref in references:
        counts[ref["status"].split(":")[0]] = counts.get(ref["status"].split(":")[0], 0) + 1
    print("references: " + ", ".join(f"{n} {s}" for s, n in sorted(counts.items())))
    for ref in references:
        if ref["status"] != "ok":
            print(f"  {ref['file']}: {ref['status']}")
    report_method_check(rows, references)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--manifest", default=DEFAULT_MANIFEST)
    parser.add_argument("--out", default=DEFAULT_OUT, help="cache directory for the corpus")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--force", action="store_true", help="render even if up to date")
    parser.add_argument("--write-manifest", action="store_true",
                        help="regenerate the manifest from this script's tables and exit")
    parser.add_argument("--references-only", action="store_true",
                        help="measure the references of the rendered files again, render nothing")
    args = parser.parse_args()

    if args.write_manifest:
        write_manifest(args.manifest)
        print(f"wrote {args.manifest}")
        return 0

    stamp_path = os.path.join(args.out, "corpus.stamp")
    stamp = stamp_of(args.manifest)
    if not args.force and not args.references_only and os.path.exists(stamp_path):
        with open(stamp_path) as f:
            if f.read().strip() == stamp:
                print(f"corpus in {args.out} is up to date")
                return 0

    rows = read_manifest(args.manifest)
    if not args.references_only:
        render(rows, args.out, args.jobs)
    measure_references(rows, args.out, args.jobs)

    with open(stamp_path, "w") as f:
        f.write(stamp + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
