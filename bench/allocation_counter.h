#pragma once
// Counts every heap allocation of the process: malloc and its relatives, and operator new in
// all its forms, which are replaced by counting versions in allocation_counter.cpp. Link that
// file into the benchmark itself (not through a library), so that it takes the place of the C
// library's allocator for everything the process loads.

#include <cstdint>

namespace allocation_counter {

struct Counts {
    std::int64_t mallocs = 0;  // malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign
    std::int64_t news = 0;     // operator new and new[], every overload
    std::int64_t total() const { return mallocs + news; }
};

Counts now();

// The allocations that running work() made, divided by the number of units it stands for.
template <class Work>
double per_unit(Work&& work, int units) {
    const Counts before = now();
    work();
    const Counts after = now();
    return double(after.total() - before.total()) / double(units);
}

}  // namespace allocation_counter
