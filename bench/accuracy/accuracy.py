#!/usr/bin/python3
"""Scores quintavo-analyze's pitch estimators, aubio's and Praat's against
the reference pitches of the accuracy corpus and prints Markdown tables.

Every estimator that `quintavo-analyze --help` names is run with its preset
(`--preset`, what the algorithm dialog's Apply sets), once with the search
range opened to 40-2000 Hz and once with the program's first-start range.
aubiopitch runs with yin and mcomb over the same files, Praat's
"To Pitch (ac)" with its floor and ceiling set to the search range. Only
frames that start in the sustained part of each note count (0.25 s to
1.0 s; the note is released at 1.2 s), and only files
whose reference pitch the corpus renderer could establish. A note whose
reference lies outside the search range of a table is no note the tuner is
to find: it is counted apart, by whether the estimator showed no pitch or
the right note for it, and left out of every other figure of that table.

Each sample set, the faulty notes and the synthetic tones are scored apart;
the steadiness figure is the standard deviation of the shown cents over the
frames of bass and guitar notes in white noise at 0 dB SNR, analysed with a
new frame every 1024 samples.
"""

import argparse
import collections
import concurrent.futures
import csv
import io
import json
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

WIDE_RANGE = (40.0, 2000.0)
AUBIO_METHODS = ("yin", "mcomb")
PRAAT_SCRIPT = os.path.join(HERE, "praat_pitch.praat")
# Steadiness: frames every STEADY_HOP samples over the noisy notes.
STEADY_HOP = 1024
SAMPLE_RATE = 44100.0
# The corpora scored as note sets; "noisy" is the steadiness set.
STEADY_CORPUS = "noisy"

# A voiced frame within this many cents of the reference names the right
# note; within it of twice or half the reference it is an octave error, of
# three times or a third a twelfth error (the fifth above the octave, or its
# inverse); any other answer is a plain wrong one.
TOLERANCE_CENTS = 50.0
OCTAVE_CENTS = (1200.0, -1200.0)
TWELFTH_CENTS = (1200.0 * math.log2(3.0), -1200.0 * math.log2(3.0))
CATEGORIES = ("correct", "octave", "twelfth", "other", "unvoiced")

# Octaves the signed bias is reported for, by the reference's nearest note
# (MIDI numbers; C2 = 36). C6 itself belongs to the octave below it, being
# the top note of the instruments.
BANDS = [("<C2", -math.inf, 36), ("C2-C3", 36, 48), ("C3-C4", 48, 60), ("C4-C5", 60, 72),
         ("C5-C6", 72, 85), (">C6", 85, math.inf)]


def cents(ratio):
    return 1200.0 * math.log2(ratio)


def classify(estimate, reference):
    """The category of one frame and, when the note is right, its deviation."""
    if estimate is None:
        return "unvoiced", None
    c = cents(estimate / reference)
    if abs(c) < TOLERANCE_CENTS:
        return "correct", c
    if any(abs(c - o) < TOLERANCE_CENTS for o in OCTAVE_CENTS):
        return "octave", None
    if any(abs(c - o) < TOLERANCE_CENTS for o in TWELFTH_CENTS):
        return "twelfth", None
    return "other", None


def in_range(reference, search_range):
    """Whether a reference pitch lies in the search range (None: no range)."""
    return search_range is None or search_range[0] <= reference <= search_range[1]


def band_of(reference):
    midi = round(69 + 12 * math.log2(reference / 440.0))
    return next(name for name, lo, hi in BANDS if lo <= midi < hi)


# ---------------------------------------------------------------- corpus

class Item:
    def __init__(self, row, ref, corpus_dir):
        self.file = row["file"]
        # Absolute: Praat reads a relative path from its script's directory.
        self.path = os.path.abspath(os.path.join(corpus_dir, row["file"]))
        self.corpus = row["corpus"]
        self.group = row["instrument"]
        self.reference = float(ref["reference_hz"])
        self.organ = row["instrument"].endswith("organ") or "organ" in row.get("source", "")
        # A loose reference tells the note but not the cents: such files
        # count in the note scores only.
        self.precise = ref["status"] == "ok"


