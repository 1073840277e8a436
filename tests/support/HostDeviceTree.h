// Tests that run the real library on the host device tree. A device build (KORVEL_DEVICE_ROOT
// empty) has no such tree, so they are skipped, saying why.
#ifndef KORVEL_TESTS_SUPPORT_HOST_DEVICE_TREE_H
#define KORVEL_TESTS_SUPPORT_HOST_DEVICE_TREE_H

#include <gtest/gtest.h>

#include "TestPaths.h"

#define KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE()                                                    \
    if (KorvelTest::kDeviceRoot[0] == '\0')                                                       \
    GTEST_SKIP() << "needs the host device tree, and this is a device build (KORVEL_DEVICE_ROOT " \
                    "is empty)"

#endif
