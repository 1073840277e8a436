// One configuration line through the key parser into a network's parameter record, and a list
// value through the list splitter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHandle.h"
#include "aitmc/AiTmc.h"
#include "aitmc/ConfigText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KorvelFuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    KorvelSpace::AiTmc network("/chip_prod/etc/camera/cnnmodel/korvel/NetConfigLtmAiOff.txt");
    (void)network.ParseCfgStr(line);
    std::string list = line;
    float values[KorvelSpace::kDarkenTableLen] = {};
    KorvelSpace::StringSplit(list, ",", values, KorvelSpace::kDarkenTableLen);
    return 0;
}
