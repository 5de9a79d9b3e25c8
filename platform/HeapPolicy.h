#pragma once
// How the C library's heap serves the program's threads. Called first thing in main(), before any thread starts.

namespace HeapPolicy {

// Every thread allocates from the one heap, so that what a worker (an upload, a list's query, a report's page
// count) frees can be handed back to the system once it has ended: glibc hands back free pages of its main heap
// when asked (malloc_trim), but keeps the top of each thread heap it made, 10-15 MB after an upload.
void ShareOneHeap();

// Hands the heap's free pages back to the system. It goes through the whole heap (a few hundred milliseconds after a
// long report), so the window's thread calls it only where little was freed.
void HandBackFreePages();

}  // namespace HeapPolicy
