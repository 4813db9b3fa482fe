#include "model/eventPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define DUZIDU_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUZIDU_PLAIN_HEAP 1
#endif
#endif

namespace duzidu {

namespace {

// The test hook's count of allocations to grant, -1 for all: program-wide, as the allocator is.
long& allocationsLeft() {
  static long left = -1;
  return left;
}

// True for the one allocation that is to fail.
bool injectedFailure() {
  long& left = allocationsLeft();
  if (left < 0) return false;
  return left-- == 0;
}

}  // namespace

void failAllocationAfter(long count) { allocationsLeft() = count; }

#ifndef DUZIDU_PLAIN_HEAP
namespace {

constexpr size_t hugePage = 2u << 20;

// A mapping of `size` bytes aligned to a huge page and marked for huge pages.
void* mapHuge(size_t size) {
  void* raw = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + hugePage - 1) & ~uintptr_t{hugePage - 1};
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = start + size + hugePage - (aligned + size);
  if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// Below this, the heap serves arrays as usual.
constexpr size_t largeArray = 4 * hugePage;

}  // namespace
#endif

void* allocateLargeArray(size_t bytes) {
  if (injectedFailure()) return nullptr;
#ifndef DUZIDU_PLAIN_HEAP
  if (bytes >= largeArray) return mapHuge(bytes);
#endif
  return std::malloc(bytes ? bytes : 1);
}

void freeLargeArray(void* block, [[maybe_unused]] size_t bytes) {
#ifndef DUZIDU_PLAIN_HEAP
  if (bytes >= largeArray) {
    munmap(block, bytes);
    return;
  }
#endif
  std::free(block);
}

#ifdef DUZIDU_PLAIN_HEAP
// Under the address sanitizer every event is a heap block of its own, so that a use after free
// or a leak of one event is reported.
// Blocks are sized in whole granules as in the pool, since callers rely on that slack.
void* poolAllocate(size_t size) {
  return injectedFailure() ? nullptr : std::malloc((size + 7) / 8 * 8);
}
void poolFree(void* block, size_t) { std::free(block); }
#else

namespace {

constexpr size_t granule = 8;
constexpr size_t largestPooled = 512;
constexpr size_t classCount = largestPooled / granule + 1;
constexpr size_t slabSize = 8u << 20;

struct FreeBlock {
  FreeBlock* next;
};

struct Slab {
  Slab* next;
};

struct Pool {
  FreeBlock* freeLists[classCount] = {};
  Slab* slabs = nullptr;
  char* bump = nullptr;
  char* bumpEnd = nullptr;
  size_t live = 0;  // pooled blocks handed out and not yet returned

  // When the last block comes back, the slabs go back to the system: clearing a big song
  // releases its memory instead of keeping it for the rest of the session.
  void releaseAll() {
    while (slabs) {
      Slab* next = slabs->next;
      munmap(slabs, slabSize);
      slabs = next;
    }
    for (auto& list : freeLists) list = nullptr;
    bump = bumpEnd = nullptr;
  }

  ~Pool() {
    if (live == 0) releaseAll();
  }
};

// Program-wide, as the heap it draws on; reached only through poolAllocate and poolFree. At
// namespace scope, so it outlives every song that a function-local static might hold.
Pool pool;

size_t roundUp(size_t size) { return (size + granule - 1) / granule * granule; }

}  // namespace

void* poolAllocate(size_t size) {
  if (injectedFailure()) return nullptr;
  size = roundUp(size);
  if (size > largestPooled) return std::malloc(size);
  FreeBlock*& list = pool.freeLists[size / granule];
  if (list) {
    FreeBlock* block = list;
    list = block->next;
    ++pool.live;
    return block;
  }
  if (static_cast<size_t>(pool.bumpEnd - pool.bump) < size) {
    // The rest of the old slab stays unused; at most one largest block is lost per slab.
    // Slabs on huge pages: a song of ten million events then costs a few hundred page faults
    // instead of hundreds of thousands.
    auto* slab = static_cast<Slab*>(mapHuge(slabSize));
    if (!slab) return nullptr;
    slab->next = pool.slabs;
    pool.slabs = slab;
    pool.bump = reinterpret_cast<char*>(slab) + roundUp(sizeof(Slab));
    pool.bumpEnd = reinterpret_cast<char*>(slab) + slabSize;
  }
  void* block = pool.bump;
  pool.bump += size;
  ++pool.live;
  return block;
}

void poolFree(void* block, size_t size) {
  if (!block) return;
  size = roundUp(size);
  if (size > largestPooled) {
    std::free(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  FreeBlock*& list = pool.freeLists[size / granule];
  freed->next = list;
  list = freed;
  if (--pool.live == 0) pool.releaseAll();
}
#endif

}  // namespace duzidu
