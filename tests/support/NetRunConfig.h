// Network configuration files and a model file in the tests' device tree, removed again by the
// destructor. A configuration is a list of "key = value" lines; the file gets no final line feed
// (the reader would parse the empty line after it and fail).
#ifndef KORVEL_TESTS_SUPPORT_NET_RUN_CONFIG_H
#define KORVEL_TESTS_SUPPORT_NET_RUN_CONFIG_H

#include <string>
#include <vector>

namespace KorvelTest {

class NetRunConfig {
public:
    NetRunConfig();   // writes the model file; no configuration yet
    ~NetRunConfig();  // removes every file this object wrote
    NetRunConfig(const NetRunConfig&) = delete;
    NetRunConfig& operator=(const NetRunConfig&) = delete;

    // The lines every test network starts from: the model, the element types, a back end.
    static std::vector<std::string> BaseLines(const std::string& ipuIoType = "u8u8");
    // Writes the configuration of network netIndex (0 to 4): BaseLines(ipuIoType), then extra.
    void Write(unsigned netIndex, const std::vector<std::string>& extra,
               const std::string& ipuIoType = "u8u8");
    // Writes exactly these lines.
    void WriteExactly(unsigned netIndex, const std::vector<std::string>& lines);
    static std::string Path(unsigned netIndex);
    static const char* ModelName() { return "korvel_test_model.onnx"; }

private:
    std::vector<std::string> written_;
};

// "a, b, c" for a list key.
std::string ListText(const std::vector<float>& values);

}  // namespace KorvelTest

#endif
