#include "engine/zeroed_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/large_pages.h"

namespace quillthorn::detail {

zeroed_memory::zeroed_memory(std::size_t bytes) {
#if defined(__linux__)
    if (bytes >= large_page_size) {
        // A fresh mapping is zeroed. Large pages need an aligned range: map
        // one page more and give back what lies outside the aligned part.
        const std::size_t length = bytes + large_page_size;
        void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapping);
        const std::uintptr_t aligned = (start + large_page_size - 1) & ~(std::uintptr_t{large_page_size} - 1);
        const std::size_t before = aligned - start;
        if (before != 0) munmap(mapping, before);
        const std::size_t after = length - before - bytes;
        if (after != 0) munmap(reinterpret_cast<void*>(aligned + bytes), after);
        data_ = reinterpret_cast<void*>(aligned);
        mapped_ = bytes;
        // A hint: without large pages the block still works, a page at a time.
        advise_large_pages(data_, bytes);
        return;
    }
#endif
    data_ = std::calloc(bytes, 1);
    if (data_ == nullptr) throw std::bad_alloc();
}

zeroed_memory::~zeroed_memory() { release(); }

zeroed_memory::zeroed_memory(zeroed_memory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

zeroed_memory& zeroed_memory::operator=(zeroed_memory&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void zeroed_memory::release() noexcept {
#if defined(__linux__)
    if (mapped_ != 0) munmap(data_, mapped_);
#endif
    if (mapped_ == 0) std::free(data_);
    data_ = nullptr;
    mapped_ = 0;
}

}  // namespace quillthorn::detail
