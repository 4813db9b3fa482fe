#include "model/eventPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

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
  void* raw =
      mmap(nullptr, size + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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

void prefaultLargeBlock([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#ifndef DUZIDU_PLAIN_HEAP
  if (bytes < largeArray) return;
  // Only whole pages inside the block: its first and last page may hold the heap's own data.
  auto start = (reinterpret_cast<uintptr_t>(block) + 4095) & ~uintptr_t{4095};
  auto end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t{4095};
  if (end <= start) return;
  auto* pages = reinterpret_cast<void*>(start);
  madvise(pages, end - start, MADV_HUGEPAGE);
  madvise(pages, end - start, MADV_POPULATE_WRITE);
#endif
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

PoolGrowth::PoolGrowth() = default;
PoolGrowth::~PoolGrowth() = default;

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

struct FreeBlock {
  FreeBlock* next;
};

// Fresh pages are cleared by the kernel when first touched, which is more than half of loading a
// song of millions of events. While a load lasts, the slabs after the one being filled are mapped
// ahead and their pages faulted in by a thread of its own: the clearing then runs on another core
// beside the reader. The thread only ever asks the kernel to fault pages in, which changes no byte.
class SlabsAhead {
 public:
  ~SlabsAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  // False when the pages cannot be faulted in ahead here (no thread, or a kernel without
  // MADV_POPULATE_WRITE); they are then faulted in when first written, as any others.
  bool fill(char* start, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (unsupported_) return false;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        unsupported_ = true;
        return false;
      }
    }
    queue_.push_back({start, bytes});
    wake_.notify_one();
    return true;
  }

  // Returns once nothing queued is being faulted in any more: what was queued and not yet begun
  // is dropped. Call before a slab given to fill is unmapped.
  void settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.clear();
    cancel_ = true;
    idle_.wait(lock, [this] { return !busy_; });
  }

 private:
  struct Range {
    char* start;
    size_t bytes;
  };

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      Range range = queue_.front();
      queue_.pop_front();
      busy_ = true;
      cancel_ = false;
      lock.unlock();
      // From the end backwards, one huge page at a time: a reader that comes to the slab before it
      // is done fills it from the front, and the two meet instead of one waiting behind the other.
      bool faulted = true;
      for (size_t end = range.bytes; end > 0 && faulted && !cancel_; end -= hugePage)
        faulted = madvise(range.start + end - hugePage, hugePage, MADV_POPULATE_WRITE) == 0 ||
                  errno != EINVAL;
      lock.lock();
      busy_ = false;
      if (!faulted) unsupported_ = true;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Range> queue_;
  bool busy_ = false;
  std::atomic<bool> cancel_ = false;  // what is being faulted in may stop there
  bool stop_ = false;
  bool unsupported_ = false;
  std::thread thread_;
};

size_t placeOf(const void* address) {
  return reinterpret_cast<uintptr_t>(address) >> pool::slabShift;
}
size_t placesSpanned(size_t bytes) { return (bytes + pool::slabSize - 1) >> pool::slabShift; }

struct Pool {
  FreeBlock* freeLists[classCount] = {};
  char* bump = nullptr;
  char* bumpEnd = nullptr;
  size_t live = 0;  // blocks handed out and not yet returned
  // What each place for a slab holds, and the size of the mapping that starts there. Place 0 is
  // never used; a place found taken by another mapping is not tried again.
  enum Place : uint8_t { open, ours, foreign };
  Place places[pool::slabPlaces] = {};
  size_t mappedBytes[pool::slabPlaces] = {};

  // Set while a load lasts (PoolGrowth).
  bool growing = false;
  size_t slabsGrown = 0;  // the shared slabs made while growing
  // Slabs mapped ahead for the bump to take next, in order.
  static constexpr size_t aheadCount = 3;
  char* ahead[aheadCount] = {};
  size_t aheadUsed = 0;
  SlabsAhead filler;

  ~Pool() {
    if (live == 0) releaseAll();
  }

