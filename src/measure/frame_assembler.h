#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Cuts a stream of samples into consecutive frames of a fixed length. The
// frame is allocated once, zeroed, when the assembler is made, so adding
// samples never allocates: the audio callback uses it as well as the file
// reader. A block that completes a frame carries its remaining samples into
// the next one.
//
// Typical use:
//
//     FrameAssembler<float> frames(4096);
//     for (each sample x)
//         if (frames.Add(x))
//             use(frames.Frame());   // valid until the next Add
template <typename Sample> class FrameAssembler
{
public:
    // `length` below 1 makes an assembler that never completes a frame.
    explicit FrameAssembler(int length)
        : m_length(std::max(length, 0)), m_frame(static_cast<std::size_t>(m_length), Sample(0))
    {
    }

    // Stores `x`; true when it was the frame's last sample.
    bool Add(Sample x)
    {
        if (m_length == 0)
        {
            return false;
        }
        m_frame[static_cast<std::size_t>(m_fill)] = x;
        if (++m_fill < m_length)
        {
            return false;
        }
        m_fill = 0;
        ++m_completed;
        return true;
    }

    // The last completed frame, oldest sample first (while one is being
    // filled again, its first samples are already new ones).
    const std::vector<Sample>& Frame() const { return m_frame; }
    int Length() const { return m_length; }
    // Frames completed so far.
    long long Completed() const { return m_completed; }

private:
    int m_length;
    std::vector<Sample> m_frame;
    int m_fill = 0;
    long long m_completed = 0;
};
