#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// What one frame says about one string of a strummed instrument.
struct StringPitch
{
    // The frequency of the string's first partial in Hz (what a tuner reads
    // on that string alone); 0 when the string is not sounding.
    double frequency = 0.0;
    // The RMS amplitude of the string's partials, in the frame's units
    // (1 is a full-scale sine's peak); 0 when not sounding.
    double strength = 0.0;
    // The string's fitted stiffness B (partial k at k f sqrt(1 + B k^2)).
    double inharmonicity = 0.0;
    bool sounding = false;

    // Partial k (1: the first) where the fitted stiffness puts it: f is the
    // series' base, the first partial lying at f sqrt(1 + B).
    double Partial(int k) const
    {
        return k * frequency * std::sqrt((1.0 + inharmonicity * k * k) / (1.0 + inharmonicity));
    }
};

// The pitch of every string of an instrument from one frame in which
// several strings sound at once (a strum), each found within kSearchCents of
// its target.
//
// Method. The frame is weighted with a Blackman-Harris window and
// transformed once. Each string is a stiff-string harmonic model: partial k
// at k f sqrt(1 + B k^2), each partial with its own complex amplitude and
// decay, so that strings and partials decaying at different rates and wound
// strings whose upper partials run sharp are all described. The window's
// transform W is known in closed form, so a partial decaying through the
// frame has a known shape in the spectrum (W and its first two derivatives,
// weighted by the decay). Partials within a few bins of each other are
// fitted together as one group; the strings' f and B are found by
// Gauss-Newton steps of the whole model at once, in which a partial's shift
// is its string's, not its own: where the low E's third partial and the B
// string (two cents apart in tune) share one peak, each string's other
// partials say where its part of the peak lies. A group whose model leaves
// more than noise counts for less.
//
// The starts: strings with partials that no other string's search range
// reaches are started from a harmonic sum of those and fitted on them alone;
// every other string is then started where adding its partials to what the
// fitted strings explain would explain most of the rest (estimate and
// cancel), and again once all are fitted. A string sounds when its partials
// explain well beyond the noise what the other strings' cannot, and a
// string with partials of its own must sound there: a string that is not
// struck reads silent although other strings' partials fall on its target.
// There it must also stand within 30 dB of the strongest string: below
// that lie the lines an instrument's strings carry beside their partials
// (body modes, strings ringing in sympathy), which no string's model
// holds.
// Where every partial of a string lies on another's (the high E on the A's
// every third), the other string's free amplitudes take the shared peaks
// and the string's few clear partials weigh little against the strongest
// string: the partials of one string follow a smooth envelope, so a shared
// peak well above what the other string's neighbouring partials allow
// holds a second string, and that keeps the string sounding (it still
// needs its clear partials' evidence, so a string not struck stays silent).
// Those clear partials must show a series of the string's own: a sampled
// or real string's partials stray from its law by a few cents (the sampled
// low E's sixth comes as two lines, its upper partials run sharp), and an
// unstruck B or high E, whose every partial lies near the low E's and the
// A's, finds such lines beside its own partials. So a clear partial of
// such a string counts only as far as the string's envelope allows it
// (standing no further above its neighbours than a plucked string's
// partial does), and only for what the nearest other string's partial,
// let stray within a few cents of its law but held to its own envelope,
// does not explain as well. A string's partials stray from its law
// smoothly (the sampled low E's from the seventh up run 10 to 15 cents
// off the law its whole series gives, and there its law's partials find
// no line): where the lines of the other string's neighbouring partials
// lie off its law, its partial is let stray about where they put it,
// and as large as they are; the clear partial then counts only for what
// it explains beyond the other's partial there.
// A string found silent leaves the fit, and the others are fitted again.
//
// The reading. The law of a string's partials is seldom its first
// partial's own frequency: a sampled or real string's partials stray from
// any one stiff-string law by a few cents, and what a tuner reads on the
// string alone is its first partial. So once the fit is done, each
// sounding string's first partial is fitted again with a frequency of its
// own, together with the amplitudes of the other strings' partials within
// its main lobe or whose lobes reach the band it is fitted on (and the
// frequencies of those clear of it: a sampled string's partial may lie
// well off its law, and held there its lobe's skirt leaves a slope on the
// peak), in what the rest of the model leaves, gliding as its string's
// next partials show its pitch glide (a sampled note's attack may glide).
// That fit takes Levenberg-Marquardt steps until they no longer change
// what it leaves or where the partial lies: another string's partial a
// fraction of a resolution away makes plain steps overshoot, and a fit
// stopped short leaves a misfit that would pass for doubt about the peak.
// Its distance from the law is taken where it exceeds two standard
// deviations (shrunk towards the law by that much), the variance from the
// noise and from what the fit leaves where the frequency's column is
// large (the sandwich estimate: a line beside it that no string holds
// makes it unsure), so a string that keeps to its law keeps the precision
// of all its partials. The string's next partials, each read at its own
// peak (by a few plain steps), show how far its law errs beyond their
// noise, and so do the other strings' first partials (the median of their
// distances beyond their noise, a string whose first partial has no peak
// of its own counting as none); the further, the less the first partial's
// peak is shrunk towards the law (the threshold a Laplace prior of that
// spread gives). Where another string's partial lies right on it (the B
// string's first partial on the low E's third) the frame cannot tell the
// two apart, the variance says so, and the law reads the string.
//
// References: M. G. Christensen and A. Jakobsson, "Multi-Pitch Estimation",
// Morgan & Claypool, 2009 (joint nonlinear least squares of harmonic
// models); A. Klapuri, "Multiple fundamental frequency estimation based on
// harmonicity and spectral smoothness", IEEE TSAP 11(6), 2003 (iterative
// estimation and cancellation, and the smooth envelope of one sound's
// partials that shows another sound's partial on one of them); F. Rigaud,
// B. David and L. Daudet, "A parametric model and estimation techniques for
// the inharmonicity and tuning of the piano", JASA 133(5), 2013
// (stiff-string partials fitted jointly for f and B); M. Desainte-Catherine
// and S. Marchand, "High-precision Fourier analysis of sounds using signal
// derivatives", JAES 48(7/8), 2000 (frequency and decay from the derivative of the
// spectrum); B. Triggs et al., "Bundle adjustment - a modern synthesis",
// 2000 (eliminating each group's own unknowns through the Schur complement);
// R. DerSimonian and N. Laird, "Meta-analysis in clinical trials",
// Controlled Clinical Trials 7(3), 1986 (the spread between estimates
// beyond their own variances); D. W. Marquardt, "An algorithm for
// least-squares estimation of nonlinear parameters", SIAM J. Appl. Math.
// 11(2), 1963, and H. B. Nielsen, "Damping parameter in Marquardt's
// method", IMM-REP-1999-05, DTU, 1999 (the damped steps and their
// damping's update).
//
// Every buffer is allocated by the constructor for the longest frame and
// the most strings; Estimate allocates nothing (the transform's tables are
// made on the constructing thread: use the object on that thread), and the
// same frame always gives the same readings.
class StringSetEstimator
{
public:
    static constexpr double kSearchCents = 60.0;
    // The most partials of each string fitted.
    static constexpr std::size_t kMaxPartials = 24;

