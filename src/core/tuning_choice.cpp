#include "core/tuning_choice.h"

#include "core/ini_text.h"
#include "core/shown_number.h"
#include "tuning/table_tuner.h"
#include "tuning/tuner_factory.h"
#include "tuning/tuning_names.h"
#include "tuning/tuning_table.h"

#include <wx/filename.h>
#include <wx/translation.h>

namespace
{
// Scala files are a few kilobytes; the largest scale the tuner takes is well
// below this.
constexpr std::size_t kMaxScalaFileBytes = 1u << 20;

// Reads one file with `read`, noting in `load` what went wrong.
template <typename T, typename Reader>
std::optional<T> ReadOne(const std::string& path, Reader read, ScalaLoad& load)
{
    std::string text;
    if (!ReadSmallFile(path, kMaxScalaFileBytes, text))
    {
        load.file = path;
        load.unreadable = true;
        return std::nullopt;
    }
    ScalaRead<T> result = read(text);
    if (!result.value)
    {
        load.file = path;
        load.error = result.error;
    }
    return std::move(result.value);
}

wxString FileName(const std::string& path)
{
    return wxFileName(wxString::FromUTF8(path)).GetFullName();
}
} // namespace

ScalaLoad LoadScalaFiles(const std::string& scalaFile, const std::string& mappingFile)
{
    ScalaLoad load;
    const std::optional<ScalaScale> scale = ReadOne<ScalaScale>(scalaFile, ReadScalaScale, load);
    if (!scale)
    {
        return load;
    }
    std::optional<KeyboardMapping> mapping;
    if (!mappingFile.empty())
    {
        mapping = ReadOne<KeyboardMapping>(mappingFile, ReadKeyboardMapping, load);
        if (!mapping)
        {
            return load;
        }
    }
    load.table = std::make_shared<const TuningTable>(ScalaTable(*scale, mapping));
    return load;
}

ScalaLoad LoadSettingsScale(SettingsValues& values)
{
    values.LoadedScale.reset();
    if (values.Temperament != TuningNames::kScalaScale)
    {
        return ScalaLoad();
    }
    ScalaLoad load = LoadScalaFiles(values.ScalaFile, values.ScalaMappingFile);
    values.LoadedScale = load.table;
    return load;
}

std::string ScalaLoadProblem(const ScalaLoad& load)
{
    if (load.file.empty())
    {
        return std::string();
    }
    if (load.unreadable)
    {
        return "cannot read " + load.file;
    }
    return load.file + ": " + load.error.Text();
}

wxString ShownScalaLoadProblem(const ScalaLoad& load)
{
    if (load.file.empty())
    {
        return wxString();
    }
    if (load.unreadable)
    {
        // TRANSLATORS: %s is a Scala scale or keyboard mapping file's name.
        return wxString::Format(_("Cannot read %s"), FileName(load.file));
    }
    // The arguments are put in one after the other, so that text from the
    // file that happens to hold "%s" is never taken for a place.
    const wxString format = wxGetTranslation(wxString::FromUTF8(load.error.format));
    wxString message;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.length(); ++i)
    {
        if (format[i] == '%' && i + 1 < format.length() && format[i + 1] == 's')
        {
            if (next < load.error.args.size())
            {
                message += wxString::FromUTF8(load.error.args[next]);
            }
            ++next;
            ++i;
            continue;
        }
        message += format[i];
    }
    // TRANSLATORS: a Scala file's name, the number of the line at fault and
    // what is wrong there.
    return wxString::Format(_("%s, line %d: %s"), FileName(load.file), load.error.line, message);
}

std::unique_ptr<Tuner> MakeTuner(const SettingsValues& values)
{
    const double reference = values.TuningBasisFrequency;
    std::unique_ptr<Tuner> tuner;
    if (values.Temperament.empty())
    {
        tuner = TunerFactory().CreateTuner(reference, values.KeyNote, values.TuningMode);
    }
    else if (std::optional<TuningTable> table = TemperamentTable(values.Temperament))
    {
        tuner = std::make_unique<TableTuner>(reference, values.KeyNote, std::move(*table));
    }
    else if (values.Temperament == TuningNames::kStretchedEqual)
    {
        tuner = std::make_unique<TableTuner>(reference, values.KeyNote,
                                             StretchedEqualTable(values.StretchCents));
    }
    else if (values.Temperament == TuningNames::kScalaScale && values.LoadedScale)
    {
        tuner = std::make_unique<TableTuner>(reference, values.KeyNote, *values.LoadedScale);
    }
    else
    {
        tuner =
            TunerFactory().CreateTuner(reference, values.KeyNote, TuningNames::kEqualTemperament);
    }
    tuner->CreateNoteTable();
    return tuner;
}

wxString ShownTuningSystem(const SettingsValues& values)
{
    if (values.Temperament.empty())
    {
        return wxGetTranslation(wxString::FromUTF8(values.TuningMode));
    }
    if (values.Temperament == TuningNames::kScalaScale)
    {
        if (!values.LoadedScale)
        {
            return wxGetTranslation(TuningNames::kEqualTemperament);
        }
        return wxGetTranslation(TuningNames::kScalaScale) + " " + FileName(values.ScalaFile);
    }
    if (values.Temperament == TuningNames::kStretchedEqual)
    {
        // TRANSLATORS: the stretched equal temperament and its stretch.
        return wxString::Format(_("%s (%s cents an octave)"),
                                wxGetTranslation(TuningNames::kStretchedEqual),
                                ShownNumber(values.StretchCents));
    }
    return wxGetTranslation(wxString::FromUTF8(values.Temperament));
}
