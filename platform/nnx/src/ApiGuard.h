// Keeps every exception inside the library: a C caller sees a failure result and one stderr line.
#ifndef NNX_API_GUARD_H
#define NNX_API_GUARD_H

#include <exception>

#include "NnxReport.h"

namespace nnx {

template <typename Result, typename Body>
Result Guarded(const char* function, Result onFailure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {  // cv::Exception included
        Report(function, "failed: %s", error.what());
    } catch (...) {
        Report(function, "failed with an unknown exception");
    }
    return onFailure;
}

}  // namespace nnx

#endif
