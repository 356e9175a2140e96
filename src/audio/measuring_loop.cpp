#include "audio/measuring_loop.h"

#include "audio/input_watchdog.h"
#include "audio/library_threads.h"
#include "core/number_text.h"
#include "core/settings_check.h"
#include "core/tuning_choice.h"
#include "measure/frame_analysis.h"
#include "measure/note_reader.h"
#include "tuning/instruments.h"
#include "tuning/tuner.h"

#include <pthread.h>
#include <wx/translation.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace
{
constexpr int kFramesPerBuffer = 256;
// Eight times fewer callbacks and wake-ups when saving power.
constexpr int kLowPowerFramesPerBuffer = 2048;
// The longest the loop sleeps while waiting for a frame (or, without input,
// for the next try): how soon it notices a Stop, a lost input or a due level
// update when no frame comes. Longer than a 4096-sample frame takes (93 ms),
// so while frames flow the thread wakes only for them.
constexpr std::chrono::milliseconds kLongestWait(100);
constexpr std::chrono::milliseconds kLevelInterval(100);
// How often a missing input is looked for again.
constexpr std::chrono::seconds kRetryInterval(1);
// A stream that is not open this long after the keeper began is held up in
// the audio library (a sound server that does not answer): it is given up
// on and the next try starts afresh. Device probing alone can take a second.
constexpr std::chrono::seconds kOpenLimit(5);
// A closing stream is waited for this long before it no longer counts: a
// Stop that comes later need not wait for it.
constexpr std::chrono::seconds kTeardownLimit(1);
// Five blocks with lost samples in ten seconds are worth telling.
constexpr unsigned long kFrequentOverflows = 5;
constexpr std::chrono::seconds kOverflowWindow(10);

using Clock = std::chrono::steady_clock;

// The keepers this loop has asked to close, until they have or were given
// up on.
class ClosingStreams
{
public:
    void Add(const std::shared_ptr<StreamKeeper>& keeper, Clock::time_point now)
    {
        keeper->Close();
        m_closing.push_back({keeper, now});
    }
    bool Empty() const { return m_closing.empty(); }
    void GiveUpOnStuck(Clock::time_point now)
    {
        std::vector<Closing> kept;
        for (Closing& closing : m_closing)
        {
            if (closing.keeper->GetPhase() == StreamKeeper::Phase::Closed)
            {
                continue;
            }
            if (now - closing.since > kTeardownLimit)
            {
                closing.keeper->Abandon();
                continue;
            }
            kept.push_back(std::move(closing));
        }
        m_closing = std::move(kept);
    }

private:
    struct Closing
    {
        std::shared_ptr<StreamKeeper> keeper;
        Clock::time_point since;
    };
    std::vector<Closing> m_closing;
};

// The stream being measured, handed to its keeper to close when the loop
// leaves it, also on an exception: a keeper never asked to close would wait
// for good.
class CurrentStream
{
public:
    explicit CurrentStream(ClosingStreams& closing) : m_closing(closing) {}
    ~CurrentStream() { GiveUp(Clock::now()); }
    CurrentStream(const CurrentStream&) = delete;
    CurrentStream& operator=(const CurrentStream&) = delete;

    void Set(std::shared_ptr<StreamKeeper> keeper, Clock::time_point now)
    {
        m_keeper = std::move(keeper);
        m_since = now;
    }
    StreamKeeper* operator->() const { return m_keeper.get(); }
    StreamKeeper& operator*() const { return *m_keeper; }
    explicit operator bool() const { return m_keeper != nullptr; }
    Clock::time_point Since() const { return m_since; }

    void GiveUp(Clock::time_point now)
    {
        if (m_keeper)
        {
            m_closing.Add(m_keeper, now);
            m_keeper.reset();
        }
    }

private:
    ClosingStreams& m_closing;
    std::shared_ptr<StreamKeeper> m_keeper;
    Clock::time_point m_since;
};
} // namespace

void StopFlag::Set()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_flag = true;
    }
    m_set.notify_all();
}

bool StopFlag::IsSet() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_flag;
}

void StopFlag::WaitFor(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_set.wait_for(lock, limit, [this] { return m_flag; });
}

void StopFlag::Wait() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_set.wait(lock, [this] { return m_flag; });
}

