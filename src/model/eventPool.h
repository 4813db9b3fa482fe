// Blocks for events: size classes of 8 bytes carved from large slabs, with a free list per class.
// Saves malloc's per-block overhead and time for songs of millions of events. Window thread only.
#pragma once

#include <cstddef>

namespace duzidu {

void* poolAllocate(size_t size);
// `size` must be the size the block was allocated with.
void poolFree(void* block, size_t size);

}  // namespace duzidu