    StringSetEstimator(std::size_t maxFrameLength, std::size_t maxStrings);

    // One reading per target (targets in Hz, any order). A frame holding NaN
    // or infinity, silence, a frame shorter than 1024 samples, or a sampling
    // frequency that is not finite and positive read every string silent; a
    // target that is not finite and positive or lies above the frame's
    // usable band reads silent; targets beyond the maxStrings given to the
    // constructor read silent (and only then does the call allocate, for
    // their readings). A frame longer than maxFrameLength is analysed by
    // its last maxFrameLength samples. The readings stay valid until the
    // next call.
    const std::vector<StringPitch>& Estimate(const std::vector<double>& frame,
                                             double samplingFrequency,
                                             const std::vector<double>& targets);

private:
    struct StringState
    {
        double target = 0.0;
        double f = 0.0; // the model's f: partial k at k f sqrt(1 + B k^2)
        double b = 0.0;
        bool active = false;
        std::size_t partials = 0; // partials below the band's top
        double evidence = 0.0;
        double ownEvidence = 0.0;
        // What the peaks it shares hold beyond the other strings' smooth
        // envelopes, in the same units.
        double sharedEvidence = 0.0;
        // Bit k set: partial k lies where no other string's partials can.
        std::uint32_t own = 0;
        // The first partial at its own peak: how far from the law (in
        // resolutions), that distance's variance, and whether it was found.
        double firstMoved = 0.0;
        double firstVariance = 0.0;
        // LawStray's spread, found with the first partial's peak.
        double lawStray = 0.0;
        // The squared relative distance beyond its variance, at least 0.
        double firstExcess = 0.0;
        bool firstPeak = false;
    };

