// A thread's allocations come from a heap of its own, which the allocator reserves as one mapping
// aligned to its size and hands out page by page; faulting in a near-limit document's model page
// by page costs more than building it, on virtual machines many times over. A thread that builds
// such a model first asks for huge pages for that mapping, where the system grants them (an
// address outside it only makes the advice fail; without them it is the same heap).
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace moorlane {

inline void adviseHugePagesForThisThreadsHeap() {
    constexpr std::uintptr_t heapSize = std::uintptr_t{64} << 20;
    void *probe = std::malloc(64);
    if (probe == nullptr) {
        return;
    }
    const std::uintptr_t heap = reinterpret_cast<std::uintptr_t>(probe) & ~(heapSize - 1);
    std::free(probe);
    (void)::madvise(reinterpret_cast<void *>(heap), heapSize, MADV_HUGEPAGE);
}

} // namespace moorlane
