#pragma once
// Large pages (internal to the engine). The system hands memory out a page
// at a time, as each is first touched, and every first touch costs a page
// fault: on a virtual machine about 11 µs for a 4 KiB page, more than
// rendering the words it holds. Where the system has large pages for the
// asking (Linux's transparent huge pages, 2 MiB), memory that is filled at
// once can be marked for them: one fault, and one entry in the processor's
// address cache, for each 2 MiB.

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
// has no large pages for the asking, or the range holds none. The pages that
// reach outside the range, which may hold other memory of the program, are
// left alone.
// Example: std::string out; out.reserve(std::size_t{64} << 20);
//          advise_large_pages(out.data(), out.capacity());
void advise_large_pages(void* data, std::size_t bytes) noexcept;

}  // namespace quillthorn::detail
