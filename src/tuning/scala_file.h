#pragma once

#include <optional>
#include <string>
#include <vector>

#ifndef N_
#define N_(text) text
#endif

// Scala scale files (.scl) and keyboard mappings (.kbm), read by the format
// definition that comes with the Scala program and that other tuning
// software follows:
//
// .scl: lines starting with '!' are comments. The first other line is the
// description (it may be empty), the next the number of pitches, then one
// pitch per line: a value with a '.' is in cents, anything else a ratio
// ("3/2") or a whole number ("2", meaning 2/1). Text after the value is
// ignored. The 1/1 is implied and not listed; the last pitch is the period
// (the interval the scale repeats at, usually 2/1).
//
// .kbm: comments as above, then seven numbers, one per line (the size of the
// pattern of keys, the first and last key to tune, the middle key on which
// degree 0 sits, the reference key, its frequency, and the scale degree that
// counts as the period between two patterns), then one line per key of the
// pattern: the scale degree it plays, or "x" for a key left unmapped. Fewer
// lines than the pattern's size leave the remaining keys unmapped; a size
// of 0 maps every key to the next degree.
//
// Files are read leniently where the definition is (blank lines between
// values, a Windows line end, a trailing comment after a number), and
// refused with the number of the line at fault where they are not usable.

// Why a file was refused: the 1-based line and a message. `format` is the
// untranslated message with "%s" for each of `args` in turn, so the window
// program can show it in the user's language.
struct ScalaError
{
    int line = 0;
    const char* format = "";
    std::vector<std::string> args;

    // "line 4: ..." in English, as the command-line analyser reports it.
    std::string Text() const;
};

struct ScalaScale
{
    std::string description;
    // Cents above degree 0 of degrees 1 to n, in file order; the last is the
    // period. Degree 0 itself (the 1/1) is 0 cents.
    std::vector<double> cents;
    // A name per degree 0 to n-1 when every pitch line carries one (a single
    // short word after the value, as in "9/8 D" or "203.91 ! D"; degree 0
    // takes the period's), else empty and the degrees are numbered.
    std::vector<std::string> names;
};

struct KeyboardMapping
{
    int size = 0;
    int firstKey = 0;
    int lastKey = 127;
    int middleKey = 60;
    int referenceKey = 69;
    double referenceFrequency = 440.0;
    // The scale degree one pattern of keys spans; 0 for the scale's period.
    int periodDegree = 0;
    // The scale degree of each key of the pattern, -1 for unmapped.
    std::vector<int> degrees;
};

template <typename T> struct ScalaRead
{
    std::optional<T> value;
    ScalaError error;
};

// The most notes a scale may have within one 1200-cent octave, so that the
// tuner's eight octaves stay a table it can search at once.
inline constexpr int kMaxScaleNotesPerOctave = 4096;

ScalaRead<ScalaScale> ReadScalaScale(const std::string& text);
ScalaRead<KeyboardMapping> ReadKeyboardMapping(const std::string& text);
