// The tests' scriptable stand-in for the neural-network runtime (see FakeNnxControl.h).
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "FakeNnxControl.h"
#include "nnrt/NNRuntimeTypes.h"

namespace {

// Pattern for fresh tensor and image storage. Being non-zero, it lets a test tell a byte nobody
// wrote from one that was set to zero.
constexpr uint8_t kStorageFill = 0xCD;
// 256 << 20 is 268435456 bytes. The checks use >, so a request of exactly this size is still
// served and one byte more gets a null handle.
constexpr size_t kLargestStorage = size_t{256} << 20;
// Bytes behind every storage that must stay untouched: overruns by code the address sanitizer
// does not see (the bounds-checked memory functions live in an uninstrumented library) show here.
constexpr size_t kGuardSize = 512;
// Differs from both storage fills (0xCD and 0xEE), so storage contents that spill over the end
// change the guard.
constexpr uint8_t kGuardFill = 0xA5;

// The record behind every handle: the handle is this record's address. A destroyed object keeps
// its record with alive false and loses only its storage, so its address cannot be given to a new
// object before FakeNnx_Reset and a stale handle stays recognisable.
struct Object {
    int kind = 0;
    bool alive = true;
    const Object* owner = nullptr;  // the manager a tensor or parameter set was made with
    std::unique_ptr<uint8_t[]> storage;
    size_t storageSize = 0;
    int32_t imageHeight = 0;
    int32_t imageWidth = 0;
    int32_t imageFormat = 0;
    uint32_t modelLoaded = 0;
};

// A scripted failure. It stays in force until FakeNnx_Reset; with nth above 0 it matches one
// single call, with nth 0 every call after it was set.
struct FailRule {
    std::string function;
    size_t base;  // calls of function before the rule was set
    uint32_t nth;
    int32_t code;
};

// Everything the double remembers between calls. Objects are held through unique_ptr because their
// addresses serve as handles and must not move when the vector grows; calls are held by value, so
// a pointer to one lasts only until the next push_back.
struct State {
    std::vector<FakeNnxCall> calls;
    std::vector<FailRule> rules;
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<uint8_t> output;
    size_t misuses = 0;
};

// The function-local static is built on first use, so the state exists however early a caller
// arrives. This function does not lock: callers must already hold an EntryScope.
State& TheState() {
    static State state;
    return state;
}

// Handles of several threads call the double at once: every entry point holds the one lock for
// its whole call. The depth tells an allocation-failure test which allocations are the double's.
std::mutex& TheLock() {
    // Not recursive: an entry point that called another entry point would block on itself. Shared
    // work therefore sits in the unlocked helpers of the anonymous namespace, as with CountOf,
    // which FakeNnx_FailCall uses instead of FakeNnx_CountOf.
    static std::mutex lock;
    return lock;
}

// One counter per thread, so FakeNnx_InCall can read it without the lock and sees only the calling
// thread's own calls.
thread_local int t_entryDepth = 0;

class EntryScope {
public:
    // The lock is taken in the initialiser, before the depth rises, so a thread still waiting for
    // it does not count as inside the double. On the way out the depth drops first and the
    // member's destructor then releases the lock.
    EntryScope() : hold_(TheLock()) { ++t_entryDepth; }
    ~EntryScope() { --t_entryDepth; }
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

private:
    std::lock_guard<std::mutex> hold_;
};

// Counts recorded calls by name, whether they succeeded or not. An entry point records itself
// before asking, so its own running call is included.
size_t CountOf(const std::string& function) {
    size_t count = 0;
    for (const FakeNnxCall& call : TheState().calls) {
        count += function == call.function ? 1 : 0;
    }
    return count;
}

// Cuts the text to size - 1 characters and always ends it with a zero. A null text leaves the
// destination as it was, which is all zero for a freshly made FakeNnxCall.
void CopyText(char* destination, size_t size, const char* text) {
    if (text != nullptr) {
        std::strncpy(destination, text, size - 1);
        destination[size - 1] = '\0';
    }
}

// Widens one argument to 64 bits. Pointers become their address; signed integers are
// sign-extended, so a timeout of -1 is recorded as 0xFFFFFFFFFFFFFFFF.
template <typename T>
uint64_t Arg(T value) {
    if constexpr (std::is_pointer<T>::value) {
        return reinterpret_cast<uintptr_t>(value);
    } else {
        return static_cast<uint64_t>(value);
    }
}

// Records the call; the returned index stays valid while the call runs.
template <typename... Args>
size_t Record(const char* function, Args... args) {
    FakeNnxCall call{};
    CopyText(call.function, sizeof(call.function), function);
    const uint64_t values[] = {Arg(args)...};
    // Holds the number of arguments passed, while the loop below stores at most FAKENNX_MAX_ARGS
    // of them. The longest call here, NNModelManager_runAippModel, passes 9 and fits in the 10
    // places.
    call.argCount = static_cast<uint32_t>(sizeof...(Args));
    for (size_t i = 0; i < sizeof...(Args) && i < FAKENNX_MAX_ARGS; ++i) {
        call.args[i] = values[i];
    }
    TheState().calls.push_back(call);
    return TheState().calls.size() - 1;
}

// Looks the entry up afresh each time. Callers keep the index rather than a reference, because
// references into the vector end when it reallocates.
FakeNnxCall& CallAt(size_t index) { return TheState().calls[index]; }

// Copies one record byte for byte, so its plain fields can be read after the caller's record is
// gone, while pointers inside it are copied only as addresses. For a list of model files this is
// the first entry. A null record leaves recordSize at 0.
template <typename RecordT>
void CopyRecord(size_t index, const RecordT* record) {
    static_assert(sizeof(RecordT) <= sizeof(FakeNnxCall::record), "record copy room");
    if (record != nullptr) {
        std::memcpy(CallAt(index).record, record, sizeof(RecordT));
        CallAt(index).recordSize = sizeof(RecordT);
    }
}

// The failing rule for the call just recorded, or null.
const FailRule* FailingRule(const char* function) {
    // The count includes the current call. With 2 calls made before the rule, base is 2: nth 1
    // matches when seen is 3, and nth 0 matches from 3 onwards. Calls rejected for a bad handle
    // were recorded too, so they use up a number. If several rules match, the one set first
    // decides.
    const size_t seen = CountOf(function);
    for (const FailRule& rule : TheState().rules) {
        if (rule.function == function && (rule.nth == 0 ? seen > rule.base : seen == rule.base + rule.nth)) {
            return &rule;
        }
    }
    return nullptr;
}

// Compares addresses only and never reads through the handle, so an arbitrary pointer can be
// looked up. Destroyed objects are found as well; Live is the one that rejects them. Null matches
// nothing.
Object* Find(const void* handle) {
    for (auto& object : TheState().objects) {
        if (object.get() == handle) {
            return object.get();
        }
    }
    return nullptr;
}

// The live object behind handle if it is of one of the kinds, else null and a misuse.
Object* Live(const void* handle, int kind, int otherKind = 0) {
    // The kinds start at 1 and NewObject sets one on every object, so the default otherKind of 0
    // admits no second kind. A null handle counts as a misuse too, which is why Run tests optional
    // parameter sets for null before calling this.
    Object* object = Find(handle);
    if (object == nullptr || !object->alive || (object->kind != kind && object->kind != otherKind)) {
        ++TheState().misuses;
        return nullptr;
    }
    return object;
}

// Makes an object and hands its ownership to the state. Managers get no storage; the others get
// storageSize bytes of fill followed by the guard. With storageSize 0 the guard starts at the
// first byte, so a write there is already an overrun.
Object* NewObject(int kind, const Object* owner, size_t storageSize, uint8_t fill) {
    auto object = std::make_unique<Object>();
    object->kind = kind;
    object->owner = owner;
    if (kind != FAKENNX_MANAGER) {
        object->storage.reset(new uint8_t[storageSize + kGuardSize]);
        object->storageSize = storageSize;
        std::memset(object->storage.get(), fill, storageSize);
        std::memset(object->storage.get() + storageSize, kGuardFill, kGuardSize);
    }
    TheState().objects.push_back(std::move(object));
    return TheState().objects.back().get();
}

// Tells whether a byte behind the storage changed. Objects without storage, meaning managers and
// destroyed objects, report no damage.
bool GuardDamaged(const Object& object) {
    if (object.storage == nullptr) {
        return false;
    }
    const uint8_t* guard = object.storage.get() + object.storageSize;
    for (size_t i = 0; i < kGuardSize; ++i) {
        if (guard[i] != kGuardFill) {
            return true;
        }
    }
    return false;
}

void Kill(Object& object) {
    // The guard must be checked before the storage goes, as the evidence is freed with it. From
    // here on the overrun is held in misuses, and FakeNnx_Misuses no longer finds it in the
    // object, so it is counted once.
    if (GuardDamaged(object)) {
        ++TheState().misuses;
    }
    object.alive = false;
    object.storage.reset();
    object.storageSize = 0;
}

// Unknown type codes count as 4 bytes. The attribute is needed because a build without
// NNTensorBufferCreateWithConfig leaves this function without a caller.
[[maybe_unused]] size_t ElementSize(uint32_t typeCode) {
    switch (typeCode) {
        case NN_TENSOR_TYPE_UINT8:
            return 1;
        case NN_TENSOR_TYPE_UINT16:
            return 2;
        default:
            return 4;
    }
}

// Records the object's address as the call's result and returns the same address as an opaque
// handle. Calls that return null skip this, so their recorded result stays 0.
template <typename T>
T* Result(size_t index, Object* object) {
    CallAt(index).result = reinterpret_cast<uintptr_t>(object);
    return reinterpret_cast<T*>(object);
}

// Goes through uint32_t so that a negative code is not sign-extended in the record: -1 is stored
// as 0x00000000FFFFFFFF.
NNErrorCode Code(size_t index, int32_t code) {
    CallAt(index).result = static_cast<uint64_t>(static_cast<uint32_t>(code));
    return static_cast<NNErrorCode>(code);
}

// The limit of 4 is the length of the inputs, paras and outputs arrays in FakeNnxCall. Further
// handles are not recorded, though Run still checks every input and parameter set.
void CopyHandles(uint64_t* destination, void* const* handles, uint32_t count) {
    for (uint32_t i = 0; handles != nullptr && i < count && i < 4; ++i) {
        destination[i] = reinterpret_cast<uintptr_t>(handles[i]);
    }
}

// Checks the handles of a run and fills its first output; the run's code.
NNErrorCode Run(size_t index, const NNModelManager* manager, NNTensorBuffer** inputs, uint32_t inputCount,
                NNTensorAippPara** paras, uint32_t paraCount, NNTensorBuffer** outputs,
                uint32_t outputCount) {
    // The handles are recorded before any check, so a test can still see what a rejected run was
    // given.
    CopyHandles(CallAt(index).inputs, reinterpret_cast<void* const*>(inputs), inputCount);
    CopyHandles(CallAt(index).paras, reinterpret_cast<void* const*>(paras), paraCount);
    CopyHandles(CallAt(index).outputs, reinterpret_cast<void* const*>(outputs), outputCount);
    // Checking stops at the first invalid item, so one run adds at most one misuse however many of
    // its handles are bad. Null arrays or a missing output fail the run without counting as a
    // misuse.
    bool valid = Live(manager, FAKENNX_MANAGER) != nullptr && inputs != nullptr && outputs != nullptr &&
                 outputCount >= 1;
    for (uint32_t i = 0; valid && i < inputCount; ++i) {
        valid = Live(inputs[i], FAKENNX_TENSOR, FAKENNX_IMAGE) != nullptr;
    }
    // A run without pre-processing may hand a null parameter set.
    for (uint32_t i = 0; valid && paras != nullptr && i < paraCount; ++i) {
        valid = paras[i] == nullptr || Live(paras[i], FAKENNX_AIPP) != nullptr;
    }
    // Only the first output is checked and filled, and it must be a tensor: an image handle here
    // is a misuse and fails the run with code 1.
    Object* output = valid ? Live(outputs[0], FAKENNX_TENSOR) : nullptr;
    if (output == nullptr) {
        return Code(index, 1);
    }
    // Scripted failures come after the handle checks, so a bad handle yields 1 whatever code was
    // scripted. The name is read from the record because two entry points share this function. A
    // failing run leaves the output storage untouched.
    if (const FailRule* rule = FailingRule(CallAt(index).function)) {
        return Code(index, rule->code);
    }
    const std::vector<uint8_t>& bytes = TheState().output;
    if (!bytes.empty()) {
        // Copies the smaller of the two sizes: 10 scripted bytes into a tensor of 8 write 8, and
        // into a tensor of 16 leave the last 6 as they were.
        std::memcpy(output->storage.get(), bytes.data(), std::min(bytes.size(), output->storageSize));
    }
    return Code(index, 0);
}

}  // namespace

