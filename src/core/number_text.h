#pragma once

#include <string>

// Number <-> text conversions used for the settings file and the settings
// dialogs. Both always use "." as the decimal point, whatever locale the GUI
// toolkit has switched the C library to, so an INI file written in one locale
// reads back in another.

// Formats like a default std::ostream: up to six significant digits, no
// trailing zeros, exponent form only for very large or small magnitudes.
// 440.0 gives "440", 442.5 gives "442.5", 1234567.0 gives "1.23457e+06".
std::string FormatNumber(double value);

// A fixed number of decimals, "." as the decimal point: -23.4567 with one
// decimal gives "-23.5"; a value that rounds to zero gives "0.0", never
// "-0.0"; infinities and NaN give "-inf", "inf" and "nan".
std::string FormatFixed(double value, int decimals);

// Converts the longest leading text that reads as a decimal number, after
// leading white space, the way strtod does; 0 when nothing converts.
// "432Hz" gives 432, "1.5e3" gives 1500, "abc" gives 0.
double ParseLeadingNumber(const std::string& text);

// The integer counterpart, the way strtol does in base 10: an optional sign
// and the leading digits after white space, 0 when nothing converts, and
// values beyond the 32-bit range clamped to it. "4096 samples" gives 4096,
// "1.5e3" gives 1.
int ParseLeadingInt(const std::string& text);

// Strict form for the settings file: true only when the whole text (apart
// from surrounding white space) is one number of the kind asked for.
bool ParseWholeDouble(const std::string& text, double& value);
bool ParseWholeInt32(const std::string& text, int& value);

// ParseWholeDouble for a number someone may have typed into the settings
// file by hand: a decimal comma stands for the point ("442,5" is 442.5), as
// it would in a language that writes one. Only a lone comma in text without
// a point counts: "1,000.5" and "1,2,5" stay no number. The file itself is
// always written with a point.
bool ParseFileNumber(const std::string& text, double& value);

// An on/off value in the words people write into a settings file: "1",
// "true", "yes", "on" and "0", "false", "no", "off", in any case, with
// white space around. False for anything else (the value is left alone).
bool ParseSwitch(const std::string& text, bool& value);
