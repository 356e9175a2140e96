#pragma once

#include <cstddef>
#include <memory>
#include <string>

class wxFileConfig;

// Reading the small INI files the program keeps, whatever a user or a
// damaged disk has put into them.

// The whole file at `path` when it is a readable regular file of at most
// `maxBytes`; false otherwise, without reading a larger file at all.
bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text);

// `text` parsed as the toolkit's INI format with automatic text conversion,
// without the assertions (a call stack on stderr, a dialog box in the
// program) the parser raises for a repeated section or a nameless entry. Its
// values are read, never written back to any file.
std::unique_ptr<const wxFileConfig> ParseIniText(const std::string& text);