StatusText CheckMeasurementSettings(int numPointsPerFrame, double samplingFrequency)
{
    if (!FrameLengthProblem(numPointsPerFrame).empty())
    {
        return {
            wxTRANSLATE("Cannot start: the frame length %s must be a power of two from 1 to %s."),
            {std::to_string(numPointsPerFrame), std::to_string(kMaxFramePoints)}};
    }
    if (!SamplingFrequencyProblem(samplingFrequency).empty())
    {
        return {wxTRANSLATE("Cannot start: the sampling frequency %s must be from 1 to %s Hz."),
                {FormatNumber(samplingFrequency), FormatNumber(kMaxSamplingFrequency)}};
    }
    return StatusText();
}

namespace
{
bool SameTuner(const SettingsValues& a, const SettingsValues& b)
{
    return a.TuningBasisFrequency == b.TuningBasisFrequency && a.TuningMode == b.TuningMode &&
           a.KeyNote == b.KeyNote &&
           static_cast<const TemperamentValues&>(a) == static_cast<const TemperamentValues&>(b) &&
           a.LoadedScale == b.LoadedScale;
}

std::unique_ptr<NoteReader> MakeReader(const Tuner& tuner, const InstrumentValues& values,
                                       int lockedString)
{
    auto reader = std::make_unique<NoteReader>(tuner, InstrumentOf(values));
    reader->LockString(lockedString);
    return reader;
}

// A strum is read ten times a second: as often as a player can follow
// several needles, and a small share of a core even for twelve strings.
constexpr double kStrumInterval = 0.1;
// A string's column is kept at least this long after its last reading,
// greyed, even without a hold: one reading that misses a string (a frame
// where another string's partials cover it) would otherwise blank it.
constexpr double kLeastStrumHold = 0.3;

std::unique_ptr<StrumTracker> MakeStrumTracker(const Tuner& tuner, const SettingsValues& values)
{
    const InstrumentSetup setup = InstrumentOf(values);
    if (setup.strings.empty() || setup.strings.size() > StrumReading::kMaxStrings)
    {
        return nullptr;
    }
    return std::make_unique<StrumTracker>(StringTargets(tuner, setup.strings, setup.capo),
                                          std::max(values.HoldSeconds, kLeastStrumHold),
                                          kStrumInterval);
}

std::unique_ptr<ReadingSmoother> MakeSmoother(const AudioValues& values)
{
    return std::make_unique<ReadingSmoother>(values.Smoothing, values.HoldSeconds);
}
} // namespace

MeasuringLoop::MeasuringLoop(std::shared_ptr<SharedMeasurement> shared,
                             std::shared_ptr<LibraryThreads> threads,
                             const SettingsValues& settings)
    : m_shared(std::move(shared)), m_threads(std::move(threads)), m_settings(settings),
      m_tuner(MakeTuner(m_settings)),
      m_reader(MakeReader(*m_tuner, m_settings, m_shared->lockedString.load())),
      m_smoother(MakeSmoother(m_settings)), m_strum(MakeStrumTracker(*m_tuner, m_settings)),
      m_start(std::chrono::steady_clock::now())
{
}

MeasuringLoop::~MeasuringLoop() = default;

void MeasuringLoop::ProcessFrame(const std::vector<double>& frame, long long endSample)
{
    // A level that cannot be read counts as too quiet.
    double level = m_settings.LevelThreshold - 1;
    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        level = m_shared->levelDb;
        m_shared->resultMutex.Unlock();
    }

    const int locked = m_shared->lockedString.load();
    if (locked != m_reader->LockedString())
    {
        m_reader->LockString(locked);
    }
    const FrameResult result =
        AnalyseFrame(frame, m_settings.SamplingFrequency, level, m_settings.LevelThreshold,
                     EstimatorOf(m_settings), *m_reader, m_history);
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    Reading reading = ReadingOf(m_smoother->Next(result, elapsed));
    reading.timeSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    // The strobe turns against the note shown, while one sounds: a frame
    // too quiet to read (or a note only held) leaves the pattern standing.
    if (result.frequency > 0.0 && reading.HasNote() && !reading.held)
    {
        reading.strobe = m_strobe.Measure(frame, endSample, m_settings.SamplingFrequency,
                                          reading.targetHz, result.frequency);
    }
    else
    {
        m_strobe.Reset();
    }
    if (m_strum && m_shared->strumWanted.load())
    {
        reading.strum = m_strum->Next(frame, endSample, m_settings.SamplingFrequency,
                                      level >= m_settings.LevelThreshold);
    }
    else if (m_strum)
    {
        m_strum->Reset();
    }

    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->reading = std::move(reading);
        m_shared->resultMutex.Unlock();
    }
}