    struct Component
    {
        std::size_t string = 0;
        int k = 0;
        double omega = 0.0; // radians per sample
        // Complex amplitude at the frame's middle, times the kernel.
        std::complex<double> a;
        // Decay per sample, as the partial's amplitude falls by e^(-alpha t).
        double alpha = 0.0;
        // The squared error the partial's amplitude removes beyond the rest
        // of its group: near 0 for a partial another string's explains.
        double unique = 0.0;
        // Its group's residual per bin against the noise, at least 1: how
        // far the model falls short there.
        double misfit = 1.0;
    };

    bool Prepare(const std::vector<double>& frame, double samplingFrequency);
    void SeedString(std::size_t s);
    void Refine(int rounds, std::size_t partialLimitStart, bool ownOnly);
    void CollectComponents(std::size_t partialLimit, bool ownOnly);
    // The partials [first, GroupEnd(first)) are fitted together; GroupBand
    // gives their bins, false when too few.
    std::size_t GroupEnd(std::size_t first) const;
    bool GroupBand(std::size_t first, std::size_t last, std::size_t& lo, std::size_t& hi) const;
    void FitGroups(bool subtract);
    void FitGroup(std::size_t first, std::size_t last, bool subtract);
    void JointStep(std::size_t partialLimit);
    void Judge();
    // A sounding string's first partial read at its own peak, as far as
    // the frame shows it off the law of the string's partials (with the
    // spread `pooled` of the other strings' first partials about their
    // laws, from OthersFirstStray); false where the law alone must speak
    // for it. ReadFirstPeaks must have run.
    bool ReadFirstPartial(std::size_t string, double pooled, double& omega) const;
    // Each sounding string's first partial read at its own peak, and its
    // law's spread (LawStray).
    void ReadFirstPeaks();
    // The median over the other sounding strings of how far (as a relative
    // variance) their first partials stand off their laws beyond their
    // noise.
    double OthersFirstStray(std::size_t string);
    // Partial k of a sounding string fitted at its own peak: how far it lies
    // from the law (in resolutions) and the variance of that; false where
    // no peak of its own is found near the law.
    struct PeakFit
    {
        double moved = 0.0;    // from the law, in resolutions
        double variance = 0.0; // of `moved`
        // The partial's glide as a relative rate (per sample), and its
        // variance; 0 where the glide was held or not fitted.
        double glide = 0.0;
        double glideVariance = 0.0;
    };
    // With `heldGlide` (a relative rate per sample) the partial glides so;
    // without, its glide is fitted where no other partial lies too close.
    bool PartialPeak(std::size_t string, int k, const double* heldGlide, PeakFit& fit) const;
    // How far (as a relative variance) the string's partials above the
    // first stray from its law beyond what their noise explains.
    // `glide`: the string's glide, from the same partials.
    double LawStray(std::size_t string, double& glide) const;
    // The largest amplitude of a string's partials either side of partial
    // k, as last fitted: what its smooth envelope allows at k; 0 when
    // neither is known.
    double EnvelopeAt(std::size_t string, int k) const;
    // The evidence a partial that is not clear of other strings' brings:
    // how far the peak it shares exceeds what their envelopes allow.
    double SharedPeakEvidence(std::size_t index) const;
    // For a string without partials of its own: the share of a clear
    // partial's evidence its string's envelope allows (1 where the partial
    // stands no further above its neighbours than a plucked string's do),
    // and the share of it the nearest other string's partial explains as
    // well when let stray within a few cents of its law.
    double EnvelopeShare(const Component& c) const;
    double StrayShare(std::size_t index);
    // Where the spectrum's largest lines within the main lobes of partials
    // k - 1 and k + 1 of a string lie (each only where no other string's
    // partial lies in that lobe): their mean relative distance from the
    // string's law, and the larger's amplitude; false where neither is
    // found or the two stray from the law by more than kStrayCents apart.
    bool NeighbourLines(std::size_t string, int k, double& shift, double& amplitude) const;
    // Starts every string without partials of its own again, each on what
    // the others leave.
    void ReseedShared();
    double PartialFrequency(const StringState& s, int k) const;
    // The same in radians per sample.
    double PartialOmega(const StringState& s, int k) const;
    // Whether one of the partials the seeds look at lies where no other
    // string's partials can.
    static bool HasOwnPartials(const StringState& s);
    // The window's transform at delta radians from a partial and its first
    // two derivatives: exactly, and from the table.
    void DirectKernel(double delta, double& value, double& slope) const;
    void KernelTriple(double delta, double& value, double& slope, double& curvature) const;
    // The value of KernelTriple alone, to the bit, for the fits that use no
    // slope: it is most of what a frame costs.
    double KernelValue(double delta) const;
    void BuildKernelTable();
    // A partial's two columns at theta: its shape (for its amplitude) and
    // its slope per resolution (for its decay and its string's shift).
    void PartialColumns(const Component& c, double theta, std::complex<double>& shape,
                        std::complex<double>& slope) const;
    double ResidualMagnitude(double frequency) const;
    // The drop in squared error a partial at omega would bring to the fit
    // of the partials already there.
    double PartialGain(double omega) const;

