#pragma once

#include "audio/shared_measurement.h"
#include "audio/stream_keeper.h"
#include "core/settings_values.h"
#include "measure/frame_analysis.h"
#include "measure/reading_smoother.h"
#include "measure/strobe_meter.h"
#include "measure/strum_tracker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LibraryThreads;
class Tuner;

// Why a measurement cannot run with these settings, as a status-bar text, or
// an empty one when it can: the frame length must be a power of two up to
// the largest accepted one and the sample rate, taken as a whole number, at
// least 1 Hz.
StatusText CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency);

// Set once, from any thread, to end a loop; the loop sleeps on it.
class StopFlag
{
public:
    void Set();
    bool IsSet() const;
    // Sleeps until set or until `limit` has passed.
    void WaitFor(std::chrono::milliseconds limit) const;
    void Wait() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_set;
    bool m_flag = false;
};

// The measuring side of one run: builds the tuner, turns each frame of
// samples into a note text and a deviation in `SharedMeasurement`, and
// decides what the window is told. It makes no call into the audio library
// itself: a StreamKeeper opens and closes each stream on a thread of its own,
// and this loop only reads the samples and counters the callback leaves.
// Whatever the library does, it keeps noticing a Stop within a tenth of a
// second and a lost input within its watchdog's limit.
//
// When no audio arrives any more (the device went away, the sound server
// ended or hangs) it tells the window (ID_INPUT_LOST) before anything else,
// hands the stream to its keeper to close and opens a fresh one every second,
// so measuring goes on by itself once audio is back (ID_INPUT_RESUMED). A
// keeper whose teardown or opening does not end in time is given up on. The
// same retries follow an input that could not be opened at the start.
//
// Settings changed while it measures (SharedMeasurement::newSettings) are
// taken between two frames: the tuner, estimator, level gate, smoothing and
// hold act from the next frame; a change to what the stream is opened with
// (device, rate, frame length, hop, block size) opens a new stream the way a
// retry does, without telling the window of a loss; no note shows until the
// new stream brings one.
class NoteReader;

class MeasuringLoop
{
public:
    // On the GUI thread: the settings the run starts with, copied.
    MeasuringLoop(std::shared_ptr<SharedMeasurement> shared,
                  std::shared_ptr<LibraryThreads> threads, const SettingsValues& settings);
    ~MeasuringLoop();
    MeasuringLoop(const MeasuringLoop&) = delete;
    MeasuringLoop& operator=(const MeasuringLoop&) = delete;

    // One pass over a frame taken from the ring: level gate, estimation with
    // the loop's settings, note lookup in its tuner, the strobe's phases,
    // result published. `endSample` is the stream's sample count at the
    // frame's end (the strobe's clock).
    void ProcessFrame(const std::vector<double>& frame, long long endSample = 0);

    // Makes settings handed over since the last call the loop's own. True
    // when the stream has to be opened anew for them.
    bool TakeNewSettings();

    // Measures until `stop` is set. Returns at most a tenth of a second (and
    // a frame's analysis) later, its stream handed to its keeper to close.
    void Run(const StopFlag& stop);

private:
    void Measure(const StopFlag& stop);
    // Tells the window about the device a new stream records from.
    void PublishDevice(StreamKeeper& keeper);
    // Clears the reading when the stream is opened anew for new settings.
    void ShowNoNoteYet();
    StreamSettings StreamToOpen() const;
    int FramesPerBuffer() const;
    double BlockSeconds() const;

    std::shared_ptr<SharedMeasurement> m_shared;
    std::shared_ptr<LibraryThreads> m_threads;
    SettingsValues m_settings;
    std::unique_ptr<Tuner> m_tuner;
    // Reads the tuner's notes or the instrument's strings; rebuilt with the
    // tuner or the instrument.
    std::unique_ptr<NoteReader> m_reader;
    std::unique_ptr<ReadingSmoother> m_smoother;
    StrobeMeter m_strobe;
    // The note the stream's last frames named, for the estimator.
    PitchHistory m_history;
    // Every string of the instrument at once; none for the chromatic tuner.
    std::unique_ptr<StrumTracker> m_strum;
    std::chrono::steady_clock::time_point m_start;
};