bool MeasuringLoop::TakeNewSettings()
{
    std::optional<SettingsValues> taken = m_shared->newSettings.Take();
    if (!taken)
    {
        return false;
    }
    const StreamSettings before = StreamToOpen();
    if (taken->Smoothing != m_settings.Smoothing || taken->HoldSeconds != m_settings.HoldSeconds)
    {
        m_smoother = MakeSmoother(*taken);
    }
    const bool newTuner = !SameTuner(*taken, m_settings);
    if (newTuner)
    {
        m_tuner = MakeTuner(*taken);
        // Readings of the old tuner are deviations from another reference,
        // which the median must not mix with the new ones.
        m_smoother->ForgetDeviations();
    }
    if (newTuner || static_cast<const InstrumentValues&>(*taken) !=
                        static_cast<const InstrumentValues&>(m_settings))
    {
        // Other strings, or other names for the same notes; the reader
        // holds on to the tuner, so it follows a new one too.
        m_reader = MakeReader(*m_tuner, *taken, m_shared->lockedString.load());
        m_smoother->ForgetDeviations();
    }
    if (newTuner ||
        static_cast<const InstrumentValues&>(*taken) !=
            static_cast<const InstrumentValues&>(m_settings) ||
        taken->HoldSeconds != m_settings.HoldSeconds)
    {
        m_strum = MakeStrumTracker(*m_tuner, *taken);
    }
    // The note the last frames named was read with the old settings
    // (another estimator or range, perhaps another stream).
    m_history.Reset();
    m_settings = std::move(*taken);
    return StreamToOpen() != before;
}

void MeasuringLoop::Run(const StopFlag& stop)
{
    // Named, so a profiler or top -H shows which thread is the measurement.
    pthread_setname_np(pthread_self(), "qv-measure");
    // Nothing of ours cancels this thread; a cancel can only be the audio
    // library's stray one (see LibraryThreads::Launch), and acting on it
    // would end the measurement inside a wait that cannot unwind.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    try
    {
        Measure(stop);
    }
    catch (const std::exception& e)
    {
        // Most likely no memory for the frames. The window is told why and
        // the run stays until it is stopped, as any run does.
        m_shared->PostText(ID_MEASUREMENT_ERROR, StatusText::Verbatim(e.what()));
        stop.Wait();
    }
}

void MeasuringLoop::PublishDevice(StreamKeeper& keeper)
{
    AudioInputStream& stream = keeper.Stream();
    const StatusText& fallback = stream.GetFallbackNote();
    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->devicesFound = stream.GetDevicesFound();
        m_shared->deviceText =
            fallback.empty() ? StatusText::Verbatim(stream.GetDeviceName()) : fallback;
        m_shared->resultMutex.Unlock();
    }
    m_shared->PostEvent(ID_INPUT_DEVICE);
}

void MeasuringLoop::ShowNoNoteYet()
{
    // What was shown came from the old stream, perhaps another device, and
    // a silent new one sends no frame that would replace it; nor does the
    // note its last frames named sound in the new one.
    m_smoother = MakeSmoother(m_settings);
    m_history.Reset();
    if (m_strum)
    {
        m_strum->Reset();
    }
    if (m_shared->resultMutex.Lock() == wxMUTEX_NO_ERROR)
    {
        m_shared->reading = Reading();
        m_shared->resultMutex.Unlock();
    }
    m_shared->PostEvent(ID_MEASUREMENT_UPDATE);
}

int MeasuringLoop::FramesPerBuffer() const
{
    return m_settings.LowPower ? kLowPowerFramesPerBuffer : kFramesPerBuffer;
}

double MeasuringLoop::BlockSeconds() const
{
    return static_cast<double>(FramesPerBuffer()) / m_settings.SamplingFrequency;
}

StreamSettings MeasuringLoop::StreamToOpen() const
{
    StreamSettings stream;
    stream.frameLength = m_settings.NumPointsPerFrame;
    stream.sampleRate = static_cast<int>(m_settings.SamplingFrequency);
    stream.framesPerBuffer = FramesPerBuffer();
    stream.options.latency = m_settings.LowPower ? InputLatency::High : InputLatency::Low;
    stream.options.hop = m_settings.HopSamples;
    stream.options.deviceName = m_settings.InputDevice;
    return stream;
}

