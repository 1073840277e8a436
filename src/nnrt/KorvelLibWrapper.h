// Opens the neural-network runtime by its fixed path on first use, looks functions up by name once
// each (misses included) and calls them. A function that cannot be had fails its call: null for
// pointers, NN_ERROR_UNRESOLVED for codes (0 would read as success to every caller, so a frame
// would be cooked from an output that no run wrote), nothing for void. Each wrapper holds its own
// loader handle.
#ifndef KORVEL_NNRT_KORVEL_LIB_WRAPPER_H
#define KORVEL_NNRT_KORVEL_LIB_WRAPPER_H

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>

#include "base/KorvelLog.h"
#include "base/KorvelPaths.h"
#include "nnrt/NNRuntimeTypes.h"

namespace KorvelSpace {

class KorvelLibWrapper {
public:
    KorvelLibWrapper() = default;
    ~KorvelLibWrapper();
    KorvelLibWrapper(const KorvelLibWrapper&) = delete;
    KorvelLibWrapper& operator=(const KorvelLibWrapper&) = delete;

    // The loader handle, opening the library on first use; null while it cannot be opened.
    void* GetHandle();
    // The address of a runtime function, or null. Remembered per name, misses too; nothing is
    // remembered while the library cannot be opened, so a later call tries again. The name is
    // taken as plain text so that a call on a remembered name builds no string.
    void* PreFetchFunction(const char* name);

    // False, with the miss's ERROR line, when the open library lacks one of the functions; true
    // while the library cannot be opened at all, since then every call fails on its own.
    bool HasFunctions(std::initializer_list<const char*> names);

    template <typename R, typename... Args>
    R Invoke(const char* name, Args... args) {
        void* address = PreFetchFunction(name);
        if (address != nullptr) {
            auto function = reinterpret_cast<R (*)(Args...)>(address);
            return function(args...);
        }
        KORVEL_LOG(LOG_ERROR, libwrapper, "%s(), failed to load sym %s : %s", "Invoke", name,
                   LatestLoaderError());
        return BuildDefaultResult<R>();
    }

    template <typename R>
    static R BuildDefaultResult() {
        static_assert(
            std::is_pointer<R>::value || std::is_same<R, NNErrorCode>::value || std::is_void<R>::value,
            "runtime functions return a pointer, a code or nothing");
        if constexpr (std::is_void<R>::value) {
            return;
        } else if constexpr (std::is_pointer<R>::value) {
            return nullptr;
        } else {
            return NN_ERROR_UNRESOLVED;
        }
    }

    // The library path, the same for every wrapper.
    static inline const char* const& mLibName = g_nnLibName;

private:
    // The loader's pending error text, or "" when it reports none.
    static const char* LatestLoaderError();

    void* loaderHandle = nullptr;
    // Ordered with a transparent comparison, so that a lookup by plain text needs no key string.
    std::map<std::string, void*, std::less<>> functions;
};

}  // namespace KorvelSpace

#endif
