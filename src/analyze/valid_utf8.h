#pragma once

#include <string>

// A file name on Linux is any bytes: one made under a Latin-1 locale, or cut
// off in the middle of a character, is not UTF-8, but JSON text and the text
// drawn into a plot must be. Each byte that does not start a complete, valid
// UTF-8 sequence (overlong forms and surrogates are invalid too) becomes
// U+FFFD, the replacement character: the rest of the name stays readable, and
// the reader can see that something was replaced. Valid characters, multibyte
// ones too, are copied as they are.
std::string ValidUtf8(const std::string& text);
