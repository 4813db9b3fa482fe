#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/eventPool.h"

namespace duzidu {
namespace {

#ifndef DUZIDU_PLAIN_HEAP
// Blocks lie where their handles say, below the handles' reach, and a slab never lands on a place
// that another mapping took, whatever its span.
TEST(EventPool, SlabsSkipPlacesOtherMappingsHoldAndHandlesAreAddresses) {
  constexpr size_t ownSlab = 5u << 20;  // beyond half a slab: a slab of its own
  void* first = poolAllocate(ownSlab);
  ASSERT_NE(first, nullptr);
  auto firstPlace = reinterpret_cast<uintptr_t>(first) & ~uintptr_t{pool::slabSize - 1};
  poolFree(first, ownSlab);

  // Another mapping takes the place just given back.
  void* foreign = mmap(reinterpret_cast<void*>(firstPlace), 4096, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  ASSERT_EQ(foreign, reinterpret_cast<void*>(firstPlace));
  std::memset(foreign, 0x5A, 4096);

  for (size_t bytes : {ownSlab, size_t{12} << 20, size_t{40}}) {
    SCOPED_TRACE(bytes);
    void* block = poolAllocate(bytes);
    ASSERT_NE(block, nullptr);
    auto address = reinterpret_cast<uintptr_t>(block);
    EXPECT_TRUE(address + bytes <= firstPlace || address >= firstPlace + pool::slabSize);
    EXPECT_LT(address + bytes, uintptr_t{1} << 35);
    EXPECT_EQ(pool::blockAt(pool::handleOf(block)), block);
    std::memset(block, 0xA5, bytes);
    poolFree(block, bytes);
  }
  EXPECT_EQ(static_cast<unsigned char*>(foreign)[0], 0x5A);
  EXPECT_EQ(static_cast<unsigned char*>(foreign)[4095], 0x5A);
  munmap(foreign, 4096);
  EXPECT_EQ(pool::blockAt(0), nullptr);
  EXPECT_EQ(pool::handleOf(nullptr), 0u);
}

// While a load lasts the pool maps slabs ahead of the one being filled; every block still lies
// where its handle says, and what was mapped ahead and not used is given back when the load ends.
TEST(EventPool, GrowthMapsAheadAndGivesBackWhatItDidNotUse) {
  constexpr size_t blockBytes = 32;
  const size_t blockCount = 5 * pool::slabSize / blockBytes;  // five slabs' worth
  std::vector<void*> blocks;
  blocks.reserve(blockCount);
  uintptr_t highest = 0;
  {
    PoolGrowth growth;
    for (size_t i = 0; i < blockCount; ++i) {
      void* block = poolAllocate(blockBytes);
      ASSERT_NE(block, nullptr);
      std::memset(block, static_cast<int>(i), blockBytes);
      blocks.push_back(block);
      highest = std::max(highest, reinterpret_cast<uintptr_t>(block));
    }
  }
  for (size_t i = 0; i < blocks.size(); i += 4099) {
    ASSERT_EQ(pool::blockAt(pool::handleOf(blocks[i])), blocks[i]);
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[blockBytes - 1],
              static_cast<unsigned char>(i));
  }
  // The places after the last slab used are free again.
  uintptr_t nextPlace = (highest | (pool::slabSize - 1)) + 1;
  void* probe = mmap(reinterpret_cast<void*>(nextPlace), 3 * pool::slabSize, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  EXPECT_EQ(probe, reinterpret_cast<void*>(nextPlace));
  if (probe != MAP_FAILED) munmap(probe, 3 * pool::slabSize);
  for (void* block : blocks) poolFree(block, blockBytes);
}
#endif

}  // namespace
}  // namespace duzidu
