// Test-side handle on the runtime double installed in the tests' device tree.
//
//   KorvelTest::FakeNnxHandle fake;            // opens the installed double and resets it
//   ASSERT_TRUE(fake.Loaded());
//   fake.FailCall("NNModelUnload", 1, 7);  // the next unload returns 7
//   ... create and run networks through KorvelTestRoot ...
//   EXPECT_EQ(fake.CountOf("NNModelRun"), 1U);
//   EXPECT_EQ(fake.LiveObjects(), 0U);    // everything created was destroyed
//   EXPECT_EQ(fake.Misuses(), 0U);        // no call named a destroyed or unknown handle
//
// The object opens the very file the library opens, before the library does, so both reach one
// loaded copy with one state. The records and rules are described in tests/fakennx/FakeNnxControl.h.
// ScopedRuntime swaps the installed file (missing, a link, a FIFO, the partial build, a build
// without one function, a build with an unresolved reference); use it only while no FakeNnxHandle
// object and no library instance holds the double open.
#ifndef KORVEL_TESTS_SUPPORT_FAKE_NNX_HANDLE_H
#define KORVEL_TESTS_SUPPORT_FAKE_NNX_HANDLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../fakennx/FakeNnxControl.h"

namespace KorvelTest {

class FakeNnxHandle {
public:
    FakeNnxHandle();
    ~FakeNnxHandle();  // resets the double and closes this object's handle
    FakeNnxHandle(const FakeNnxHandle&) = delete;
    FakeNnxHandle& operator=(const FakeNnxHandle&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    void Reset();

    size_t CallCount() const;
    std::vector<FakeNnxCall> Calls() const;
    // The calls of one function, in order.
    std::vector<FakeNnxCall> CallsOf(const std::string& function) const;
    size_t CountOf(const std::string& function) const;
    // nth call from now (1 first) fails; 0: every later call. Pointer results become null.
    void FailCall(const std::string& function, uint32_t nth, int32_t code = 1);
    void SetOutput(const void* bytes, size_t size);
    template <typename T>
    void SetOutput(const std::vector<T>& values) {
        SetOutput(values.data(), values.size() * sizeof(T));
    }
    // False when the double never made this handle.
    bool Object(const void* handle, FakeNnxObject& info) const;
    size_t LiveObjects() const;
    size_t Misuses() const;

    // Where the library finds the runtime, and the two builds of the double.
    static std::string InstalledPath();
    static std::string FullBuildPath();
    static std::string PartialBuildPath();
    // The build that leaves out the one runtime function of that name.
    static std::string BuildWithoutPath(const std::string& function);
    // The build whose run references a function that no library defines.
    static std::string UnresolvedBuildPath();
    // True while some code of this process holds the installed double open.
    static bool InstalledIsOpen();

private:
    void* handle_ = nullptr;
    decltype(&FakeNnx_Reset) reset_ = nullptr;
    decltype(&FakeNnx_CallCount) callCount_ = nullptr;
    decltype(&FakeNnx_Call) call_ = nullptr;
    decltype(&FakeNnx_CountOf) countOf_ = nullptr;
    decltype(&FakeNnx_FailCall) failCall_ = nullptr;
    decltype(&FakeNnx_SetOutput) setOutput_ = nullptr;
    decltype(&FakeNnx_Object) object_ = nullptr;
    decltype(&FakeNnx_LiveObjects) liveObjects_ = nullptr;
    decltype(&FakeNnx_Misuses) misuses_ = nullptr;
};

// Replaces the installed runtime for its lifetime; the destructor installs the full double again.
class ScopedRuntime {
public:
    // kUnresolved: the build whose run calls a function that no library defines.
    enum class Kind { kMissing, kSymlink, kFifo, kPartial, kWithout, kUnresolved };
    // WITHOUT installs the build that lacks missingFunction.
    explicit ScopedRuntime(Kind kind, const std::string& missingFunction = "");
    ~ScopedRuntime();
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

private:
    std::string linkTarget_;
};

}  // namespace KorvelTest

#endif
