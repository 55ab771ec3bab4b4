#pragma once
// How the program's memory is handed back: kept for the next long text.

namespace quillthorn {

// Makes the C library keep the memory of large buffers once they are freed,
// for the next ones, rather than hand it back to the system at once. A book
// passes through several buffers of tens of megabytes on every paste and
// Translate; memory fresh from the system costs a page fault for every 4 KiB
// the first time it is touched, which on some machines (virtual ones above
// all) takes longer than all the work done in it. The program's peak stays
// as it was: what is kept is what it has already used. Does nothing where
// the C library offers no such setting. Call once, first thing in main.
//
// Example: int main(int argc, char* argv[]) { keep_freed_memory(); ... }
void keep_freed_memory();

}  // namespace quillthorn