def load_corpus(corpus_dir, manifest):
    with open(manifest, newline="") as f:
        rows = list(csv.DictReader(f))
    references_path = os.path.join(corpus_dir, "references.csv")
    if not os.path.exists(references_path):
        raise SystemExit(f"{references_path} is missing: render the corpus first "
                         "(bench/accuracy/run_accuracy.sh does)")
    with open(references_path, newline="") as f:
        references = {r["file"]: r for r in csv.DictReader(f)}
    items, dropped = [], []
    for row in rows:
        ref = references.get(row["file"])
        if ref is None:
            raise SystemExit(f"{row['file']} has no reference: render the corpus again")
        if ref["status"].startswith("dropped") or not ref["reference_hz"]:
            dropped.append(row["file"])
        else:
            items.append(Item(row, ref, corpus_dir))
    return items, dropped


# ---------------------------------------------------------------- running

def child_cpu_seconds():
    t = os.times()
    return t.children_user + t.children_system


def estimator_names(help_text):
    """The estimator names listed after 'Estimator:' in the --help text."""
    match = re.search(r"Estimator:(.*?)(?:\n\s*-|\Z)", help_text, re.S)
    if not match:
        raise SystemExit("cannot find the estimator names in quintavo-analyze --help")
    return re.findall(r'"([^"]+)"', match.group(1))


def help_default(help_text, option):
    match = re.search(re.escape(option) + r"\s+\S+=([0-9.]+)", help_text)
    return float(match.group(1)) if match else None


def run_quintavo(analyzer, algorithm, search_range, items, hop=0):
    """{path: [(start s, Hz or None)]} and the CPU seconds it took."""
    cmd = [analyzer, "--algorithm", algorithm, "--preset", "--hop", str(hop)]
    if search_range:
        cmd += ["--min-frequency", f"{search_range[0]:g}", "--max-frequency",
                f"{search_range[1]:g}"]
    before = child_cpu_seconds()
    done = subprocess.run(cmd + [item.path for item in items], capture_output=True, text=True)
    cpu = child_cpu_seconds() - before
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit(f"{' '.join(cmd[:8])} ... exited with {done.returncode}")
    frames = collections.defaultdict(list)
    for row in csv.DictReader(io.StringIO(done.stdout)):
        hz = float(row["frequency_hz"]) if row["frequency_hz"] else None
        frames[row["file"]].append((float(row["time_s"]), hz))
    return frames, cpu


def cached(corpus_dir, key, run):
    """run() -> (frames, cpu), kept in the corpus directory under `key` for
    as long as the corpus is the same (aubio and Praat give the same frames
    on the same files whatever quintavo-analyze does)."""
    stamp_path = os.path.join(corpus_dir, "corpus.stamp")
    stamp = open(stamp_path).read().strip() if os.path.exists(stamp_path) else ""
    path = os.path.join(corpus_dir, "cache", re.sub(r"[^A-Za-z0-9_.-]", "_", key) + ".json")
    if os.path.exists(path):
        with open(path) as f:
            data = json.load(f)
        if data.get("stamp") == stamp:
            return {k: [tuple(x) for x in v] for k, v in data["frames"].items()}, data["cpu"]
    frames, cpu = run()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"stamp": stamp, "cpu": cpu, "frames": frames}, f)
    return frames, cpu


def run_aubio(method, items, buffer_size, hop_size, jobs):
    def one(item):
        done = subprocess.run(["aubiopitch", "-p", method, "-B", str(buffer_size),
                               "-H", str(hop_size), "-i", item.path],
                              capture_output=True, text=True, check=True)
        frames = []
        for line in done.stdout.split("\n"):
            parts = line.split()
            if len(parts) == 2:
                hz = float(parts[1])
                # aubio reports 0 Hz for a frame without a pitch.
                frames.append((float(parts[0]), hz if hz > 0 else None))
        return item.path, frames

    before = child_cpu_seconds()
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        frames = dict(pool.map(one, items))
    return frames, child_cpu_seconds() - before


