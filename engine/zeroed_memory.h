#pragma once
// Zeroed memory for large tables that are touched here and there (internal
// to the engine), such as the cache's slots.
//
// Such a table's first touches cost a page fault for each page: for a table
// of a few MiB, hundreds of them, which on a busy or virtual machine can cost
// more than the work done in the table. Where the system has large pages
// (engine/large_pages.h), a block of large_page_size or more is laid out on
// their bounds and marked for them. Elsewhere the block comes from calloc,
// which leaves a large block's pages to be zeroed as they are first touched.
//
// Example: zeroed_memory slots(std::size_t{4} << 20); static_cast<char*>(slots.data())[0] == 0.

#include <cstddef>

namespace quillthorn::detail {

class zeroed_memory {
public:
    zeroed_memory() noexcept = default;
    // bytes > 0. Throws std::bad_alloc when the system has no memory to give.
    explicit zeroed_memory(std::size_t bytes);
    ~zeroed_memory();
    zeroed_memory(zeroed_memory&& other) noexcept;
    zeroed_memory& operator=(zeroed_memory&& other) noexcept;
    zeroed_memory(const zeroed_memory&) = delete;
    zeroed_memory& operator=(const zeroed_memory&) = delete;

    [[nodiscard]] void* data() const noexcept { return data_; }

private:
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t mapped_ = 0;  // the size of the mapping at data_; 0 for a block from calloc
};

}  // namespace quillthorn::detail
