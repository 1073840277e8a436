// Owning handles, model loading and the pre-processing block set-up shared by the runtime tests.
#ifndef NNX_TESTS_NNX_TEST_KIT_H
#define NNX_TESTS_NNX_TEST_KIT_H

#include <memory>
#include <string>
#include <vector>

#include "nnx/NnxRuntime.h"

namespace nnxtest {

struct ManagerDeleter {
    void operator()(NNModelManager* manager) const;
};
struct TensorDeleter {
    void operator()(NNTensorBuffer* tensor) const { NNTensorBufferDestroy(tensor); }
};
struct ParaDeleter {
    void operator()(NNTensorAippPara* para) const { NNTensorAipp_destroy(para); }
};
using ManagerPtr = std::unique_ptr<NNModelManager, ManagerDeleter>;
using TensorPtr = std::unique_ptr<NNTensorBuffer, TensorDeleter>;
using ParaPtr = std::unique_ptr<NNTensorAippPara, ParaDeleter>;

// The probe models (tests/models/make_test_models.py): image [1,3,4,6], statistics 3, mask [1,1,2,5].
constexpr uint32_t kNetW = 6;
constexpr uint32_t kNetH = 4;
constexpr uint32_t kStats = 3;
constexpr uint32_t kMaskW = 5;
constexpr uint32_t kMaskH = 2;
constexpr uint32_t kImageValues = 3 * kNetW * kNetH;

std::string ModelPath(const std::string& fileName);
NNModelFileDesc OnnxFileDesc(const char* name, const char* path);
ManagerPtr MakeManager();  // configured as the library does for "GPU"
// A manager with `fileName` loaded under the model name "probe"; null (and a test failure) if not.
ManagerPtr LoadProbe(const std::string& fileName);
TensorPtr MakeTensor(const NNModelManager* manager, uint32_t channels, uint32_t width, uint32_t height,
                     uint32_t dataType);

template <typename T>
T* DataOf(const TensorPtr& tensor) {
    return static_cast<T*>(NNTensorBufferGetData(tensor.get()));
}

uint16_t HalfOf(float value);  // exact for the values the tests use (normal halves)

// The block as the library fills it at creation: colour conversion for two channels (BT.601 full
// range, chroma centred on 128), mean and minimum 0, variance reciprocal 1/256, resize on.
void FillLibraryBlock(NNAippRawBlock& block, bool twoChannel, int srcW, int srcH, int outW, int outH);

// The pre-processing computed directly from the contract: three planes of outH x outW values.
std::vector<double> ReferenceAipp(const NNAippRawBlock& block, const uint8_t* image, int imageW, int imageH);

}  // namespace nnxtest

#endif
