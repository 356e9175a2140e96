#include "analysis/scratch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Takes one vector per size, all held at once as a frame's working vectors
// are, sizes them and returns where their elements live.
std::multiset<const double*> Frame(const std::vector<std::size_t>& sizes)
{
    std::vector<std::unique_ptr<Scratch<double>>> held;
    std::multiset<const double*> places;
    for (const std::size_t size : sizes)
    {
        held.push_back(std::make_unique<Scratch<double>>(size));
        (*held.back())->resize(size);
        places.insert((*held.back())->data());
    }
    return places;
}

// The point of the pool: the next frame's vectors, taken in any order, come
// with the memory of the last frame's, so steady analysis asks the allocator
// for nothing. Vectors held at the same time never share memory.
TEST(Scratch, LendsDistinctVectorsAndTheSameMemoryNextTime)
{
    std::thread(
        []
        {
            const auto first = Frame({4096, 2049, 4096, 16});
            EXPECT_EQ(std::set<const double*>(first.begin(), first.end()).size(), first.size());
            // A small vector first must not take (and regrow) a large one.
            EXPECT_EQ(Frame({4096, 16, 2049, 4096}), first);
            EXPECT_EQ(Frame({16, 4096}).size(), 2u);
            EXPECT_EQ(Frame({2049, 4096, 16, 4096}), first);
        })
        .join();
}
} // namespace
