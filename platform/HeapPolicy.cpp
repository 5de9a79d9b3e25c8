/*
 * Thin wrappers over glibc's mallopt(M_ARENA_MAX) and malloc_trim(0).
 */
#include "platform/HeapPolicy.h"

#include <malloc.h>

namespace HeapPolicy {

void ShareOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
}

void HandBackFreePages()
{
    malloc_trim(0);
}

}  // namespace HeapPolicy