def run_praat(items, search_range, time_step, frame_length):
    """Praat's "To Pitch (ac)" over the files in one process. Praat names the
    centre of each analysis window; the frame start of the table is taken
    as that centre less half of `frame_length` samples, so that Praat's
    frames are scored where quintavo-analyze's frames of that length lie."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as listing:
        listing.write("\n".join(item.path for item in items) + "\n")
    try:
        before = child_cpu_seconds()
        done = subprocess.run(["praat", "--run", PRAAT_SCRIPT, listing.name,
                               f"{search_range[0]:g}", f"{search_range[1]:g}",
                               f"{time_step:.6f}"],
                              capture_output=True, text=True)
        cpu = child_cpu_seconds() - before
    finally:
        os.unlink(listing.name)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit(f"praat exited with {done.returncode}")
    shift = frame_length / 2.0 / SAMPLE_RATE
    frames = collections.defaultdict(list)
    for line in done.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) != 3:
            continue
        try:
            hz = float(parts[2])
        except ValueError:
            hz = None  # --undefined--: no pitch
        frames[parts[0]].append((float(parts[1]) - shift, hz if hz and hz > 0 else None))
    return frames, cpu


# ---------------------------------------------------------------- scoring

class Score:
    """Scores of one estimator over one set of files. Shares are averaged
    over files, so that a file weighs the same whatever an estimator's frame
    length."""

    def __init__(self, items, frames, window, cpu, search_range=None):
        self.cpu = cpu
        self.files = 0
        # Notes without one voiced frame in the scored part.
        self.silent = 0
        self.organ_files = 0
        self.organ_correct = 0.0
        self.shares = collections.defaultdict(float)
        self.group_correct = collections.defaultdict(list)
        self.deviations = []
        self.band_deviations = collections.defaultdict(list)
        # Notes whose reference lies outside the search range: no estimator
        # is to find them, so they are counted apart, and how many were
        # handled well (every scored frame without a pitch or on the note).
        self.outside = 0
        self.outside_handled = 0
        # (file, reference Hz, frame counts by category) of the notes in
        # the range that are not right in every scored frame.
        self.failures = []
        for item in items:
            scored = [hz for start, hz in frames.get(item.path, [])
                      if window[0] <= start <= window[1]]
            if not scored:
                raise SystemExit(f"no frame of {item.file} starts in the scored part")
            counts = collections.Counter()
            if not in_range(item.reference, search_range):
                counts.update(classify(hz, item.reference)[0] for hz in scored)
                self.outside += 1
                if counts["correct"] + counts["unvoiced"] == len(scored):
                    self.outside_handled += 1
                continue
            for hz in scored:
                category, deviation = classify(hz, item.reference)
                counts[category] += 1
                if deviation is not None and item.precise:
                    self.deviations.append(deviation)
                    self.band_deviations[band_of(item.reference)].append(deviation)
            self.files += 1
            for category in CATEGORIES:
                self.shares[category] += counts[category] / len(scored)
            self.group_correct[item.group].append(counts["correct"] / len(scored))
            if counts["unvoiced"] == len(scored):
                self.silent += 1
            if item.organ:
                self.organ_files += 1
                self.organ_correct += counts["correct"] / len(scored)
            if counts["correct"] < len(scored):
                self.failures.append((item.file, item.reference, counts))

    def percent(self, category):
        if self.files == 0:
            return None
        return 100.0 * self.shares[category] / self.files

    def percent_without_organ(self):
        files = self.files - self.organ_files
        if files == 0:
            return None
        return 100.0 * (self.shares["correct"] - self.organ_correct) / files

    def group_percent(self, group):
        shares = self.group_correct.get(group)
        return 100.0 * float(np.mean(shares)) if shares else None

    def outside_text(self):
        """Notes outside the range handled well, of all of them."""
        return f"{self.outside_handled}/{self.outside}" if self.outside else "–"


def fmt(value, digits=1):
    return "–" if value is None or (isinstance(value, float) and math.isnan(value)) \
        else f"{value:.{digits}f}"


def markdown_table(header, rows):
    lines = ["| " + " | ".join(header) + " |",
             "|" + "|".join("---" if i == 0 else "---:" for i in range(len(header))) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def summary_table(scores, items):
    present = {band_of(item.reference) for item in items}
    bands = [name for name, _, _ in BANDS if name in present]
    header = (["Estimator", "Correct %", "Without organ %", "Octave %", "×3, ⅓ %",
               "Other wrong %", "Unvoiced %", "Silent notes", "Median abs ¢", "P95 abs ¢"] +
              [f"Bias ¢ {b}" for b in bands] + ["Outside range", "CPU s"])
    rows = []
    for name, score in scores:
        absolute = np.abs(score.deviations)
        row = [name, fmt(score.percent("correct")), fmt(score.percent_without_organ()),
               fmt(score.percent("octave")), fmt(score.percent("twelfth")),
               fmt(score.percent("other")), fmt(score.percent("unvoiced")), str(score.silent),
               fmt(float(np.median(absolute)) if len(absolute) else None),
               fmt(float(np.percentile(absolute, 95)) if len(absolute) else None)]
        for b in bands:
            d = score.band_deviations.get(b)
            row.append(fmt(float(np.median(d)) if d else None))
        row.append(score.outside_text())
        row.append(fmt(score.cpu, 2))
        rows.append(row)
    return markdown_table(header, rows)


def group_table(scores, items, label, search_range):
    items = [item for item in items if in_range(item.reference, search_range)]
    groups = list(dict.fromkeys(item.group for item in items))
    files = collections.Counter(item.group for item in items)
    header = [label, "Files"] + [name for name, _ in scores]
    rows = [[g, str(files[g])] + [fmt(score.group_percent(g)) for _, score in scores]
            for g in groups]
    return markdown_table(header, rows)


def overall_table(overall, corpora):
    """Notes right per set, over all sets (files weigh alike), and the same
    without the organ notes."""
    header = ["Estimator"] + [f"{c} %" for c in corpora] + ["All sets %", "Without organ %",
                                                              "Silent notes", "Outside range"]
    rows = []
    for name, per_corpus in overall.items():
        files = sum(score.files for score in per_corpus.values())
        correct = sum(score.shares["correct"] for score in per_corpus.values())
        organ = sum(score.organ_files for score in per_corpus.values())
        organ_correct = sum(score.organ_correct for score in per_corpus.values())
        silent = sum(score.silent for score in per_corpus.values())
        outside = sum(score.outside for score in per_corpus.values())
        handled = sum(score.outside_handled for score in per_corpus.values())
        rows.append([name] + [fmt(per_corpus[c].percent("correct")) if c in per_corpus else "–"
                              for c in corpora] +
                    [fmt(100.0 * correct / files) if files else "–",
                     fmt(100.0 * (correct - organ_correct) / (files - organ))
                     if files > organ else "–", str(silent),
                     f"{handled}/{outside}" if outside else "–"])
    return markdown_table(header, rows)


def failure_table(scores):
    """The notes each estimator misses in some scored frame: its share of
    right frames and how many frames fell in each other category."""
    header = ["Estimator", "File", "Reference Hz", "Correct %", "Octave", "×3, ⅓", "Other",
              "Unvoiced"]
    rows = []
    for name, score in scores:
        for file, reference, counts in score.failures:
            total = sum(counts.values())
            rows.append([name, file, fmt(reference, 2), fmt(100.0 * counts["correct"] / total)] +
                        [str(counts[c]) for c in ("octave", "twelfth", "other", "unvoiced")])
    return markdown_table(header, rows) if rows else "None."


def nearest_note_cents(hz, reference_a4=440.0):
    """The deviation the tuner shows: cents from the nearest equal-tempered
    note."""
    semitones = 12.0 * math.log2(hz / reference_a4)
    return 100.0 * (semitones - round(semitones))


def steadiness_table(results, items, window):
    """Per group of the steadiness set: the mean over its notes of the
    standard deviation of the shown (whole) cents over the frames that name
    the right note, and the share of frames that do."""
    groups = list(dict.fromkeys(item.group for item in items))
    header = ["Estimator"] + [f"{g}: SD ¢" for g in groups] + [f"{g}: right %" for g in groups]
    rows = []
    for name, frames in results:
        spread = collections.defaultdict(list)
        right = collections.defaultdict(list)
        for item in items:
            scored = [hz for start, hz in frames.get(item.path, [])
                      if window[0] <= start <= window[1]]
            shown = [round(nearest_note_cents(hz)) for hz in scored
                     if classify(hz, item.reference)[0] == "correct"]
            right[item.group].append(len(shown) / max(1, len(scored)))
            if len(shown) >= 2:
                spread[item.group].append(float(np.std(shown)))
        rows.append([name] + [fmt(float(np.mean(spread[g])) if spread[g] else None)
                              for g in groups] +
                    [fmt(100.0 * float(np.mean(right[g]))) for g in groups])
    return markdown_table(header, rows)


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--analyzer",
                        default=os.path.join(REPO, "build", "src", "analyze", "quintavo-analyze"),
                        help="the quintavo-analyze to measure (default: %(default)s)")
    parser.add_argument("--corpus", default=os.path.join(REPO, "build", "accuracy-corpus"),
                        help="directory the corpus was rendered into (default: %(default)s)")
    parser.add_argument("--manifest", default=os.path.join(HERE, "manifest.csv"))
    parser.add_argument("--aubio-buffer", type=int, default=4096,
                        help="aubiopitch -B, samples analysed per frame (default: %(default)s)")
    parser.add_argument("--aubio-hop", type=int, default=4096,
                        help="aubiopitch -H, samples between frames (default: %(default)s)")
    parser.add_argument("--from", dest="start", type=float, default=0.25,
                        help="earliest frame start scored, in s (default: %(default)s)")
    parser.add_argument("--to", dest="end", type=float, default=1.0,
                        help="latest frame start scored, in s (default: %(default)s)")
    parser.add_argument("--jobs", type=int, default=1,
                        help="aubiopitch processes at a time (default: %(default)s)")
    parser.add_argument("--praat-step", type=float, default=0.01,
                        help="Praat's time step in s (default: %(default)s)")
    parser.add_argument("--sets", nargs="*", default=[],
                        help="score only these corpora (default: all)")
    parser.add_argument("--estimators", nargs="*", default=[],
                        help="run only these of quintavo-analyze's estimators (default: all)")
    parser.add_argument("--quick", action="store_true",
                        help="quintavo-analyze only, wide range only: no Praat, no aubio")
    parser.add_argument("--failures", action="store_true",
                        help="list, per set, the notes in the search range that one of "
                        "quintavo-analyze's estimators does not get right in every scored frame")
    args = parser.parse_args()

    if not os.access(args.analyzer, os.X_OK):
        raise SystemExit(f"{args.analyzer} is not an executable; build it or pass --analyzer")
    help_text = subprocess.run([args.analyzer, "--help"], capture_output=True, text=True,
                               check=True).stdout
    algorithms = estimator_names(help_text)
    default_range = (help_default(help_text, "--min-frequency"),
                     help_default(help_text, "--max-frequency"))
    items, dropped = load_corpus(args.corpus, args.manifest)
    window = (args.start, args.end)

    print("## Pitch accuracy\n")
    print(f"Analyser: `{args.analyzer}`; estimators: {', '.join(algorithms)}; "
          f"aubiopitch {', '.join(AUBIO_METHODS)} with -B {args.aubio_buffer} "
          f"-H {args.aubio_hop}; Praat \"To Pitch (ac)\" with its defaults, floor and "
          f"ceiling the search range, time step {args.praat_step:g} s.")
    print(f"Frames starting {args.start:g}-{args.end:g} s are scored against each file's "
          f"reference; {len(items)} files, {len(dropped)} dropped for lack of a reliable "
          "reference. Correct: within ±50 cents. Shares are averages over files; cents "
          "statistics and biases are over correct frames of files whose reference is "
          "good to a few cents. Bias: median signed deviation per octave of the reference. "
          "CPU s: user + system time of the child processes (quintavo-analyze and Praat run "
          "once per table and estimator, aubiopitch once per file). aubio has no search "
          "range: its frames are the same in both range settings, scored against the notes "
          "of each range (aubio's and Praat's frames are kept in the corpus directory for "
          "the next run). Without organ: the notes "
          "of the organ stops left out. Silent notes: notes without one voiced frame. "
          "Outside range: notes whose reference lies outside the search range of the table "
          "(the tuner is to show no pitch for them, rather than another note) are left out "
          "of every other figure, Correct % and Without organ % included, and counted here "
          "apart: how many of them had every scored frame without a pitch or on the right "
          "note, of how many there were.\n")
    sys.stdout.flush()

    corpora = [c for c in dict.fromkeys(item.corpus for item in items)
               if c != STEADY_CORPUS and (not args.sets or c in args.sets)]
    by_corpus = {c: [item for item in items if item.corpus == c]
                 for c in dict.fromkeys(item.corpus for item in items)}
    if args.estimators:
        algorithms = [a for a in algorithms if a in args.estimators]
    others = [] if args.quick else [f"aubio {m}" for m in AUBIO_METHODS]
    if not args.quick:
        others.insert(0, "Praat ac")
    # aubio's frames, scored in each range's tables against the notes of
    # that range.
    aubio = {}
    if not args.quick:
        for corpus in corpora:
            for method in AUBIO_METHODS:
                aubio[corpus, method] = cached(
                    args.corpus, f"aubio-{corpus}-{method}-{args.aubio_buffer}-{args.aubio_hop}",
                    lambda: run_aubio(method, by_corpus[corpus], args.aubio_buffer,
                                      args.aubio_hop, args.jobs))

    ranges = [(f"{WIDE_RANGE[0]:g}-{WIDE_RANGE[1]:g} Hz", WIDE_RANGE)]
    if not args.quick:
        ranges.append((f"program default {default_range[0]:g}-{default_range[1]:g} Hz",
                       default_range))
    for index, (range_name, search_range) in enumerate(ranges):
        overall = collections.defaultdict(dict)
        for corpus in corpora:
            scores = []
            for algorithm in algorithms:
                frames, cpu = run_quintavo(args.analyzer, algorithm, search_range,
                                           by_corpus[corpus])
                scores.append((algorithm, Score(by_corpus[corpus], frames, window, cpu,
                                                search_range)))
            if not args.quick:
                frames, cpu = cached(
                    args.corpus,
                    f"praat-{corpus}-{search_range[0]:g}-{search_range[1]:g}-{args.praat_step:g}",
                    lambda: run_praat(by_corpus[corpus], search_range, args.praat_step,
                                      args.aubio_buffer))
                scores.append(("Praat ac", Score(by_corpus[corpus], frames, window, cpu,
                                                 search_range)))
                for m in AUBIO_METHODS:
                    frames, cpu = aubio[corpus, m]
                    scores.append((f"aubio {m}", Score(by_corpus[corpus], frames, window, cpu,
                                                       search_range)))
            for name, score in scores:
                overall[name][corpus] = score
            label = "Instrument" if corpus != "synthetic" else "Case"
            print(f"### {corpus.capitalize()} ({len(by_corpus[corpus])} files), "
                  f"search range {range_name}\n")
            print(summary_table(scores, by_corpus[corpus]) + "\n")
            if index == 0:
                print(f"Correct % by {label.lower()}:\n")
                print(group_table(scores, by_corpus[corpus], label, search_range) + "\n")
            if args.failures:
                print(f"Notes not right in every scored frame ({corpus}, {range_name}):\n")
                print(failure_table([(n, sc) for n, sc in scores if n in algorithms]) + "\n")
            sys.stdout.flush()
        print(f"### Notes right by set, search range {range_name}\n")
        print(overall_table(overall, corpora) + "\n")
        sys.stdout.flush()

    if STEADY_CORPUS in by_corpus and (not args.sets or STEADY_CORPUS in args.sets):
        print(f"### Steadiness at 0 dB SNR, a frame every {STEADY_HOP} samples, "
              f"search range {ranges[0][0]}\n")
        noisy = by_corpus[STEADY_CORPUS]
        results = []
        for algorithm in algorithms:
            frames, _ = run_quintavo(args.analyzer, algorithm, WIDE_RANGE, noisy, STEADY_HOP)
            results.append((algorithm, frames))
        if not args.quick:
            frames, _ = cached(args.corpus, f"praat-noisy-{STEADY_HOP}",
                               lambda: run_praat(noisy, WIDE_RANGE, STEADY_HOP / SAMPLE_RATE,
                                                 args.aubio_buffer))
            results.append(("Praat ac", frames))
            for method in AUBIO_METHODS:
                frames, _ = cached(args.corpus, f"aubio-noisy-{method}-{STEADY_HOP}",
                                   lambda: run_aubio(method, noisy, args.aubio_buffer,
                                                     STEADY_HOP, args.jobs))
                results.append((f"aubio {method}", frames))
        print(steadiness_table(results, noisy, window) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
