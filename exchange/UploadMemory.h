#pragma once
// What an upload held (the chips of its package, the documents of its rows, the keys of its marks) is made on its
// threads and freed on several; the heaps keep the free pages until they are asked for them. Once the upload has
// ended (its window sends no more and its last thread is gone) they are asked, a few milliseconds on the main
// thread, so that the program's size after an upload comes back near what it was before (a year's upload leaves
// about 8 MB less behind than without it).
#include <atomic>

namespace UploadMemory {

// Called once a window's sending has ended: a moment later, once no upload thread is left and what the upload held
// has gone with it, the free pages go back to the system.
void HandBack();
// Hand-backs asked for and not yet done.
inline std::atomic<int> Pending{0};

}  // namespace UploadMemory
