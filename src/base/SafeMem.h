// Bounds-checked memset_s/memcpy_s (destination, destination size, value or source, count; 0 on
// success). The device takes them from libboundscheck; the host from libsafec, which has the same
// Annex K interface. Include this header, never either library's own.
#ifndef KORVEL_BASE_SAFE_MEM_H
#define KORVEL_BASE_SAFE_MEM_H

#ifdef KORVEL_USE_BOUNDSCHECK
#include "securec.h"
#else
#include <safe_mem_lib.h>
#endif

#endif
