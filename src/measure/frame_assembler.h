#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Cuts a stream of samples into frames of a fixed length, a new frame every
// `hop` samples: consecutive frames when the hop is the frame length (the
// default), overlapping ones when it is shorter, for more readings a second.
// All memory is taken when the assembler is made, so adding samples never
// allocates: the audio callback uses it as well as the file reader. A block
// that completes a frame carries its remaining samples into the next one.
//
// Typical use:
//
//     FrameAssembler<float> frames(4096, 1024);
//     for (each sample x)
//         if (frames.Add(x))
//             use(frames.Frame());   // valid until the next Add
template <typename Sample> class FrameAssembler
{
public:
    // `length` below 1 makes an assembler that never completes a frame; a
    // hop below 1 or beyond the length means the length.
    explicit FrameAssembler(int length, int hop = 0)
        : m_length(std::max(length, 0)), m_hop(hop >= 1 && hop < m_length ? hop : m_length),
          m_window(static_cast<std::size_t>(m_length), Sample(0)),
          m_frame(static_cast<std::size_t>(m_length), Sample(0))
    {
    }

    // Stores `x`; true when a frame ends with it.
    bool Add(Sample x)
    {
        if (m_length == 0)
        {
            return false;
        }
        m_window[m_next] = x;
        m_next = m_next + 1 == m_window.size() ? 0 : m_next + 1;
        if (m_seen < m_length)
        {
            ++m_seen;
        }
        if (++m_sinceFrame < m_hop || m_seen < m_length)
        {
            return false;
        }
        m_sinceFrame = 0;
        // The window is circular; the frame is its samples oldest first.
        const auto split = m_window.begin() + static_cast<std::ptrdiff_t>(m_next);
        std::copy(split, m_window.end(), m_frame.begin());
        std::copy(m_window.begin(), split, m_frame.end() - (split - m_window.begin()));
        ++m_completed;
        return true;
    }

    // The last completed frame, oldest sample first.
    const std::vector<Sample>& Frame() const { return m_frame; }
    int Length() const { return m_length; }
    int Hop() const { return m_hop; }
    // Frames completed so far; frame k starts at sample k * Hop().
    long long Completed() const { return m_completed; }

private:
    int m_length;
    int m_hop;
    std::vector<Sample> m_window;
    std::vector<Sample> m_frame;
    std::size_t m_next = 0;
    int m_seen = 0;
    int m_sinceFrame = 0;
    long long m_completed = 0;
};
