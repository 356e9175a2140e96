#pragma once

#include "audio/audio_input_stream.h"

#include <wx/thread.h>

#include <memory>
#include <string>
#include <vector>

class Tuner;
class wxEvtHandler;
struct SharedMeasurement;

// Why a measurement cannot run with these settings, as a status-bar text, or
// an empty text when it can: the frame length must be a power of two up to
// the largest accepted one and the sample rate, taken as a whole number, at
// least 1 Hz.
std::string CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency);

// The worker of one measurement run: opens the audio input, builds the tuner,
// then turns each frame of samples into a note text and a deviation in
// `SharedMeasurement` and tells the window (command event 100). Runs
// detached; the window asks it to end with Delete and waits for
// SharedMeasurement::threadEnded, which Entry posts as its very last act,
// also when the run failed. A thread that was never run posts nothing.
class DataAcquThread : public wxThread
{
public:
    // Runs on the GUI thread: copies the settings that stay fixed for the run.
    DataAcquThread(wxEvtHandler* eventSink, SharedMeasurement* shared);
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
    void ReportError(const std::string& text);
    void WaitUntilDeleted();
    void Post(int id);

    wxEvtHandler* m_eventSink;
    SharedMeasurement* m_shared;
    double m_samplingFrequency;
    int m_numPointsPerFrame;
    double m_levelThreshold;
    double m_basisFrequency;
    std::string m_keyNote;
    std::string m_tuningMode;
    std::unique_ptr<AudioInputStream> m_stream;
};