extern "C" {

#ifdef FAKENNX_UNRESOLVED_RUN
// Defined in no library: a loader that binds every symbol at load refuses this build; a lazy one
// would load it and end the process on the first run.
void FakeNnx_DefinedNowhere(void);
#endif

#ifndef FAKENNX_WITHOUT_NNModelManagerCreateWithConfig
NNModelManager* NNModelManagerCreateWithConfig(const NNModelManagerConfig* config) {
    EntryScope scope;
    size_t index = Record(__func__, config);
    // Copied before the failure rule is consulted, so the configuration can be inspected even when
    // creation is made to fail.
    CopyRecord(index, config);
    if (FailingRule(__func__) != nullptr) {
        return nullptr;
    }
    return Result<NNModelManager>(index, NewObject(FAKENNX_MANAGER, nullptr, 0, 0));
}
#endif

#ifndef FAKENNX_WITHOUT_NNModelLoadFromFiles
NNErrorCode NNModelLoadFromFiles(const NNModelManager* manager, const NNModelFileDesc* files,
                                 uint32_t fileCount) {
    EntryScope scope;
    size_t index = Record(__func__, manager, files, fileCount);
    CopyRecord(index, files);
    if (files != nullptr) {
        // Names and paths are taken from the first file only, whatever fileCount says, and are
        // copied before the arguments are checked.
        CopyText(CallAt(index).text0, sizeof(FakeNnxCall::text0), files->modelName);
        CopyText(CallAt(index).text1, sizeof(FakeNnxCall::text1), files->modelPath);
    }
    Object* object = Live(manager, FAKENNX_MANAGER);
    if (object == nullptr || files == nullptr || fileCount == 0) {
        return Code(index, 1);
    }
    if (const FailRule* rule = FailingRule(__func__)) {
        return Code(index, rule->code);
    }
    // Only successful loads reach this line, so a scripted failure leaves the count unchanged.
    ++object->modelLoaded;
    return Code(index, 0);
}
#endif

#ifndef FAKENNX_WITHOUT_NNTensorBufferCreateWithConfig
NNTensorBuffer* NNTensorBufferCreateWithConfig(const NNModelManager* manager,
                                               const NNTensorBufferDesc* desc) {
    EntryScope scope;
    size_t index = Record(__func__, manager, desc);
    CopyRecord(index, desc);
    Object* owner = Live(manager, FAKENNX_MANAGER);
    if (owner == nullptr || desc == nullptr || FailingRule(__func__) != nullptr) {
        return nullptr;
    }
    size_t size = ElementSize(desc->dataType);
    for (uint32_t extent : desc->extent) {
        // The limit is tested after each factor, which keeps the product within 64 bits: at most
        // 2^28 times an extent below 2^32. For one-byte elements and extents 1, 2, 340 and 448 the
        // result is 304640 bytes.
        size *= extent;
        if (size > kLargestStorage) {
            return nullptr;
        }
    }
    return Result<NNTensorBuffer>(index, NewObject(FAKENNX_TENSOR, owner, size, kStorageFill));
}
#endif

#ifndef FAKENNX_WITHOUT_NNTImageBufferCreate
NNTensorBuffer* NNTImageBufferCreate(const NNModelManager* manager, int32_t batch, int32_t height,
                                     int32_t width, NNImageFormat format) {
    EntryScope scope;
    size_t index = Record(__func__, manager, batch, height, width, format);
    Object* owner = Live(manager, FAKENNX_MANAGER);
    if (owner == nullptr || batch <= 0 || height <= 0 || width <= 0 || FailingRule(__func__) != nullptr) {
        return nullptr;
    }
    // A 448 x 340 image with batch 1 takes 152320 bytes, or 304640 in the semi-planar 4:2:2
    // format, where each pixel averages two bytes.
    const size_t channels = format == NN_IMAGE_YUV422_SEMIPLANAR ? 2 : 1;
    const size_t size =
        static_cast<size_t>(batch) * static_cast<size_t>(height) * static_cast<size_t>(width) * channels;
    if (size > kLargestStorage) {
        return nullptr;
    }
    // Images have a kind of their own: they pass as run inputs and for reading data or destroying,
    // but not as a run's first output.
    Object* image = NewObject(FAKENNX_IMAGE, owner, size, kStorageFill);
    image->imageHeight = height;
    image->imageWidth = width;
    image->imageFormat = format;
    return Result<NNTensorBuffer>(index, image);
}
#endif

#ifndef FAKENNX_WITHOUT_NNTensorBufferGetData
void* NNTensorBufferGetData(const NNTensorBuffer* tensor) {
    EntryScope scope;
    size_t index = Record(__func__, tensor);
    // Accepts tensors and images; a parameter set's block is reached through
    // NNTensorAipp_getRawBuffer instead. The returned pointer is good until the object is
    // destroyed or the double is reset.
    Object* object = Live(tensor, FAKENNX_TENSOR, FAKENNX_IMAGE);
    if (object == nullptr || FailingRule(__func__) != nullptr) {
        return nullptr;
    }
    CallAt(index).result = reinterpret_cast<uintptr_t>(object->storage.get());
    return object->storage.get();
}
#endif

#ifndef FAKENNX_WITHOUT_NNTensorAipp_create
NNTensorAippPara* NNTensorAipp_create(const NNModelManager* manager, uint32_t batchCount) {
    EntryScope scope;
    size_t index = Record(__func__, manager, batchCount);
    Object* owner = Live(manager, FAKENNX_MANAGER);
    if (owner == nullptr || FailingRule(__func__) != nullptr) {
        return nullptr;
    }
    // batchCount is recorded but does not change the size: every parameter set gets one block of
    // FAKENNX_RAW_BLOCK_SIZE bytes.
    return Result<NNTensorAippPara>(
        index, NewObject(FAKENNX_AIPP, owner, FAKENNX_RAW_BLOCK_SIZE, FAKENNX_RAW_BLOCK_FILL));
}
#endif

#ifndef FAKENNX_WITHOUT_NNTensorAipp_getRawBuffer
void* NNTensorAipp_getRawBuffer(NNTensorAippPara* para) {
    EntryScope scope;
    size_t index = Record(__func__, para);
    Object* object = Live(para, FAKENNX_AIPP);
    if (object == nullptr || FailingRule(__func__) != nullptr) {
        return nullptr;
    }
    CallAt(index).result = reinterpret_cast<uintptr_t>(object->storage.get());
    return object->storage.get();
}
#endif

#ifndef FAKENNX_WITHOUT_NNModelManager_runAippModel
NNErrorCode NNModelManager_runAippModel(const NNModelManager* manager, NNTensorBuffer** inputs,
                                        uint32_t inputCount, NNTensorAippPara** paras, uint32_t paraCount,
                                        NNTensorBuffer** outputs, uint32_t outputCount, int32_t timeout,
                                        const char* modelName) {
    EntryScope scope;
#ifdef FAKENNX_UNRESOLVED_RUN
    FakeNnx_DefinedNowhere();
#endif
    size_t index = Record(__func__, manager, inputs, inputCount, paras, paraCount, outputs, outputCount,
                          timeout, modelName);
    CopyText(CallAt(index).text0, sizeof(FakeNnxCall::text0), modelName);
    return Run(index, manager, inputs, inputCount, paras, paraCount, outputs, outputCount);
}
#endif

#ifndef FAKENNX_WITHOUT_NNModelRun
NNErrorCode NNModelRun(const NNModelManager* manager, const char* modelName, NNTensorBuffer** inputs,
                       uint32_t inputCount, NNTensorBuffer** outputs, uint32_t outputCount, int32_t timeout) {
    EntryScope scope;
    size_t index = Record(__func__, manager, modelName, inputs, inputCount, outputs, outputCount, timeout);
    CopyText(CallAt(index).text0, sizeof(FakeNnxCall::text0), modelName);
    // Shares Run with the pre-processing variant. The null parameter array makes Run skip the
    // parameter checks, and the recorded paras stay zero.
    return Run(index, manager, inputs, inputCount, nullptr, 0, outputs, outputCount);
}
#endif

#ifndef FAKENNX_WITHOUT_NNTensorBufferDestroy
void NNTensorBufferDestroy(NNTensorBuffer* tensor) {
    EntryScope scope;
    (void)Record(__func__, tensor);
    // A second destroy finds the object dead, so Live counts a misuse and the storage is not freed
    // again. Destroy functions consult no failure rules.
    if (Object* object = Live(tensor, FAKENNX_TENSOR, FAKENNX_IMAGE)) {
        Kill(*object);
    }
}
#endif

#ifndef FAKENNX_WITHOUT_NNTensorAipp_destroy
void NNTensorAipp_destroy(NNTensorAippPara* para) {
    EntryScope scope;
    (void)Record(__func__, para);
    if (Object* object = Live(para, FAKENNX_AIPP)) {
        Kill(*object);
    }
}
#endif

#ifndef FAKENNX_WITHOUT_NNModelUnload
NNErrorCode NNModelUnload(const NNModelManager* manager) {
    EntryScope scope;
    size_t index = Record(__func__, manager);
    Object* object = Live(manager, FAKENNX_MANAGER);
    if (object == nullptr) {
        return Code(index, 1);
    }
    if (const FailRule* rule = FailingRule(__func__)) {
        return Code(index, rule->code);
    }
    // One unload clears all earlier loads. Unloading a manager with nothing loaded succeeds as
    // well.
    object->modelLoaded = 0;
    return Code(index, 0);
}
#endif

// Destroying a manager while its tensors or parameter sets live is a misuse as well.
#ifndef FAKENNX_WITHOUT_NNModelManagerDestroy
void NNModelManagerDestroy(NNModelManager* manager) {
    EntryScope scope;
    (void)Record(__func__, manager);
    Object* object = Live(manager, FAKENNX_MANAGER);
    if (object == nullptr) {
        return;
    }
    // Adds one misuse per surviving child: two live tensors and one live parameter set add 3. The
    // children stay alive and can still be destroyed afterwards without further misuse.
    for (const auto& other : TheState().objects) {
        if (other->owner == object && other->alive) {
            ++TheState().misuses;
        }
    }
    Kill(*object);
}
#endif

// ---- control ----

void FakeNnx_Reset(void) {
    EntryScope scope;
    State& state = TheState();
    state.calls.clear();
    state.rules.clear();
    // Frees the storage without looking at the guards, so FakeNnx_Misuses has to be read before
    // the reset. All handles given out earlier become unknown.
    state.objects.clear();
    state.output.clear();
    state.misuses = 0;
}

size_t FakeNnx_CallCount(void) {
    EntryScope scope;
    return TheState().calls.size();
}

const FakeNnxCall* FakeNnx_Call(size_t index) {
    EntryScope scope;
    return index < TheState().calls.size() ? &TheState().calls[index] : nullptr;
}

size_t FakeNnx_CountOf(const char* function) {
    EntryScope scope;
    return function != nullptr ? CountOf(function) : 0;
}

void FakeNnx_FailCall(const char* function, uint32_t nth, int32_t code) {
    EntryScope scope;
    if (function != nullptr) {
        // Stores the calls made so far as the base, so that nth counts from this moment.
        TheState().rules.push_back(FailRule{function, CountOf(function), nth, code});
    }
}

void FakeNnx_SetOutput(const void* bytes, size_t size) {
    EntryScope scope;
    const auto* begin = static_cast<const uint8_t*>(bytes);
    // A null pointer gives an empty range whatever the size. With no bytes scripted, runs still
    // succeed but leave the output's previous contents in place.
    TheState().output.assign(begin, begin == nullptr ? begin : begin + size);
}

int FakeNnx_Object(const void* handle, FakeNnxObject* info) {
    EntryScope scope;
    // Uses Find rather than Live, so asking about a destroyed or unknown handle is not itself a
    // misuse.
    const Object* object = Find(handle);
    if (object == nullptr || info == nullptr) {
        return 0;
    }
    info->kind = object->kind;
    info->alive = object->alive ? 1 : 0;
    info->storage = object->storage.get();
    info->storageSize = object->storageSize;
    info->imageHeight = object->imageHeight;
    info->imageWidth = object->imageWidth;
    info->imageFormat = object->imageFormat;
    info->modelLoaded = object->modelLoaded;
    return 1;
}

size_t FakeNnx_LiveObjects(void) {
    EntryScope scope;
    size_t live = 0;
    for (const auto& object : TheState().objects) {
        live += object->alive ? 1 : 0;
    }
    return live;
}

int FakeNnx_InCall(void) { return t_entryDepth > 0 ? 1 : 0; }

size_t FakeNnx_Misuses(void) {
    EntryScope scope;
    // Damage in live objects is counted afresh on each query and not added to the stored number,
    // so repeated queries do not inflate it. Damage in destroyed objects was already added by
    // Kill.
    size_t overruns = 0;
    for (const auto& object : TheState().objects) {
        overruns += GuardDamaged(*object) ? 1 : 0;
    }
    return TheState().misuses + overruns;
}

}  // extern "C"