    std::size_t m_maxFrame;
    std::size_t m_maxStrings;
    std::size_t m_fftSize = 0;
    std::size_t m_length = 0; // current frame (window) length
    double m_fs = 0.0;
    double m_binHz = 0.0;
    double m_topHz = 0.0;
    double m_noise = 0.0; // mean power of a noise bin
    double m_scale = 1.0; // the frame was divided by this
    // The kernel's energy over the bins: the squared error a partial of
    // amplitude 1 removes.
    double m_kernelEnergy = 0.0;

    std::vector<double> m_window;
    std::vector<double> m_table; // kernel, slope, curvature per step
    double m_tableStep = 0.0;
    std::vector<double> m_inReal;
    std::vector<double> m_inImag;
    std::vector<double> m_outReal;
    std::vector<double> m_outImag;
    std::vector<std::complex<double>> m_spectrum; // centred on the frame's middle
    std::vector<std::complex<double>> m_residual;
    std::vector<std::complex<double>> m_local; // a band of it, for StrayShare
    std::vector<double> m_sortScratch;
    std::vector<StringState> m_strings;
    std::vector<std::size_t> m_seedOrder;
    std::vector<Component> m_components;
    // Each string's partials' amplitudes and decays as last fitted, by
    // string and partial number.
    std::vector<std::complex<double>> m_amplitudes;
    std::vector<double> m_decays;
    std::vector<double> m_normal; // the strings' normal equations
    std::vector<double> m_normalRhs;
    std::size_t m_componentCount = 0;
    bool m_dropped = false;
    // A string kept only for the peaks it shares: its pitch wants more steps.
    bool m_keptOnShared = false;
    std::vector<StringPitch> m_readings;
};
