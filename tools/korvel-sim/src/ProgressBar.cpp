#include "ProgressBar.h"

#include <unistd.h>

#include <cstdio>

namespace KorvelSim {

ProgressBar::ProgressBar(bool wanted, uint32_t total)
    : mActive(wanted && isatty(STDERR_FILENO) == 1), mTotal(total == 0 ? 1 : total) {}

void ProgressBar::Update(uint32_t done) {
    if (!mActive) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (done < mTotal && now - mLastDraw < std::chrono::milliseconds(100)) {
        return;
    }
    mLastDraw = now;
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(static_cast<uint64_t>(done) * kWidth / mTotal);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %u/%u frames", bar, done, mTotal);
    std::fflush(stderr);
}

void ProgressBar::Finish() {
    if (mActive) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        mActive = false;
    }
}

}  // namespace KorvelSim