void MeasuringLoop::Measure(const StopFlag& stop)
{
    StreamSettings settings = StreamToOpen();
    InputWatchdog watchdog(BlockSeconds());
    OverflowMeter overflows(kFrequentOverflows, kOverflowWindow);
    ClosingStreams closing;
    CurrentStream keeper(closing);
    auto nextTry = Clock::now();
    // Whether the current stream runs, whether any stream of the run ever
    // did, and whether the window has been told that audio is missing (a
    // failed start or a loss) and must hear when it is back.
    bool running = false;
    bool worked = false;
    bool missing = false;
    // Audio is missing: the window hears it once, as an error while the
    // input never worked and as a loss when it did.
    const auto reportMissing = [&](const StatusText& why)
    {
        if (!missing)
        {
            missing = true;
            m_shared->PostText(worked ? ID_INPUT_LOST : ID_MEASUREMENT_ERROR, why);
        }
    };

    std::vector<double> frame;
    frame.reserve(static_cast<std::size_t>(std::max(m_settings.NumPointsPerFrame, 0)));
    auto lastLevelPost = Clock::time_point();
    while (!stop.IsSet())
    {
        const auto now = Clock::now();
        closing.GiveUpOnStuck(now);
        if (TakeNewSettings())
        {
            // The stream is opened with what changed: the current one goes
            // to its keeper to close and the new one opens as soon as it
            // has, as after a loss but unreported, since nothing was lost. A
            // new stream that cannot be opened is a loss like any other.
            settings = StreamToOpen();
            watchdog = InputWatchdog(BlockSeconds());
            running = false;
            keeper.GiveUp(now);
            nextTry = now;
            ShowNoNoteYet();
        }
        // A new stream waits until the earlier ones have closed or were
        // given up on: a device may be open only once (a raw ALSA device
        // is), and the input level is followed by one callback at a time.
        if (!keeper && now >= nextTry && closing.Empty())
        {
            // Null only when no thread could be had; tried again later.
            keeper.Set(StreamKeeper::Open(*m_threads, m_shared, settings), now);
            nextTry = now + kRetryInterval;
        }
        const StreamKeeper::Phase phase = keeper ? keeper->GetPhase() : StreamKeeper::Phase::Closed;
        if (phase == StreamKeeper::Phase::Opening && now - keeper.Since() > kOpenLimit)
        {
            keeper->Abandon();
            keeper.GiveUp(now);
            reportMissing(AudioInputStream::NotAnsweringText());
        }
        else if (phase == StreamKeeper::Phase::Failed)
        {
            const StatusText why = keeper->Error();
            keeper.GiveUp(now);
            reportMissing(why);
        }
        else if (phase == StreamKeeper::Phase::Running)
        {
            AudioInputStream& stream = keeper->Stream();
            if (!running)
            {
                running = true;
                worked = true;
                PublishDevice(*keeper);
                watchdog.Restart(now);
                overflows.Restart(now);
            }
            const unsigned long blocks = stream.BlocksReceived();
            const bool active = keeper->Active();
            if (watchdog.Lost(blocks, active, now))
            {
                // The window hears of it first: closing the stream may take
                // as long as the sound server hangs, and is the keeper's.
                const double waited = blocks == 0 ? watchdog.FirstBlockLimitSeconds()
                                                  : watchdog.SilenceLimitSeconds();
                // In whole milliseconds, which read the same in every
                // language.
                reportMissing(!active ? StatusText{wxTRANSLATE("the audio input stopped"), {}}
                                      : StatusText{wxTRANSLATE("no audio arrived for %s ms"),
                                                   {FormatNumber(std::round(waited * 1000.0))}});
                running = false;
                keeper.GiveUp(now);
                nextTry = now + kRetryInterval;
                continue;
            }
            if (missing && blocks > 0)
            {
                missing = false;
                m_shared->PostEvent(ID_INPUT_RESUMED);
            }

            // Level events are passed on from here rather than posted by the
            // audio callback, which must neither allocate nor lock. A result
            // shows the level too, so a separate level event is only sent
            // when no result came for a tenth of a second (a frame longer
            // than 4096 samples): ten updates a second are as fast as a
            // meter can be read.
            long long endSample = 0;
            if (stream.TakeFrame(frame, &endSample))
            {
                ProcessFrame(frame, endSample);
                stream.TakeLevelUpdate();
                lastLevelPost = now;
                m_shared->PostEvent(ID_MEASUREMENT_UPDATE);
            }
            else if (now - lastLevelPost >= kLevelInterval && stream.TakeLevelUpdate())
            {
                lastLevelPost = now;
                m_shared->PostEvent(ID_LEVEL_UPDATE);
            }
            unsigned long count = 0;
            if (overflows.Frequent(stream.InputOverflows(), now, count))
            {
                m_shared->PostText(ID_INPUT_OVERFLOWS, StatusText::Verbatim(std::to_string(count)));
            }
            frame.clear();
            // Sleeps until the next frame is complete rather than polling.
            stream.WaitForFrame(kLongestWait);
            continue;
        }
        frame.clear();
        stop.WaitFor(kLongestWait);
    }
}
