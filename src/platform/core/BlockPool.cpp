#include "platform/core/BlockPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define SKY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKY_ASAN 1
#endif
#endif
#ifdef SKY_ASAN
#include <sanitizer/asan_interface.h>
// A block on a free list or not yet handed out reads as freed memory to AddressSanitizer, so a
// frame or a component used after it was freed is reported as it would be without the pool.
#define SKY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SKY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SKY_POISON(p, n) ((void)(p), (void)(n))
#define SKY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace sky::detail {

namespace {
constexpr std::size_t kClasses = FramePool::kLargest / FramePool::kGrain;
// Each chunk starts with a header linking it to the previous one, so every chunk stays
// reachable from the pool. Chunks and their first block start on a cache line.
constexpr std::size_t kLine = 64;
constexpr std::size_t kHeader = kLine;

struct Block {
    Block* next;
};

// Trivially destructible on purpose: a frame or a component may be freed while the thread ends
// (a Runtime held in a static), after a pool with a destructor would be gone.
struct PoolState {
    Block* free[kClasses];
    char* bump;
    char* end;
    void* lastChunk;
    std::size_t live;
    std::size_t chunks;
};
template <int Kind>
thread_local PoolState gPool{};

std::size_t Rounded(std::size_t size) {
    return (size + FramePool::kGrain - 1) / FramePool::kGrain * FramePool::kGrain;
}
}  // namespace

template <int Kind>
void* BlockPool<Kind>::Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    PoolState& s = gPool<Kind>;
    const std::size_t bytes = Rounded(size);
    Block*& head = s.free[bytes / kGrain - 1];
    void* p;
    if (head) {
        Block* b = head;
        SKY_UNPOISON(b, bytes);
        head = b->next;
        p = b;
    } else {
        if (static_cast<std::size_t>(s.end - s.bump) < bytes) {
            char* chunk = static_cast<char*>(::operator new (kChunk, std::align_val_t{kLine}));
            *reinterpret_cast<void**>(chunk) = s.lastChunk;
            s.lastChunk = chunk;
            ++s.chunks;
            s.bump = chunk + kHeader;
            s.end = chunk + kChunk;
            SKY_POISON(s.bump, kChunk - kHeader);
        }
        p = s.bump;
        s.bump += bytes;
        SKY_UNPOISON(p, bytes);
    }
    ++s.live;
    return p;
}

template <int Kind>
void BlockPool<Kind>::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    PoolState& s = gPool<Kind>;
    const std::size_t bytes = Rounded(size);
    Block* b = static_cast<Block*>(p);
    Block*& head = s.free[bytes / kGrain - 1];
    b->next = head;
    head = b;
    SKY_POISON(b, bytes);
    --s.live;
}

template <int Kind>
std::size_t BlockPool<Kind>::liveBlocks() {
    return gPool<Kind>.live;
}
template <int Kind>
std::size_t BlockPool<Kind>::chunks() {
    return gPool<Kind>.chunks;
}

template class BlockPool<0>;
template class BlockPool<1>;

}  // namespace sky::detail
