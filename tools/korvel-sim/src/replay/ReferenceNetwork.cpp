/*
 * Rebuilds a model's inputs from the dumped tensors of a run, runs the model on the host runtime
 * and measures how far two raw outputs lie apart. Create has to succeed before Run, which works on
 * the session and parameters of the created network. Run picks the element types from ioType and
 * passes on to RunTyped, which checks the size of each dump before copying it in. An input that
 * does not fit ends the run with a reason in `why`, and `output` is written only after the runtime
 * has succeeded. The comparison needs no network, just two byte vectors and their element type.
 */
#include "replay/ReferenceNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aitmc/AiTmcVariant.h"

namespace KorvelSim {
namespace {

constexpr int32_t kRunTimeout = 0;  // as the library: no limit
constexpr uint32_t kImagePlanes = 3;

// Copies one dumped tensor into an input's storage, which must have room for `bytes` bytes. The
// sizes have to match exactly: a shorter or longer tensor is refused before anything is written.
// `label` serves the message for an absent tensor, which has no file name to give.
bool CopyInto(void* storage, const DumpTensor* tensor, size_t bytes, const char* label, std::string& why) {
    if (tensor == nullptr) {
        why = std::string(label) + " is not in the dump";
        return false;
    }
    std::vector<uint8_t> contents;
    if (storage == nullptr || tensor->size != bytes) {
        why = tensor->fileName + ": " + std::to_string(tensor->size) + " bytes, the model's input takes " +
              std::to_string(bytes);
        return false;
    }
    // The image input is read from disk only now, so this can fail although the size recorded for
    // the tensor matched.
    if (!LoadTensor(*tensor, contents)) {
        why = tensor->fileName + ": cannot be read any more";
        return false;
    }
    std::memcpy(storage, contents.data(), bytes);
    return true;
}

// Spacing of half-precision numbers at the magnitude of `value`: the output quantum of a float
// network on the device.
double HalfQuantum(double value) {
    // Below 2^-14 half-precision numbers are evenly spaced, so smaller magnitudes share that
    // spacing. The floor also keeps zero away from ilogb, which has no useful answer for it.
    const double magnitude = std::max(std::fabs(value), std::ldexp(1.0, -14));
    // A half has 10 fraction bits: 1.5 has exponent 0 and gives 2^-10, 3.0 gives 2^-9, and 0 gives
    // 2^-24 through the floor.
    return std::ldexp(1.0, std::ilogb(magnitude) - 10);
}

// Compares the elements both vectors hold. Different sizes still yield figures for the common
// part, but `equal` starts out false; bytes that do not fill a last element are ignored.
template <typename T>
OutputDifference CompareTyped(const std::vector<uint8_t>& device, const std::vector<uint8_t>& reference) {
    OutputDifference difference;
    const size_t count = std::min(device.size(), reference.size()) / sizeof(T);
    bool equal = device.size() == reference.size();
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        T a;
        T b;
        // The vectors hold plain bytes, so elements are copied out instead of being read through a
        // cast pointer, which could break alignment and aliasing rules.
        std::memcpy(&a, device.data() + i * sizeof(T), sizeof(T));
        std::memcpy(&b, reference.data() + i * sizeof(T), sizeof(T));
        const double gap = std::fabs(static_cast<double>(a) - static_cast<double>(b));
        difference.largest = std::max(difference.largest, gap);
        sum += gap;
        if constexpr (std::is_floating_point<T>::value) {
            // The tolerance follows the larger of the two magnitudes, so swapping device and
            // reference gives the same verdict.
            equal = equal && gap <= HalfQuantum(std::max(std::fabs(static_cast<double>(a)),
                                                         std::fabs(static_cast<double>(b))));
        } else {
            equal = equal && gap == 0.0;
        }
    }
    difference.mean = count == 0 ? 0.0 : sum / static_cast<double>(count);
    // With no element compared the mean is 0, but nothing has been shown to match, so empty
    // outputs do not count as equal.
    difference.equal = equal && count > 0;
    return difference;
}

}  // namespace

// The path holder is the first base class and so is built first; the AiTmc constructor can then
// take a pointer into configPath.
ReferenceNetwork::ReferenceNetwork(const std::string& canonicalPath)
    : detail::ConfigPathHolder{canonicalPath}, KorvelSpace::AiTmc(configPath.c_str()) {}

ReferenceNetwork::~ReferenceNetwork() {
    if (mCreated) {
        (void)AiTmcDestroy();
    }
}

bool ReferenceNetwork::Create(uint32_t cameraType, std::string& error) {
    KorvelInitInfo init{};
    init.cameraType = cameraType;
    const KorvelResult result = AiTmcCreate(init);
    mCreated = true;  // a half-made instance is released as well
    if (result != 0) {
        error = "the network of " + configPath + " cannot be made on the host runtime (result " +
                std::to_string(result) + ")";
        return false;
    }
    // The reference runs write no dumps of their own.
    aiTmcParam.dumpEnable = false;
    return true;
}

// Turns the run-time ioType into compile-time element types, so that the byte sizes in RunTyped
// follow from In and Out.
bool ReferenceNetwork::Run(const DumpRun& run, std::vector<uint8_t>& output, std::string& why) {
    return KorvelSpace::DispatchIpuIoType<bool>(
        ioType,
        [&](auto types) {
            return RunTyped<typename decltype(types)::In, typename decltype(types)::Out>(run, output, why);
        },
        false);
}

