#include "model/eventPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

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

constexpr size_t granule = 8;

size_t roundUp(size_t size) { return (size + granule - 1) / granule * granule; }

}  // namespace

void failAllocationAfter(long count) { allocationsLeft() = count; }

#ifndef DUZIDU_PLAIN_HEAP
namespace {

constexpr size_t hugePage = 2u << 20;

// A mapping of `size` bytes aligned to a huge page and marked for huge pages.
void* mapHuge(size_t size) {
  constexpr size_t alignment = hugePage;
  void* raw = mmap(nullptr, size + alignment, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + alignment - 1) & ~uintptr_t{alignment - 1};
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = start + size + alignment - (aligned + size);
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

// Never destroyed: a song freed at exit still finds its blocks.
namespace pool {
std::vector<void*>& blocks = *new std::vector<void*>(1, nullptr);
}

namespace {
std::vector<BlockHandle>& freeHandles = *new std::vector<BlockHandle>;
}

// Blocks are sized in whole granules as in the pool, since callers rely on that slack.
void* poolAllocate(size_t size) {
  if (injectedFailure()) return nullptr;
  try {
    if (freeHandles.empty()) {
      if (pool::blocks.size() > UINT32_MAX) return nullptr;
      pool::blocks.push_back(nullptr);
      freeHandles.push_back(static_cast<BlockHandle>(pool::blocks.size() - 1));
    }
    freeHandles.reserve(pool::blocks.capacity());  // so that poolFree never allocates
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  char* raw = static_cast<char*>(std::malloc(granule + roundUp(size)));
  if (!raw) return nullptr;
  BlockHandle handle = freeHandles.back();
  freeHandles.pop_back();
  *reinterpret_cast<BlockHandle*>(raw) = handle;
  pool::blocks[handle] = raw + granule;
  return raw + granule;
}

void poolFree(void* block, size_t) {
  if (!block) return;
  BlockHandle handle = pool::handleOf(block);
  pool::blocks[handle] = nullptr;
  freeHandles.push_back(handle);
  std::free(static_cast<char*>(block) - granule);
}

#else

namespace {

// Blocks up to this size come in classes of every 8 bytes, larger ones in four classes between
// each power of two and the next (so at most a quarter is lost), up to half a slab; a larger
// block has a slab of its own.
constexpr size_t largestSmall = 512;
constexpr size_t smallClassCount = largestSmall / granule + 1;
constexpr unsigned smallShift = 9;  // largestSmall is 1 << smallShift
constexpr size_t largestInSlab = pool::slabSize / 2;
constexpr size_t classCount = smallClassCount + 4 * (pool::slabShift - 1 - smallShift);

// The size a block of `size` bytes takes.
size_t classSize(size_t size) {
  size = roundUp(size);
  if (size <= largestSmall) return size;
  size_t step = std::bit_floor(size - 1) / 4;
  return (size + step - 1) / step * step;
}

size_t classIndex(size_t classBytes) {
  if (classBytes <= largestSmall) return classBytes / granule;
  size_t octave = std::bit_floor(classBytes - 1);  // the class lies above it, at most twice it
  size_t quarter = (classBytes - octave) / (octave / 4);  // 1 ... 4
  return smallClassCount + 4 * (static_cast<size_t>(std::countr_zero(octave)) - smallShift) +
         quarter - 1;
}

// The head of every slab.
struct Slab {
  Slab* next;    // the shared slabs, for releasing them together
  size_t bytes;  // the mapping's size
};
constexpr size_t slabHead = (sizeof(Slab) + granule - 1) / granule * granule;

struct FreeBlock {
  FreeBlock* next;
};

size_t placeOf(const Slab* slab) { return reinterpret_cast<uintptr_t>(slab) >> pool::slabShift; }
size_t placesSpanned(size_t bytes) { return (bytes + pool::slabSize - 1) >> pool::slabShift; }

struct Pool {
  FreeBlock* freeLists[classCount] = {};
  Slab* slabs = nullptr;
  char* bump = nullptr;
  char* bumpEnd = nullptr;
  size_t live = 0;  // blocks handed out and not yet returned
  // What each place for a slab holds. A place found taken by another mapping is not tried again.
  enum Place : uint8_t { open, ours, foreign };
  Place places[pool::slabPlaces] = {};  // place 0 is never used

  void unmap(Slab* slab) {
    size_t first = placeOf(slab);
    std::fill_n(places + first, placesSpanned(slab->bytes), open);
    munmap(slab, slab->bytes);
  }

  // When the last block comes back, the slabs go back to the system: clearing a big song
  // releases its memory instead of keeping it for the rest of the session.
  void releaseAll() {
    while (slabs) {
      Slab* next = slabs->next;
      unmap(slabs);
      slabs = next;
    }
    for (auto& list : freeLists) list = nullptr;
    bump = bumpEnd = nullptr;
  }

  ~Pool() {
    if (live == 0) releaseAll();
  }
};

// Program-wide, as the address space it draws on; reached only through poolAllocate and
// poolFree. At namespace scope, so it outlives every song that a function-local static might hold.
Pool eventPool;

// A mapping of `bytes` at the lowest free place below the handles' reach, on huge pages where the
// system allows (a song of ten million events then costs a few hundred page faults instead of
// hundreds of thousands); null when the memory or the places ran out. Other mappings are never
// replaced: a place they hold is skipped.
Slab* newSlab(size_t bytes) {
  size_t span = placesSpanned(bytes);
  auto& places = eventPool.places;
  for (size_t first = 1; first + span <= pool::slabPlaces; ++first) {
    if (std::any_of(places + first, places + first + span,
                    [](Pool::Place place) { return place != Pool::open; }))
      continue;
    void* wanted = reinterpret_cast<void*>(first << pool::slabShift);
    void* mapped = mmap(wanted, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == wanted) {
      std::fill_n(places + first, span, Pool::ours);
      madvise(mapped, bytes, MADV_HUGEPAGE);
      auto* slab = static_cast<Slab*>(mapped);
      slab->next = nullptr;
      slab->bytes = bytes;
      return slab;
    }
    if (mapped != MAP_FAILED)
      munmap(mapped, bytes);  // a kernel that takes the place only as a hint put it elsewhere
    else if (errno != EEXIST)
      return nullptr;  // out of memory or over the address-space limit
    if (span == 1) places[first] = Pool::foreign;
  }
  return nullptr;
}

}  // namespace

void* poolAllocate(size_t size) {
  if (injectedFailure()) return nullptr;
  size = classSize(size);
  if (size > largestInSlab) {
    // A block this large (a long SysEx) has its slab to itself, returned when it is freed.
    Slab* slab = newSlab((slabHead + size + hugePage - 1) / hugePage * hugePage);
    if (!slab) return nullptr;
    ++eventPool.live;
    return reinterpret_cast<char*>(slab) + slabHead;
  }
  FreeBlock*& list = eventPool.freeLists[classIndex(size)];
  if (list) {
    FreeBlock* block = list;
    list = block->next;
    ++eventPool.live;
    return block;
  }
  if (static_cast<size_t>(eventPool.bumpEnd - eventPool.bump) < size) {
    // The rest of the old slab stays unused; at most one largest block is lost per slab.
    Slab* slab = newSlab(pool::slabSize);
    if (!slab) return nullptr;
    slab->next = eventPool.slabs;
    eventPool.slabs = slab;
    eventPool.bump = reinterpret_cast<char*>(slab) + slabHead;
    eventPool.bumpEnd = reinterpret_cast<char*>(slab) + pool::slabSize;
  }
  void* block = eventPool.bump;
  eventPool.bump += size;
  ++eventPool.live;
  return block;
}

void poolFree(void* block, size_t size) {
  if (!block) return;
  size = classSize(size);
  if (size > largestInSlab) {
    eventPool.unmap(reinterpret_cast<Slab*>(static_cast<char*>(block) - slabHead));
  } else {
    auto* freed = static_cast<FreeBlock*>(block);
    FreeBlock*& list = eventPool.freeLists[classIndex(size)];
    freed->next = list;
    list = freed;
  }
  if (--eventPool.live == 0) eventPool.releaseAll();
}
#endif

}  // namespace duzidu
