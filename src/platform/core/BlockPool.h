#pragma once
// Fixed-size blocks for the host's many small objects that are walked in the order they were
// made: coroutine frames and components.
#include <cstddef>

namespace sky::detail {

// Blocks in size classes of 16 bytes, carved one after another from 64 KiB chunks whatever their
// class, so objects made one after another sit side by side. Freed blocks go back to their
// class's list and are reused first; chunks are never given back, so a pool holds what the most
// objects alive at once needed. Larger blocks go to the global operator new. One pool per thread
// and kind, like the Runtime: an object is freed on the thread that made it. Under
// AddressSanitizer a block on a free list reads as freed memory, so a use after free is still
// reported.
template <int Kind>
class BlockPool {
public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 1024;  // bigger blocks are not pooled
    static constexpr std::size_t kChunk = 64 * 1024;

    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;

    // For tests: blocks handed out and not yet freed, and chunks taken from the heap, on this
    // thread.
    static std::size_t liveBlocks();
    static std::size_t chunks();
};

using FramePool = BlockPool<0>;      // coroutine frames (Routine.h)
using ComponentPool = BlockPool<1>;  // components (Component.h)

}  // namespace sky::detail