template <typename In, typename Out>
bool ReferenceNetwork::RunTyped(const DumpRun& run, std::vector<uint8_t>& output, std::string& why) {
    // A reference, not a copy: the size test after AiTmcGetRunbuffer has to see the parameters as
    // that call left them.
    KorvelSpace::AiTmcParam& p = aiTmcParam;
    const DumpTensor* image = run.Tensor("Ipu_TmcIn1");
    if (image == nullptr) {
        why = "image input not in the dump";
        return false;
    }
    if (p.aippEnable) {
        // The image dump is the pre-processing source image at the frame's size.
        const int32_t channels = KorvelSpace::SourceImageChannels(p.netInC);
        const int32_t dumpedChannels = std::min<int32_t>(p.netInC, channels);
        // The first test fails when netInC is below the source image's channel count, the second
        // when a row does not split into whole pixels: 770 columns at 3 channels leave 2 over.
        if (dumpedChannels != channels || image->name.columns % channels != 0) {
            why = "image input not in the dump (" + image->fileName + " holds another channel count)";
            return false;
        }
        const int32_t width = image->name.columns / channels;
        const int32_t height = image->name.rows;
        // The call takes the dumped size times the divisors: a dumped width of 256 with a divisor
        // of 2 is passed as 512. The network's input must then still be 256 wide, which the next
        // test checks.
        const uint8_t* buffer = AiTmcGetRunbuffer(static_cast<uint16_t>(width * p.yuv10Bit28BitDivW),
                                                  static_cast<uint16_t>(height * p.yuv10Bit28BitDivH),
                                                  static_cast<uint16_t>(width * p.yuv10Bit28BitDivW),
                                                  static_cast<uint16_t>(channels));
        if (buffer == nullptr || p.netInW != width || p.netInH != height) {
            why = "the host runtime cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                  " source image";
            return false;
        }
        if (!CopyInto(session.inputImgData, image, static_cast<size_t>(width) * height * channels,
                      "Ipu_TmcIn1", why)) {
            return false;
        }
    } else {
        // Without pre-processing the image storage holds three planes of the input type; the dump
        // holds netInC bytes per pixel of it, all of it only for 8-bit inputs with three channels.
        const size_t storage = kImagePlanes * sizeof(In) * static_cast<size_t>(p.netInW) * p.netInH;
        // At 256 x 256 a one-byte input takes 196608 bytes and a two-byte input 393216. A
        // three-channel dump holds 196608, so it fills the first and is refused for the second.
        if (image->size != storage) {
            why = "image input not in the dump (" + image->fileName + " holds " +
                  std::to_string(image->size) + " of its " + std::to_string(storage) + " bytes)";
            return false;
        }
        AiTmcGetRunbuffer(static_cast<uint16_t>(p.netInW), static_cast<uint16_t>(p.netInH),
                          static_cast<uint16_t>(p.netInW), static_cast<uint16_t>(p.netInC));
        if (!CopyInto(session.inputImgData, image, storage, "Ipu_TmcIn1", why)) {
            return false;
        }
    }
    if (!CopyInto(session.inputStatTensor.Data(), run.Tensor("Ipu_TmcIn2"),
                  sizeof(In) * static_cast<size_t>(p.netInC2), "Ipu_TmcIn2", why)) {
        return false;
    }
    // The mask is looked for only when the configuration uses it, so a run without that dump is
    // still accepted otherwise.
    if (p.useFaceRect &&
        !CopyInto(session.inputFaceTensor.Data(), run.Tensor("Ipu_TmcInFace"),
                  sizeof(In) * static_cast<size_t>(p.faceMaskInH) * static_cast<size_t>(p.faceMaskInW),
                  "Ipu_TmcInFace", why)) {
        return false;
    }
    // The order is fixed as image, statistics, face mask. The array has three entries whatever the
    // model takes; inputCount tells the runtime how many count.
    NNTensorBuffer* inputs[] = {session.runImgTensor, session.inputStatTensor.Get(),
                                session.inputFaceTensor.Get()};
    NNTensorBuffer* outputs[] = {session.outputTensor.Get()};
    NNTensorAippPara* paras[] = {session.aippPara.Get()};
    const uint32_t inputCount = p.nnInputNum;
    const char* modelName = p.modelName.c_str();
    NNErrorCode code = NN_ERROR_NONE;
    // The same call the library makes for this configuration.
    if (inputCount == 1 || p.aippEnable) {
        code = nnModel.NNModelManager_runAippModel(session.modelManager.Get(), inputs, inputCount, paras, 1,
                                                   outputs, 1, kRunTimeout, modelName);
    } else {
        code = nnModel.NNModelRun(session.modelManager.Get(), modelName, inputs, inputCount, outputs, 1,
                                  kRunTimeout);
    }
    // The output storage is tested together with the code because the copy below reads from it.
    if (code != NN_ERROR_NONE || session.outputTensor.Data() == nullptr) {
        why = "the host runtime refuses the run (code " + std::to_string(static_cast<int>(code)) + ")";
        return false;
    }
    const size_t bytes = sizeof(Out) * static_cast<size_t>(p.netOutLen);
    output.resize(bytes);
    std::memcpy(output.data(), session.outputTensor.Data(), bytes);
    return true;
}

OutputDifference CompareOutputs(const std::vector<uint8_t>& device, const std::vector<uint8_t>& reference,
                                DumpElement element) {
    switch (element) {
        case DumpElement::FLOAT32:
            return CompareTyped<float>(device, reference);
        case DumpElement::UINT16:
            return CompareTyped<uint16_t>(device, reference);
        default:
            return CompareTyped<uint8_t>(device, reference);
    }
}

}  // namespace KorvelSim
