// Blocks for events: size classes of 8 bytes carved from large slabs, with a free list per class.
// Saves malloc's per-block overhead and time for songs of millions of events. Window thread only.
#pragma once

#include <cstddef>
#include <new>

namespace duzidu {

// Null when the memory cannot be had.
void* poolAllocate(size_t size);
// `size` must be the size the block was allocated with.
void poolFree(void* block, size_t size);

// For tests of running out of memory: after `count` more allocations of the pool and of large
// arrays have succeeded, the next one fails (once), as on an exhausted system; -1 cancels it.
// Stepping `count` from 0 up makes a command meet the shortage at each of its allocations.
void failAllocationAfter(long count);

}  // namespace duzidu

namespace duzidu {

// Memory for large arrays (the event index): big blocks are mapped on huge pages where the system
// allows, which saves most of the page faults of filling them. Null when it cannot be had; the
// allocator below then throws std::bad_alloc, which the command's memory guard catches.
void* allocateLargeArray(size_t bytes);
void freeLargeArray(void* block, size_t bytes);

template <typename T>
struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() = default;
  template <typename U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) {}
  T* allocate(size_t n) {
    void* block = allocateLargeArray(n * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) { freeLargeArray(block, n * sizeof(T)); }
  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};

}  // namespace duzidu
