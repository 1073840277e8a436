/*
 * Builds the library's fixed paths at compile time by joining adjacent string literals, so
 * KORVEL_DEVICE_ROOT must itself be a string literal and no path needs run-time setup.
 */
#include "base/KorvelPaths.h"

#ifndef KORVEL_DEVICE_ROOT
#error "KORVEL_DEVICE_ROOT must be defined by the build (empty on a device)"
#endif

#define KORVEL_MODEL_DIR KORVEL_DEVICE_ROOT "/chip_prod/etc/camera/cnnmodel/korvel/"
#define KORVEL_DATA_DIR KORVEL_DEVICE_ROOT "/data/vendor/camera/"

namespace KorvelSpace {

const char* const g_modelDir = KORVEL_MODEL_DIR;
// The order is the network number. One entry too few would still compile and leave a null pointer
// at the end.
const char* const g_netConfigPaths[kNetNumMax] = {
    KORVEL_MODEL_DIR "NetConfigLtmAiOff.txt",        KORVEL_MODEL_DIR "NetConfigLtmAiOn.txt",
    KORVEL_MODEL_DIR "NetConfigLtmVivid.txt",        KORVEL_MODEL_DIR "NetConfigLtmFront.txt",
    KORVEL_MODEL_DIR "NetConfigLtmProffesional.txt",
};
const char* const g_nnLibName = KORVEL_DEVICE_ROOT "/vendor/lib64/libnnx.so";
const char* const g_dumpDir = KORVEL_DATA_DIR "img";
const char* const g_faceInfoFileName = KORVEL_DATA_DIR "korvel_face_info.txt";
const char* const g_curveFileName = KORVEL_DATA_DIR "korvel_curves.txt";

}  // namespace KorvelSpace
