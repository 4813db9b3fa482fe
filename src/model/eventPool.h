// Blocks for events: size classes of 8 bytes carved from large slabs, with a free list per class.
// Saves malloc's per-block overhead and time for songs of millions of events. Window thread only.
#pragma once

#include <cstddef>
#include <new>

namespace duzidu {

void* poolAllocate(size_t size);
// `size` must be the size the block was allocated with.
void poolFree(void* block, size_t size);

}  // namespace duzidu

namespace duzidu {

// Memory for large arrays (the event index): big blocks are mapped on huge pages where the system
// allows, which saves most of the page faults of filling them.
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
