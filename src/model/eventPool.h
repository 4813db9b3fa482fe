// Blocks for events: size classes of 8 bytes (beyond 512 bytes, four between each power of two
// and the next) carved from 8 MiB slabs, with a free list per class. Saves malloc's per-block
// overhead and time for songs of millions of events. Window thread only.
//
// Every block has a 32-bit handle, so that events link to each other and the index holds them in
// half the bytes of pointers: the slab's number and the block's offset in 8-byte units within it.
// Handle 0 is no block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DUZIDU_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUZIDU_PLAIN_HEAP 1
#endif
#endif

namespace duzidu {

using BlockHandle = uint32_t;

// Null when the memory cannot be had.
void* poolAllocate(size_t size);
// `size` must be the size the block was allocated with.
void poolFree(void* block, size_t size);

// For tests of running out of memory: after `count` more allocations of the pool and of large
// arrays have succeeded, the next one fails (once), as on an exhausted system; -1 cancels it.
// Stepping `count` from 0 up makes a command meet the shortage at each of its allocations.
void failAllocationAfter(long count);

namespace pool {

#ifdef DUZIDU_PLAIN_HEAP
// Under the address sanitizer every block is a heap block of its own (so that a use after free
// or a leak of one event is reported): its handle is its place in this table, and the handle is
// kept in the 8 bytes before the block.
extern std::vector<void*>& blocks;
inline void* blockAt(BlockHandle handle) { return blocks[handle]; }
inline BlockHandle handleOf(const void* block) {
  return block ? *reinterpret_cast<const BlockHandle*>(static_cast<const char*>(block) - 8) : 0;
}
#else
inline constexpr unsigned slabShift = 23;  // slabs of 8 MiB, each aligned to its size
inline constexpr unsigned offsetBits = slabShift - 3;
inline constexpr size_t slabSize = size_t{1} << slabShift;
inline constexpr size_t slabLimit = size_t{1} << (32 - offsetBits);  // at most 32 GiB of blocks
// The start of each slab by its number; number 0 is never used, so handle 0 gives null.
extern char* slabs[slabLimit];
inline void* blockAt(BlockHandle handle) {
  return slabs[handle >> offsetBits] + (size_t{handle & ((1u << offsetBits) - 1)} << 3);
}
// A slab starts with its number, so a block's handle comes from its address alone.
inline BlockHandle handleOf(const void* block) {
  if (!block) return 0;
  auto address = reinterpret_cast<uintptr_t>(block);
  uintptr_t start = address & ~uintptr_t{slabSize - 1};
  return *reinterpret_cast<const uint32_t*>(start) << offsetBits |
         static_cast<uint32_t>((address - start) >> 3);
}
#endif

}  // namespace pool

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
