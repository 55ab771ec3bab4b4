#pragma once
// Zeroed memory for large tables that are touched here and there (internal
// to the engine), such as the cache's slots.
//
// The system hands such memory out a page at a time, as each is first
// touched, and every first touch costs a page fault: for a table of a few
// MiB, hundreds of them, which on a busy or virtual machine can cost more
// than the work done in the table. Where the system has large pages for the
// asking (Linux's transparent huge pages, 2 MiB), a block of large_page_size
// or more is laid out and marked for them: one fault, and one entry in the
// processor's address cache, for each 2 MiB. Elsewhere the block comes from
// calloc, which leaves a large block's pages to be zeroed as they are first
// touched.
//
// Example: zeroed_memory slots(std::size_t{4} << 20); static_cast<char*>(slots.data())[0] == 0.

#include <cstddef>

namespace quillthorn::detail {

// 2 MiB where large pages can be asked for, else 0.
#if defined(__linux__)
inline constexpr std::size_t large_page_size = std::size_t{2} << 20;
#else
inline constexpr std::size_t large_page_size = 0;
#endif

// Asks the system to back the whole large pages within bytes from data with
// large pages as they are first touched: for a large buffer that is filled
// once, such as a whole text's rendering, one page fault for each 2 MiB in
// place of one for each 4 KiB. Only a hint: nothing changes where the system
// has no large pages for the asking, or the range holds none.
// Example: std::string out; out.reserve(std::size_t{64} << 20);
//          advise_large_pages(out.data(), out.capacity());
void advise_large_pages(void* data, std::size_t bytes) noexcept;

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
