// Ownership of a block the C library allocated with malloc (realpath's result, aligned_alloc).
#ifndef KORVEL_BASE_FREE_DELETER_H
#define KORVEL_BASE_FREE_DELETER_H

#include <cstdlib>

namespace KorvelSpace {

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

}  // namespace KorvelSpace

#endif
