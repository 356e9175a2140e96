#pragma once

#include "analysis/estimator_settings.h"

#include <string>
#include <vector>

class Tuner;

struct FrameResult
{
    // Estimated fundamental in Hz; -1 when the frame was too quiet or the
    // estimator found none.
    double frequency = -1.0;
    // Note name and octave ("A4"), or "---" without a note.
    std::string noteText;
    // Whole cents from the found note; 0 without a note.
    int deviationCents = 0;
};

// The step from one frame of samples to what the tuner shows. A frame is
// analysed only when both the followed input level (`levelDb`) and the
// frame's own peak reach the threshold, so the follower's slow release after
// a note never lets the noise floor that follows be read as notes. Used by the live
// measurement and by the file analyser alike.
FrameResult AnalyseFrame(const std::vector<double>& frame, double samplingFrequency, double levelDb,
                         double levelThreshold, const EstimatorSettings& settings,
                         const Tuner& tuner);
