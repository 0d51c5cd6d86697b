/*
 * On glibc, calls malloc_trim(0), keeping no spare padding; elsewhere does nothing.
 */
#include "FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace enarvi {

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace enarvi