  // When the last block comes back, the slabs go back to the system: clearing a big song
  // releases its memory instead of keeping it for the rest of the session.
  void releaseAll() {
    filler.settle();
    for (size_t place = 1; place < pool::slabPlaces; ++place)
      if (mappedBytes[place]) unmap(reinterpret_cast<char*>(place << pool::slabShift));
    for (auto& list : freeLists) list = nullptr;
    bump = bumpEnd = nullptr;
    aheadUsed = 0;
  }

  // A mapping of `bytes` at the lowest free place below the handles' reach, on huge pages where
  // the system allows (a song of ten million events then costs a few hundred page faults instead
  // of hundreds of thousands); null when the memory or the places ran out. Other mappings are
  // never replaced: a place they hold is skipped.
  char* map(size_t bytes) {
    size_t span = placesSpanned(bytes);
    for (size_t first = 1; first + span <= pool::slabPlaces; ++first) {
      if (std::any_of(places + first, places + first + span,
                      [](Place place) { return place != open; }))
        continue;
      void* wanted = reinterpret_cast<void*>(first << pool::slabShift);
      void* mapped = mmap(wanted, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      if (mapped == wanted) {
        std::fill_n(places + first, span, ours);
        mappedBytes[first] = bytes;
        madvise(mapped, bytes, MADV_HUGEPAGE);
        return static_cast<char*>(mapped);
      }
      if (mapped != MAP_FAILED)
        munmap(mapped, bytes);  // a kernel that takes the place only as a hint put it elsewhere
      else if (errno != EEXIST)
        return nullptr;  // out of memory or over the address-space limit
      if (span == 1) places[first] = foreign;
    }
    return nullptr;
  }

  void unmap(char* slab) {
    size_t first = placeOf(slab);
    std::fill_n(places + first, placesSpanned(mappedBytes[first]), open);
    munmap(slab, mappedBytes[first]);
    mappedBytes[first] = 0;
  }

  // The next slab for the bump: one mapped ahead if there is one.
  char* nextSlab() {
    char* slab = nullptr;
    if (aheadUsed) {
      slab = ahead[0];
      std::copy(ahead + 1, ahead + aheadUsed, ahead);
      --aheadUsed;
    } else {
      slab = map(pool::slabSize);
    }
    // The first two slabs of a load are made as they are needed, so a small song maps nothing
    // ahead.
    if (slab && growing && ++slabsGrown > 2) {
      while (aheadUsed < aheadCount) {
        char* next = map(pool::slabSize);
        if (!next) break;
        ahead[aheadUsed++] = next;
        if (!filler.fill(next, pool::slabSize)) break;
      }
    }
    return slab;
  }

  void endGrowth() {
    growing = false;
    slabsGrown = 0;
    if (!aheadUsed) return;
    filler.settle();
    for (size_t i = 0; i < aheadUsed; ++i) unmap(ahead[i]);
    aheadUsed = 0;
  }
};

// Program-wide, as the address space it draws on; reached only through poolAllocate, poolFree and
// PoolGrowth. At namespace scope, so it outlives every song that a function-local static might
// hold.
Pool eventPool;

}  // namespace

PoolGrowth::PoolGrowth() { eventPool.growing = true; }
PoolGrowth::~PoolGrowth() { eventPool.endGrowth(); }

void* poolAllocate(size_t size) {
  if (injectedFailure()) return nullptr;
  size = classSize(size);
  if (size > largestInSlab) {
    // A block this large (a long SysEx) has its slab to itself, returned when it is freed.
    char* slab = eventPool.map((size + hugePage - 1) / hugePage * hugePage);
    if (!slab) return nullptr;
    ++eventPool.live;
    return slab;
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
    char* slab = eventPool.nextSlab();
    if (!slab) return nullptr;
    eventPool.bump = slab;
    eventPool.bumpEnd = slab + pool::slabSize;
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
    eventPool.unmap(static_cast<char*>(block));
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
