// Every fixed path the library opens or writes. The build puts its device root (empty on a
// device) in front of each of them, and defines them in one place (KorvelPaths.cpp).
#ifndef KORVEL_BASE_KORVEL_PATHS_H
#define KORVEL_BASE_KORVEL_PATHS_H

#include <cstdint>

namespace KorvelSpace {

constexpr uint32_t kNetNumMax = 5;

// Folder of the network models and their configuration files, with its trailing "/".
extern const char* const g_modelDir;
// Configuration file of network i, i from 0 to 4.
extern const char* const g_netConfigPaths[kNetNumMax];
// The neural-network runtime library.
extern const char* const g_nnLibName;
extern const char* const g_dumpDir;
extern const char* const g_faceInfoFileName;
extern const char* const g_curveFileName;

}  // namespace KorvelSpace

#endif
