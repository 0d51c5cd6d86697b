#pragma once

namespace enarvi {

// Hands memory the program has freed back to the system where the allocator keeps it for later (glibc's
// heaps keep freed pages of every thread's arena): after a returned book, whose document, pages and texts
// took tens of megabytes, the program shrinks again. Does nothing where the allocator has no such call.
void giveBackFreedMemory();

} // namespace enarvi
