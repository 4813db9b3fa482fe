#include "model/eventPool.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define DUZIDU_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUZIDU_PLAIN_HEAP 1
#endif
#endif

namespace duzidu {

#ifdef DUZIDU_PLAIN_HEAP
// Under the address sanitizer every event is a heap block of its own, so that a use after free
// or a leak of one event is reported.
// Blocks are sized in whole granules as in the pool, since callers rely on that slack.
void* poolAllocate(size_t size) { return std::malloc((size + 7) / 8 * 8); }
void poolFree(void* block, size_t) { std::free(block); }
#else

namespace {

constexpr size_t granule = 8;
constexpr size_t largestPooled = 512;
constexpr size_t classCount = largestPooled / granule + 1;
constexpr size_t slabSize = 4u << 20;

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
      std::free(slabs);
      slabs = next;
    }
    for (auto& list : freeLists) list = nullptr;
    bump = bumpEnd = nullptr;
  }

  ~Pool() {
    if (live == 0) releaseAll();
  }
};

Pool pool;

size_t roundUp(size_t size) { return (size + granule - 1) / granule * granule; }

}  // namespace

void* poolAllocate(size_t size) {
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
    auto* slab = static_cast<Slab*>(std::malloc(slabSize));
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
