#include "window/memory_reuse.h"

#include <cstdlib>  // which tells __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillthorn {

void keep_freed_memory() {
#if defined(__GLIBC__)
    // glibc gives each buffer of 32 MiB or more (16 MiB of text, in UTF-16)
    // pages of its own and returns them on free, so the next such buffer
    // starts from fresh pages again. Below these sizes buffers come from the
    // heap, and the heap keeps what is freed at its top up to the second.
    constexpr int largest_from_heap = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largest_from_heap);
    mallopt(M_TRIM_THRESHOLD, largest_from_heap);
#endif
}

}  // namespace quillthorn
