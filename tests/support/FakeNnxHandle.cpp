#include "FakeNnxHandle.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "TestPaths.h"

namespace KorvelTest {

namespace {

// F is deduced from the member being filled, so the pointer type follows the declaration in the
// control header. A name that is not found leaves the pointer null.
template <typename F>
void Resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
}

// Copies through a temporary file and a rename, so that a mapped copy is never written over.
bool InstallCopy(const std::string& source, const std::string& destination) {
    // The temporary file lies beside the destination, which keeps the rename within one folder and
    // file system.
    const std::string temporary = destination + ".tmp";
    {
        // The streams live in their own block so that they are flushed and closed before the
        // rename puts the copy in place.
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!in || !out) {
            return false;
        }
        out << in.rdbuf();
    }
    return std::rename(temporary.c_str(), destination.c_str()) == 0;
}

}  // namespace

FakeNnxHandle::FakeNnxHandle() {
    handle_ = dlopen(InstalledPath().c_str(), RTLD_NOW);
    if (handle_ == nullptr) {
        return;
    }
    Resolve(handle_, "FakeNnx_Reset", reset_);
    Resolve(handle_, "FakeNnx_CallCount", callCount_);
    Resolve(handle_, "FakeNnx_Call", call_);
    Resolve(handle_, "FakeNnx_CountOf", countOf_);
    Resolve(handle_, "FakeNnx_FailCall", failCall_);
    Resolve(handle_, "FakeNnx_SetOutput", setOutput_);
    Resolve(handle_, "FakeNnx_Object", object_);
    Resolve(handle_, "FakeNnx_LiveObjects", liveObjects_);
    Resolve(handle_, "FakeNnx_Misuses", misuses_);
    // One missing function is enough to give up: the null handle makes Loaded() false and tells
    // the destructor to do nothing.
    if (reset_ == nullptr || callCount_ == nullptr || call_ == nullptr || countOf_ == nullptr ||
        failCall_ == nullptr || setOutput_ == nullptr || object_ == nullptr || liveObjects_ == nullptr ||
        misuses_ == nullptr) {
        (void)dlclose(handle_);
        handle_ = nullptr;
        return;
    }
    // The double may have been loaded already, with calls and rules left from earlier use.
    reset_();
}

FakeNnxHandle::~FakeNnxHandle() {
    if (handle_ != nullptr) {
        // Reset comes first because the pointer may be invalid after dlclose, and because the
        // double keeps its state if someone else still holds it open.
        reset_();
        (void)dlclose(handle_);
    }
}

void FakeNnxHandle::Reset() { reset_(); }

size_t FakeNnxHandle::CallCount() const { return callCount_(); }

// Copies the records one by one, since a record is valid only until the next call into the double,
// and the loop's own callCount_() is such a call.
std::vector<FakeNnxCall> FakeNnxHandle::Calls() const {
    std::vector<FakeNnxCall> calls;
    for (size_t i = 0; i < callCount_(); ++i) {
        calls.push_back(*call_(i));
    }
    return calls;
}

std::vector<FakeNnxCall> FakeNnxHandle::CallsOf(const std::string& function) const {
    std::vector<FakeNnxCall> calls;
    for (size_t i = 0; i < callCount_(); ++i) {
        if (function == call_(i)->function) {
            calls.push_back(*call_(i));
        }
    }
    return calls;
}

size_t FakeNnxHandle::CountOf(const std::string& function) const { return countOf_(function.c_str()); }

void FakeNnxHandle::FailCall(const std::string& function, uint32_t nth, int32_t code) {
    failCall_(function.c_str(), nth, code);
}

void FakeNnxHandle::SetOutput(const void* bytes, size_t size) { setOutput_(bytes, size); }

bool FakeNnxHandle::Object(const void* handle, FakeNnxObject& info) const {
    return object_(handle, &info) != 0;
}

size_t FakeNnxHandle::LiveObjects() const { return liveObjects_(); }

size_t FakeNnxHandle::Misuses() const { return misuses_(); }

std::string FakeNnxHandle::InstalledPath() {
    return std::string(kTestDeviceRoot) + "/vendor/lib64/libnnx.so";
}

std::string FakeNnxHandle::FullBuildPath() {
    return std::string(kBinaryDir) + "/tests/fakennx/libnnx_fake.so";
}

std::string FakeNnxHandle::PartialBuildPath() {
    return std::string(kBinaryDir) + "/tests/fakennx/libnnx_partial.so";
}

std::string FakeNnxHandle::BuildWithoutPath(const std::string& function) {
    return std::string(kBinaryDir) + "/tests/fakennx/libnnx_without_" + function + ".so";
}

std::string FakeNnxHandle::UnresolvedBuildPath() {
    return std::string(kBinaryDir) + "/tests/fakennx/libnnx_unresolved.so";
}

bool FakeNnxHandle::InstalledIsOpen() {
    // RTLD_NOLOAD yields a handle only if the file is already loaded. That handle counts as one
    // more reference, so it is closed again below.
    void* handle = dlopen(InstalledPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    (void)dlclose(handle);
    return true;
}

ScopedRuntime::ScopedRuntime(Kind kind, const std::string& missingFunction) {
    const std::string installed = FakeNnxHandle::InstalledPath();
    switch (kind) {
        case Kind::kMissing:
            (void)std::remove(installed.c_str());
            break;
        case Kind::kSymlink:
            linkTarget_ = installed + ".target";
            (void)InstallCopy(FakeNnxHandle::FullBuildPath(), linkTarget_);
            (void)std::remove(installed.c_str());
            (void)symlink(linkTarget_.c_str(), installed.c_str());
            break;
        case Kind::kFifo:
            (void)std::remove(installed.c_str());
            (void)mkfifo(installed.c_str(), 0644);
            break;
        case Kind::kPartial:
            (void)InstallCopy(FakeNnxHandle::PartialBuildPath(), installed);
            break;
        case Kind::kWithout:
            (void)InstallCopy(FakeNnxHandle::BuildWithoutPath(missingFunction), installed);
            break;
        case Kind::kUnresolved:
            (void)InstallCopy(FakeNnxHandle::UnresolvedBuildPath(), installed);
            break;
    }
}

// Undoes every kind the same way: whatever stands at the path is removed and the full build
// installed. For a link this removes the link itself; its target, recorded only for kSymlink, goes
// last.
ScopedRuntime::~ScopedRuntime() {
    const std::string installed = FakeNnxHandle::InstalledPath();
    (void)std::remove(installed.c_str());
    (void)InstallCopy(FakeNnxHandle::FullBuildPath(), installed);
    if (!linkTarget_.empty()) {
        (void)std::remove(linkTarget_.c_str());
    }
}

}  // namespace KorvelTest
