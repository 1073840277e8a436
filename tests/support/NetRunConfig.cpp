/*
 * Writes a stand-alone model file and configuration files, noting each path in written_ so that
 * the destructor can remove them. Write puts the base lines in front of the caller's and leaves
 * the file itself to WriteExactly.
 */
#include "NetRunConfig.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "TestPaths.h"

namespace KorvelTest {

namespace {

const char* const kConfigNames[] = {"NetConfigLtmAiOff.txt", "NetConfigLtmAiOn.txt", "NetConfigLtmVivid.txt",
                                    "NetConfigLtmFront.txt", "NetConfigLtmProffesional.txt"};

std::string ModelDir() { return std::string(kTestDeviceRoot) + "/chip_prod/etc/camera/cnnmodel/korvel/"; }

}  // namespace

NetRunConfig::NetRunConfig() {
    std::string model = ModelDir() + ModelName();
    std::ofstream(model, std::ios::binary) << "test model";
    written_.push_back(model);
}

NetRunConfig::~NetRunConfig() {
    for (const std::string& path : written_) {
        (void)std::remove(path.c_str());
    }
}

std::vector<std::string> NetRunConfig::BaseLines(const std::string& ipuIoType) {
    return {std::string("modelName = ") + ModelName(), "ipuIoType = " + ipuIoType, "nnHardWare = VEXA"};
}

void NetRunConfig::Write(unsigned netIndex, const std::vector<std::string>& extra,
                         const std::string& ipuIoType) {
    // The extra lines follow the base lines, so a key given again in extra comes later in the file
    // than its base value.
    std::vector<std::string> lines = BaseLines(ipuIoType);
    lines.insert(lines.end(), extra.begin(), extra.end());
    WriteExactly(netIndex, lines);
}

void NetRunConfig::WriteExactly(unsigned netIndex, const std::vector<std::string>& lines) {
    std::string path = Path(netIndex);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line feed goes in front of each line but the first, which leaves none at the end.
        out << (i == 0 ? "" : "\n") << lines[i];
    }
    // Writing one network twice records its path twice; the second removal fails and its result is
    // ignored.
    written_.push_back(path);
}

// netIndex must be below 5, the length of kConfigNames.
std::string NetRunConfig::Path(unsigned netIndex) { return ModelDir() + kConfigNames[netIndex]; }

std::string ListText(const std::vector<float>& values) {
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i) {
        text << (i == 0 ? "" : ", ") << values[i];
    }
    return text.str();
}

}  // namespace KorvelTest
