/*
 * Opens a shared library on demand and resolves its functions by name. A lookup goes to the table
 * of remembered addresses first, and on a name not yet there to the handle, whose first use checks
 * the path and opens the library. Handle and table both last until destruction.
 */
#include "nnrt/KorvelLibWrapper.h"

#include <dlfcn.h>

#include "base/RealPath.h"
#include "base/RegularFile.h"

namespace KorvelSpace {

KorvelLibWrapper::~KorvelLibWrapper() {
    // The loader counts references, so this gives back only this wrapper's own; addresses kept in
    // functions must not be called afterwards.
    if (loaderHandle != nullptr) {
        (void)dlclose(loaderHandle);
        loaderHandle = nullptr;
    }
}

const char* KorvelLibWrapper::LatestLoaderError() {
    // Reading the error also clears it: a second call in a row yields "".
    const char* error = dlerror();
    return error != nullptr ? error : "";
}

void* KorvelLibWrapper::GetHandle() {
    if (loaderHandle != nullptr) {
        return loaderHandle;
    }
    (void)dlerror();
    RealPathText resolved;
    const RealPathCheck check = CheckOwnRealPath(mLibName, resolved);
    if (check == RealPathCheck::kUnresolved) {
        KORVEL_LOG(LOG_ERROR, libwrapper, "invalid mLibName '%s' to gen realpath", mLibName);
        return nullptr;
    }
    // The loader would follow a link or any other indirection to a library of someone else's choice.
    if (check == RealPathCheck::kDiffers) {
        KORVEL_LOG(LOG_ERROR, libwrapper,
                   "Unexpected mLibName's realpath '%s' is not the same as mLibName '%s'", resolved.get(),
                   mLibName);
        return nullptr;
    }
    // The loader's open of a FIFO would wait for a writer for ever.
    if (!IsRegularFile(resolved.get())) {
        KORVEL_LOG(LOG_ERROR, libwrapper, "%s(), failed to load lib %s : %s", "GetHandle", mLibName,
                   "not a regular file");
        return nullptr;
    }
    // RTLD_NOW binds every undefined symbol here, so an unmet dependency fails the open rather
    // than a later call.
    loaderHandle = dlopen(resolved.get(), RTLD_NOW);
    resolved.reset();
    if (loaderHandle != nullptr) {
        KORVEL_LOG(LOG_DEBUG, libwrapper, "%s(), success to load lib %s", "GetHandle", mLibName);
    } else {
        KORVEL_LOG(LOG_ERROR, libwrapper, "%s(), failed to load lib %s : %s", "GetHandle", mLibName,
                   LatestLoaderError());
    }
    return loaderHandle;
}

void* KorvelLibWrapper::PreFetchFunction(const char* name) {
    auto cached = functions.find(name);
    // Tests for presence, not for a non-null address: a remembered miss returns null here without
    // another dlsym.
    if (cached != functions.end()) {
        return cached->second;
    }
    void* handle = GetHandle();
    if (handle == nullptr) {
        return nullptr;
    }
    void* address = dlsym(handle, name);
    functions.emplace(name, address);
    return address;
}

bool KorvelLibWrapper::HasFunctions(std::initializer_list<const char*> names) {
    if (GetHandle() == nullptr) {
        return true;
    }
    // Stops at the first miss; names found before it stay remembered for later calls.
    for (const char* name : names) {
        if (PreFetchFunction(name) == nullptr) {
            KORVEL_LOG(LOG_ERROR, libwrapper, "%s(), failed to load sym %s : %s", "HasFunctions", name,
                       LatestLoaderError());
            return false;
        }
    }
    return true;
}

}  // namespace KorvelSpace