// The double implements exactly the runtime's signatures.
#ifndef FAKENNX_WITHOUT_NNTensorBufferCreateWithConfig
static_assert(std::is_same<decltype(NNTensorBufferCreateWithConfig), NNTensorBufferCreateWithConfigFn>::value,
              "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNTImageBufferCreate
// decltype of a function name gives the plain function type, so the Fn names must be function
// types and not pointers to functions. Each check is guarded like its definition, so a build that
// drops the function drops its check too.
static_assert(std::is_same<decltype(NNTImageBufferCreate), NNTImageBufferCreateFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNTensorBufferGetData
static_assert(std::is_same<decltype(NNTensorBufferGetData), NNTensorBufferGetDataFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNTensorAipp_create
static_assert(std::is_same<decltype(NNTensorAipp_create), NNTensorAipp_createFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNTensorAipp_getRawBuffer
static_assert(std::is_same<decltype(NNTensorAipp_getRawBuffer), NNTensorAipp_getRawBufferFn>::value,
              "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNTensorBufferDestroy
static_assert(std::is_same<decltype(NNTensorBufferDestroy), NNTensorBufferDestroyFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNTensorAipp_destroy
static_assert(std::is_same<decltype(NNTensorAipp_destroy), NNTensorAipp_destroyFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNModelUnload
static_assert(std::is_same<decltype(NNModelUnload), NNModelUnloadFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNModelManagerDestroy
static_assert(std::is_same<decltype(NNModelManagerDestroy), NNModelManagerDestroyFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNModelManagerCreateWithConfig
static_assert(std::is_same<decltype(NNModelManagerCreateWithConfig), NNModelManagerCreateWithConfigFn>::value,
              "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNModelLoadFromFiles
static_assert(std::is_same<decltype(NNModelLoadFromFiles), NNModelLoadFromFilesFn>::value, "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNModelManager_runAippModel
// C linkage does not encode parameter types in the symbol, so a differing signature would still be
// found by name at run time. This check turns such a difference into a build error.
static_assert(std::is_same<decltype(NNModelManager_runAippModel), NNModelManager_runAippModelFn>::value,
              "signature");
#endif
#ifndef FAKENNX_WITHOUT_NNModelRun
static_assert(std::is_same<decltype(NNModelRun), NNModelRunFn>::value, "signature");
#endif
