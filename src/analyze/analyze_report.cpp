#include "analyze/analyze_report.h"

#include "analyze/valid_utf8.h"
#include "core/cents_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// One field of a row: its name and its text, already in the output format's
// syntax for a number, a string or "no value".
struct Field
{
    const char* name;
    std::string text;
};

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string CsvText(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
    {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text)
    {
        quoted += c;
        if (c == '"')
        {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string JsonText(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : ValidUtf8(text))
    {
        switch (c)
        {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                quoted += escape;
            }
            else
            {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

class RowFormat
{
public:
    explicit RowFormat(OutputFormat format) : m_format(format) {}

    std::string Text(const std::string& text) const
    {
        return m_format == OutputFormat::Csv ? CsvText(text) : JsonText(text);
    }
    // Empty in CSV, null in JSON: the frequency of a frame without one, the
    // medians of a file without a note, and NaN, which is no value either.
    // CSV keeps the sign of an infinity (digital silence is -inf dB); JSON
    // has no spelling for it and writes null.
    std::string Number(std::optional<double> value, int decimals) const
    {
        if (value && std::isfinite(*value))
        {
            return Fixed(*value, decimals);
        }
        if (value && std::isinf(*value) && m_format == OutputFormat::Csv)
        {
            return *value < 0 ? "-inf" : "inf";
        }
        return m_format == OutputFormat::Csv ? "" : "null";
    }

    // A text that may be missing: empty in CSV, null in JSON.
    std::string OptionalText(const std::string& text) const
    {
        if (!text.empty())
        {
            return Text(text);
        }
        return m_format == OutputFormat::Csv ? "" : "null";
    }

    void WriteRow(std::ostream& out, const std::vector<Field>& fields) const
    {
        std::string line;
        if (m_format == OutputFormat::Csv)
        {
            for (const Field& field : fields)
            {
                line += (line.empty() ? "" : ",") + field.text;
            }
        }
        else
        {
            for (const Field& field : fields)
            {
                line +=
                    (line.empty() ? "{\"" : ",\"") + std::string(field.name) + "\":" + field.text;
            }
            line += "}";
        }
        out << line << '\n';
    }

private:
    OutputFormat m_format;
};
} // namespace

ReportWriter::ReportWriter(std::ostream& out, OutputFormat format, bool summary, bool strings,
                           int centsDecimals)
    : m_out(out), m_format(format), m_summary(summary), m_strings(strings && !summary),
      m_centsDecimals(centsDecimals)
{
}

void ReportWriter::WriteHeader() const
{
    if (m_format != OutputFormat::Csv)
    {
        return;
    }
    m_out << (m_summary ? "file,frames,voiced_share,median_frequency_hz,note,median_cents\n"
                        : "file,time_s,level_db,frequency_hz,note,cents");
    if (!m_summary)
    {
        m_out << (m_strings ? ",string\n" : "\n");
    }
}

void ReportWriter::WriteFrame(const std::string& path, const AnalysedFrame& frame) const
{
    const RowFormat row(m_format);
    const FrameResult& r = frame.result;
    std::optional<double> frequency;
    if (r.frequency > 0.0)
    {
        frequency = r.frequency;
    }
    std::vector<Field> fields = {{"file", row.Text(path)},
                                 {"time_s", Fixed(frame.timeSeconds, 3)},
                                 {"level_db", row.Number(frame.levelDb, 2)},
                                 {"frequency_hz", row.Number(frequency, 2)},
                                 {"note", row.Text(r.noteText)},
                                 {"cents", m_centsDecimals > 0 ? CentsText(r.cents, m_centsDecimals)
                                                               : std::to_string(r.deviationCents)}};
    if (m_strings)
    {
        // Last, so the columns scripts already read keep their places.
        fields.push_back({"string", row.OptionalText(frame.stringText)});
    }
    row.WriteRow(m_out, fields);
}

void ReportWriter::WriteSummary(const std::string& path, const FileSummary& summary) const
{
    const RowFormat row(m_format);
    row.WriteRow(m_out, {{"file", row.Text(path)},
                         {"frames", std::to_string(summary.frames)},
                         {"voiced_share", Fixed(summary.voicedShare, 3)},
                         {"median_frequency_hz", row.Number(summary.medianFrequency, 2)},
                         {"note", row.Text(summary.note)},
                         {"median_cents", row.Number(summary.medianCents, 1)}});
}

void ReportWriter::WriteStrumHeader() const
{
    if (m_format == OutputFormat::Csv)
    {
        m_out << "file,time_s,string,frequency_hz,cents\n";
    }
}

void ReportWriter::WriteStrumFrame(const std::string& path, const AnalysedFrame& frame,
                                   const std::vector<std::string>& names) const
{
    const RowFormat row(m_format);
    for (std::size_t i = 0; i < names.size() && i < frame.strum.count; ++i)
    {
        const StrumString& string = frame.strum.strings[i];
        std::optional<double> frequency;
        std::optional<double> cents;
        if (string.sounding)
        {
            frequency = string.frequencyHz;
            cents = string.cents;
        }
        // A thousandth of a hertz and a hundredth of a cent: the low strings
        // need the one to show the other.
        row.WriteRow(m_out, {{"file", row.Text(path)},
                             {"time_s", Fixed(frame.timeSeconds, 3)},
                             {"string", row.Text(names[i])},
                             {"frequency_hz", row.Number(frequency, 3)},
                             {"cents", row.Number(cents, 2)}});
    }
}
