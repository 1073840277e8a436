/*
 * Draws one status line on stderr and rewrites it in place as frames complete. Update drops calls
 * that come too soon and hands the rest to Line, which builds the text from plain numbers alone.
 * Finish wipes the line and turns drawing off for good, so later output starts on an empty row.
 */
#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace KorvelSim {

ProgressBar::ProgressBar(bool wanted, uint32_t total)
    : mActive(wanted && isatty(STDERR_FILENO) == 1),
      mTotal(total == 0 ? 1 : total),
      mStart(std::chrono::steady_clock::now()) {}

std::string ProgressBar::Line(uint32_t done, uint32_t total, double seconds) {
    constexpr int kWidth = 40;
    total = total == 0 ? 1 : total;
    // Widened to 64 bits so that done * 40 cannot overflow; 40 of 300 gives 1600 / 300 = 5 marks.
    const int filled = static_cast<int>(static_cast<uint64_t>(std::min(done, total)) * kWidth / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    char text[160];
    if (done == 0 || seconds <= 0.0) {
        std::snprintf(text, sizeof(text), "[%s] %u/%u frames", bar.c_str(), done, total);
        return text;
    }
    const double fps = done / seconds;
    const long left = std::lround((total - std::min(done, total)) / fps);
    std::snprintf(text, sizeof(text), "[%s] %u/%u frames, %.1f fps, %ld:%02ld left", bar.c_str(), done, total,
                  fps, left / 60, left % 60);
    return text;
}

void ProgressBar::Update(uint32_t done) {
    if (!mActive) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, but the last frame gets through so that the bar ends full.
    if (done < mTotal && now - mLastDraw < std::chrono::milliseconds(100)) {
        return;
    }
    mLastDraw = now;
    const double seconds = std::chrono::duration<double>(now - mStart).count();
    std::fprintf(stderr, "\r%s\033[K", Line(done, mTotal, seconds).c_str());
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
