/* Host stand-in of the device's securec.h: memset_s and memcpy_s from Debian's libsafec. */
#ifndef KORVEL_HOST_SECUREC_H
#define KORVEL_HOST_SECUREC_H

#include <safe_mem_lib.h>

#endif
