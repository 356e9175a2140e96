#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A working vector lent by a pool kept per thread and handed back when it
// goes out of scope, so that the analysis of one frame after another reuses
// the same memory. Frame-sized blocks are too large for the system allocator
// to keep between frames: it maps and unmaps them, or shrinks the heap under
// them, every time, and each new block costs page faults.
//
// The vector comes with whatever size and values it was handed back with:
// callers resize it and write every element they read. The pool keeps the
// largest blocks a thread has used until the thread ends.
//
//     Scratch<double> windowed(frame.size());
//     ApplyWindow(frame, type, *windowed);
template <typename T> class Scratch
{
public:
    // Lends the pooled vector that fits `size` elements most closely, or the
    // largest one if none holds that many (it grows once and then fits).
    explicit Scratch(std::size_t size) : m_data(Take(size)) {}

    ~Scratch() { Pool().free.push_back(std::move(m_data)); }

    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::vector<T>& operator*() { return m_data; }
    std::vector<T>* operator->() { return &m_data; }

private:
    struct ThreadPool
    {
        std::vector<std::vector<T>> free;
        // Vectors made so far, lent or not: room for handing all of them back
        // is reserved, so the destructor never allocates.
        std::size_t made = 0;
    };

    static ThreadPool& Pool()
    {
        thread_local ThreadPool pool;
        return pool;
    }

    static std::vector<T> Take(std::size_t size)
    {
        ThreadPool& pool = Pool();
        if (pool.free.empty())
        {
            pool.free.reserve(pool.made + 1);
            ++pool.made;
            return std::vector<T>();
        }
        std::size_t chosen = 0;
        for (std::size_t i = 1; i < pool.free.size(); ++i)
        {
            const std::size_t capacity = pool.free[i].capacity();
            const std::size_t best = pool.free[chosen].capacity();
            const bool fits = capacity >= size;
            const bool bestFits = best >= size;
            if (fits ? !bestFits || capacity < best : !bestFits && capacity > best)
            {
                chosen = i;
            }
        }
        std::swap(pool.free[chosen], pool.free.back());
        std::vector<T> taken = std::move(pool.free.back());
        pool.free.pop_back();
        return taken;
    }

    std::vector<T> m_data;
};
