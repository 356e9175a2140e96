#pragma once

#include "audio/audio_input_stream.h"
#include "audio/shared_measurement.h"
#include "measure/reading_smoother.h"

#include <wx/thread.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class Tuner;
class wxEvtHandler;

// Why a measurement cannot run with these settings, as a status-bar text, or
// an empty one when it can: the frame length must be a power of two up to
// the largest accepted one and the sample rate, taken as a whole number, at
// least 1 Hz.
StatusText CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency);

// The worker of one measurement run: opens the audio input, builds the tuner,
// then turns each frame of samples into a note text and a deviation in
// `SharedMeasurement` and tells the window (command event 100). Runs
// detached; the window asks it to end with Delete and waits for
// SharedMeasurement::threadEnded, which Entry posts as its very last act,
// also when the run failed. A thread that was never run posts nothing.
//
// It watches its input: when no audio arrives any more (the device went
// away, the sound server ended) it tells the window (ID_INPUT_LOST), closes
// the stream and tries to open the input again every second, so that
// measuring goes on by itself once audio is back (ID_INPUT_RESUMED). The same
// retries follow an input that could not be opened at the start.
class DataAcquThread : public wxThread
{
public:
    // Runs on the GUI thread: copies the settings that stay fixed for the run
    // and makes `eventSink` the window the record reports to.
    DataAcquThread(wxEvtHandler* eventSink, std::shared_ptr<SharedMeasurement> shared);
    ~DataAcquThread() override;

    // One pass over a frame taken from the ring: level gate, estimator
    // settings as they are now, estimation and note lookup, result published.
    void ProcessFrame(const std::vector<double>& frame, const Tuner& tuner);

    // Runs whose Entry has started and not yet finished, in the whole
    // process. The window keeps it at one at most; tests read it to see that
    // a stopped measurement has really ended.
    static int ActiveRuns();

protected:
    ExitCode Entry() override;

private:
    void Measure();
    // Opens and starts a new stream; the reason when that failed, else empty.
    StatusText OpenInput();
    void CloseInput();
    int FramesPerBuffer() const;
    void WaitUntilDeleted();

    std::shared_ptr<SharedMeasurement> m_shared;
    double m_samplingFrequency;
    int m_numPointsPerFrame;
    double m_levelThreshold;
    double m_basisFrequency;
    std::string m_keyNote;
    std::string m_tuningMode;
    bool m_lowPower = false;
    int m_hopSamples = 0;
    std::string m_inputDevice;
    std::unique_ptr<ReadingSmoother> m_smoother;
    std::chrono::steady_clock::time_point m_start;
    std::unique_ptr<AudioInputStream> m_stream;
};
