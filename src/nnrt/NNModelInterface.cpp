/*
 * Forwards each runtime operation to the library function of the same name and checks at compile
 * time that the method signatures match the declared runtime signatures. A call passes its
 * arguments to Invoke, which finds the address, casts it to a function pointer built from the
 * given result type and the deduced argument types, and calls it. The checks matter because that
 * cast cannot detect a mismatch by itself. All methods share one wrapper, so they use the same
 * handle and remembered addresses.
 */
#include "nnrt/NNModelInterface.h"

#include <type_traits>

namespace KorvelSpace {

namespace {

// The function type a method forwards to, so that each method is checked against the runtime's
// signature of the same name.
template <typename Method>
struct ForwardedFunction;
// Matches plain non-const member functions only. A const method would fall to the undefined
// primary template and fail to compile.
template <typename R, typename... Args>
struct ForwardedFunction<R (NNModelInterface::*)(Args...)> {
    using type = R(Args...);
};
template <typename Method>
using ForwardedFunctionT = typename ForwardedFunction<Method>::type;

// Pastes Fn onto the method name: NNModelRun is compared with NNModelRunFn. The method must not be
// overloaded, or taking its address would be ambiguous.
#define KORVEL_CHECK_FORWARD(name)                                                                      \
    static_assert(std::is_same<ForwardedFunctionT<decltype(&NNModelInterface::name)>, name##Fn>::value, \
                  #name " must carry the runtime's signature")

// One line per forwarding method; a new one needs its own line here. The name text and the order
// of arguments inside the Invoke call lie outside this check, so swapping inputs with outputs
// there would still compile.
KORVEL_CHECK_FORWARD(NNModelManagerCreateWithConfig);
KORVEL_CHECK_FORWARD(NNModelLoadFromFiles);
KORVEL_CHECK_FORWARD(NNTensorBufferCreateWithConfig);
KORVEL_CHECK_FORWARD(NNTImageBufferCreate);
KORVEL_CHECK_FORWARD(NNTensorBufferGetData);
KORVEL_CHECK_FORWARD(NNTensorAipp_create);
KORVEL_CHECK_FORWARD(NNTensorAipp_getRawBuffer);
KORVEL_CHECK_FORWARD(NNModelManager_runAippModel);
KORVEL_CHECK_FORWARD(NNModelRun);
KORVEL_CHECK_FORWARD(NNTensorBufferDestroy);
KORVEL_CHECK_FORWARD(NNTensorAipp_destroy);
KORVEL_CHECK_FORWARD(NNModelUnload);
KORVEL_CHECK_FORWARD(NNModelManagerDestroy);

#undef KORVEL_CHECK_FORWARD

}  // namespace

// The result type is spelled out because Invoke cannot deduce it; it also selects the fallback,
// here null, when the function cannot be found.
NNModelManager* NNModelInterface::NNModelManagerCreateWithConfig(const NNModelManagerConfig* config) {
    return libWrapper.Invoke<NNModelManager*>("NNModelManagerCreateWithConfig", config);
}

NNErrorCode NNModelInterface::NNModelLoadFromFiles(const NNModelManager* manager,
                                                   const NNModelFileDesc* files, uint32_t fileCount) {
    return libWrapper.Invoke<NNErrorCode>("NNModelLoadFromFiles", manager, files, fileCount);
}

NNTensorBuffer* NNModelInterface::NNTensorBufferCreateWithConfig(const NNModelManager* manager,
                                                                 const NNTensorBufferDesc* desc) {
    return libWrapper.Invoke<NNTensorBuffer*>("NNTensorBufferCreateWithConfig", manager, desc);
}

NNTensorBuffer* NNModelInterface::NNTImageBufferCreate(const NNModelManager* manager, int32_t batch,
                                                       int32_t height, int32_t width, NNImageFormat format) {
    return libWrapper.Invoke<NNTensorBuffer*>("NNTImageBufferCreate", manager, batch, height, width, format);
}

void* NNModelInterface::NNTensorBufferGetData(const NNTensorBuffer* tensor) {
    return libWrapper.Invoke<void*>("NNTensorBufferGetData", tensor);
}

NNTensorAippPara* NNModelInterface::NNTensorAipp_create(const NNModelManager* manager, uint32_t batchCount) {
    return libWrapper.Invoke<NNTensorAippPara*>("NNTensorAipp_create", manager, batchCount);
}

void* NNModelInterface::NNTensorAipp_getRawBuffer(NNTensorAippPara* para) {
    return libWrapper.Invoke<void*>("NNTensorAipp_getRawBuffer", para);
}

// The model name comes last here but second in NNModelRun, so the two argument lists cannot be
// copied from one another.
NNErrorCode NNModelInterface::NNModelManager_runAippModel(const NNModelManager* manager,
                                                          NNTensorBuffer** inputs, uint32_t inputCount,
                                                          NNTensorAippPara** paras, uint32_t paraCount,
                                                          NNTensorBuffer** outputs, uint32_t outputCount,
                                                          int32_t timeout, const char* modelName) {
    return libWrapper.Invoke<NNErrorCode>("NNModelManager_runAippModel", manager, inputs, inputCount, paras,
                                          paraCount, outputs, outputCount, timeout, modelName);
}

NNErrorCode NNModelInterface::NNModelRun(const NNModelManager* manager, const char* modelName,
                                         NNTensorBuffer** inputs, uint32_t inputCount,
                                         NNTensorBuffer** outputs, uint32_t outputCount, int32_t timeout) {
    return libWrapper.Invoke<NNErrorCode>("NNModelRun", manager, modelName, inputs, inputCount, outputs,
                                          outputCount, timeout);
}

// With no result to return, a failed lookup shows only as a log line and the tensor stays
// allocated. CanReleaseObjects can detect this before anything is created.
void NNModelInterface::NNTensorBufferDestroy(NNTensorBuffer* tensor) {
    libWrapper.Invoke<void>("NNTensorBufferDestroy", tensor);
}

void NNModelInterface::NNTensorAipp_destroy(NNTensorAippPara* para) {
    libWrapper.Invoke<void>("NNTensorAipp_destroy", para);
}

// Gives NN_ERROR_UNRESOLVED, not 0, if the function cannot be found, so a model that was never
// unloaded does not look unloaded.
NNErrorCode NNModelInterface::NNModelUnload(const NNModelManager* manager) {
    return libWrapper.Invoke<NNErrorCode>("NNModelUnload", manager);
}

void NNModelInterface::NNModelManagerDestroy(NNModelManager* manager) {
    libWrapper.Invoke<void>("NNModelManagerDestroy", manager);
}

// Stops at the first missing name. Addresses found here are remembered, so the later release calls
// need no new symbol search. True does not prove that the library opened: without it the creating
// calls return null as well, leaving nothing to release. A new function that creates objects needs
// its releasing counterpart added to this list.
bool NNModelInterface::CanReleaseObjects() {
    return libWrapper.HasFunctions(
        {"NNTensorBufferDestroy", "NNTensorAipp_destroy", "NNModelUnload", "NNModelManagerDestroy"});
}

}  // namespace KorvelSpace
