// Blocks for events: size classes of 8 bytes (beyond 512 bytes, four between each power of two
// and the next) carved from 8 MiB slabs, with a free list per class. Saves malloc's per-block
// overhead and time for songs of millions of events. Window thread only.
//
// Every block has a 32-bit handle, so that events link to each other and the index holds them in
// half the bytes of pointers. Slabs are mapped in the lowest 32 GiB of the address space, so a
// handle is simply the block's address in 8-byte units: following a link costs one shift, as a
// pointer of half the size would. Handle 0 is no block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || UINTPTR_MAX != UINT64_MAX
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

// While one lives (a song being read), the pool prepares the memory of the next blocks on another
// core; what it prepared and did not hand out is given back when it ends. One at a time.
class PoolGrowth {
 public:
  PoolGrowth();
  ~PoolGrowth();
  PoolGrowth(const PoolGrowth&) = delete;
  PoolGrowth& operator=(const PoolGrowth&) = delete;
};

// For tests of running out of memory: after `count` more allocations of the pool and of large
// arrays have succeeded, the next one fails (once), as on an exhausted system; -1 cancels it.
// Stepping `count` from 0 up makes a command meet the shortage at each of its allocations.
void failAllocationAfter(long count);

// Handles and addresses, one for the other.
namespace pool {

#ifdef DUZIDU_PLAIN_HEAP
// Under the address sanitizer every block is a heap block of its own (so that a use after free
// or a leak of one event is reported), and so it is where addresses are not 64-bit: its handle is
// its place in this table, and the handle is kept in the 8 bytes before the block.
extern std::vector<void*>& blocks;
inline void* blockAt(BlockHandle handle) { return blocks[handle]; }
inline BlockHandle handleOf(const void* block) {
  return block ? *reinterpret_cast<const BlockHandle*>(static_cast<const char*>(block) - 8) : 0;
}
// Whether `handle` is that of `address`, which need not be a block.
inline bool isBlock(BlockHandle handle, const void* address) { return blocks[handle] == address; }
#else
inline constexpr unsigned slabShift = 23;  // slabs of 8 MiB, each at a multiple of its size
inline constexpr size_t slabSize = size_t{1} << slabShift;
// The places of a slab's size below 32 GiB, the reach of a handle. Place 0 is never mapped, so
// that handle 0 gives null.
inline constexpr size_t slabPlaces = (size_t{1} << 35) >> slabShift;
inline void* blockAt(BlockHandle handle) { return reinterpret_cast<void*>(uintptr_t{handle} << 3); }
inline BlockHandle handleOf(const void* block) {
  return static_cast<BlockHandle>(reinterpret_cast<uintptr_t>(block) >> 3);
}
// Whether `handle` is that of `address`, which need not be a block.
inline bool isBlock(BlockHandle handle, const void* address) { return handleOf(address) == handle; }
#endif

}  // namespace pool

}  // namespace duzidu

namespace duzidu {

// Memory for large arrays (the event index): big blocks are mapped on huge pages where the system
// allows, which saves most of the page faults of filling them. Null when it cannot be had; the
// allocator below then throws std::bad_alloc, which the command's memory guard catches.
void* allocateLargeArray(size_t bytes);
void freeLargeArray(void* block, size_t bytes);

// Faults in the pages of a large block that is about to be filled, in one call rather than one
// fault per page, on huge pages where the system allows. Does nothing for a small block.
void prefaultLargeBlock(void* block, size_t bytes);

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
