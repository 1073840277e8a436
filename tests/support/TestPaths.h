// Where the tests find their device trees and the source tree (set by the build).
#ifndef KORVEL_TESTS_SUPPORT_TEST_PATHS_H
#define KORVEL_TESTS_SUPPORT_TEST_PATHS_H

namespace KorvelTest {

extern const char* const kTestDeviceRoot;  // the tree KorvelTestRoot is bound to
extern const char* const kDeviceRoot;      // the tree the real library is bound to
extern const char* const kSourceDir;
extern const char* const kBinaryDir;

}  // namespace KorvelTest

#endif
