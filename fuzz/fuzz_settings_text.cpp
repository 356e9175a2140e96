// The settings file reader and the number texts it is built on, with
// arbitrary bytes as the file and as the number text.
#include "core/number_text.h"
#include "core/settings_file.h"
#include "fuzz/fuzz_support.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
// The configuration library's assertions are switched off while the file is
// parsed (that is the reader's business); anywhere else one means the reader
// asked the library something it should not.
void AssertionIsAFinding(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    std::fprintf(
        stderr, "wx assertion %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
        static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
        static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

bool SameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Six significant digits cover every value a setting can sensibly hold. At
// the very ends of the double range they cannot: the largest doubles round
// up past the largest one and read back as infinity, and subnormal numbers
// lose their last digits; those are left out of the round trip.
bool WithinRoundTripRange(double value)
{
    return value == 0.0 || (std::fabs(value) >= 1e-300 && std::fabs(value) <= 1e300);
}

// Texts of decimal numbers only: there the readers promise to agree with
// strtod and strtol (the process runs in the C locale). Hex, "inf" and
// "nan" are spelt differently by the two and are left out.
bool IsDecimalText(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r\f\v0123456789.eE+-") == std::string::npos;
}

void CheckNumberTexts(const std::string& text)
{
    // The lenient readers accept any text.
    const double leading = ParseLeadingNumber(text);
    const int leadingInt = ParseLeadingInt(text);
    if (IsDecimalText(text))
    {
        FuzzCheck(leading == std::strtod(text.c_str(), nullptr), "the leading double is strtod's");
        const long long strtolValue = std::strtoll(text.c_str(), nullptr, 10);
        const long long clamped = std::clamp<long long>(
            strtolValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        FuzzCheck(leadingInt == clamped, "the leading int is strtol's, clamped");
    }

    double whole = 0.0;
    if (ParseWholeDouble(text, whole))
    {
        // A text that is one number in full reads the same leniently.
        FuzzCheck(SameNumber(whole, leading), "whole and leading double agree");

        if (std::isfinite(whole) && WithinRoundTripRange(whole))
        {
            // What the settings file writes reads back within the six
            // digits, and writing that again gives the same text.
            const std::string written = FormatNumber(whole);
            double back = 0.0;
            FuzzCheck(ParseWholeDouble(written, back), "a formatted number reads back");
            FuzzCheck(std::fabs(back - whole) <= 1e-5 * std::fabs(whole),
                      "a formatted number keeps six significant digits");
            FuzzCheck(FormatNumber(back) == written, "formatting a read-back number is stable");
        }
    }
    else
    {
        FuzzCheck(whole == 0.0, "a failed whole double leaves the value alone");
    }

    int wholeInt = std::numeric_limits<int>::min() + 7;
    if (ParseWholeInt32(text, wholeInt))
    {
        FuzzCheck(wholeInt == leadingInt, "whole and leading int agree");
        double asDouble = 0.0;
        FuzzCheck(ParseWholeDouble(text, asDouble) && asDouble == wholeInt,
                  "a whole int is a whole double of the same value");
    }
    else
    {
        FuzzCheck(wholeInt == std::numeric_limits<int>::min() + 7,
                  "a failed whole int leaves the value alone");
    }
}

bool SameSettings(const SettingsValues& a, const SettingsValues& b)
{
    return SameNumber(a.TuningBasisFrequency, b.TuningBasisFrequency) &&
           a.TuningMode == b.TuningMode && a.KeyNote == b.KeyNote &&
           SameNumber(a.SamplingFrequency, b.SamplingFrequency) &&
           a.NumPointsPerFrame == b.NumPointsPerFrame &&
           SameNumber(a.LevelThreshold, b.LevelThreshold) && a.TuningAlgo == b.TuningAlgo &&
           a.Window == b.Window && SameNumber(a.ThresholdFactor, b.ThresholdFactor) &&
           SameNumber(a.MinFrequency, b.MinFrequency) &&
           SameNumber(a.MaxFrequency, b.MaxFrequency) &&
           SameNumber(a.LPCutoffFrequency, b.LPCutoffFrequency);
}

void CheckSettingsFile(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempFile file(".ini");
    file.Write(data, size);
    // The parse keeps no state behind: the same file reads the same again.
    const SettingsValues first = LoadSettingsFile(file.Path());
    FuzzCheck(SameSettings(first, LoadSettingsFile(file.Path())),
              "loading the same file twice gives the same settings");
    FuzzCheck(wxTheAssertHandler == &AssertionIsAFinding, "assertions are back on after the parse");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitialiseWxBase();
    wxSetAssertHandler(&AssertionIsAFinding);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckNumberTexts(std::string(reinterpret_cast<const char*>(data), size));
    CheckSettingsFile(data, size);
    return 0;
}
