#pragma once

#include <wx/init.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Helpers shared by the fuzz targets.

// Stops the run with a message when a property of the code under test does
// not hold; libFuzzer saves the input that did it.
inline void FuzzCheck(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// Settings files are read with wxWidgets' configuration classes, which want
// the library's base initialised once per process. It stays up until the
// process ends, as in the programs.
inline void InitialiseWxBase()
{
    static const wxInitializer* const wx = new wxInitializer;
    FuzzCheck(wx->IsOk(), "wxWidgets initialises");
}

// A file of the process's own in the temporary directory ($TMPDIR, which the
// fuzz script points at a directory it removes afterwards), rewritten for
// every input and removed when the object goes.
class FuzzTempFile
{
public:
    explicit FuzzTempFile(const std::string& suffix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("quintavo-fuzz-XXXXXX" + suffix)).string();
        const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        FuzzCheck(fd >= 0, "a temporary file can be made");
        close(fd);
        m_path = pattern;
    }
    ~FuzzTempFile() { std::remove(m_path.c_str()); }
    FuzzTempFile(const FuzzTempFile&) = delete;
    FuzzTempFile& operator=(const FuzzTempFile&) = delete;

    const std::string& Path() const { return m_path; }

    void Write(const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        FuzzCheck(file != nullptr, "the temporary file can be written");
        FuzzCheck(size == 0 || std::fwrite(data, 1, size, file) == size,
                  "the temporary file takes the input");
        std::fclose(file);
    }

private:
    std::string m_path;
};
