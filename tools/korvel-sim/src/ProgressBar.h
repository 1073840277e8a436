// A progress bar on stderr with frames per second and the time left, drawn only when stderr is a
// terminal.
#ifndef KORVEL_SIM_PROGRESS_BAR_H
#define KORVEL_SIM_PROGRESS_BAR_H

#include <chrono>
#include <cstdint>
#include <string>

namespace KorvelSim {

class ProgressBar {
public:
    ProgressBar(bool wanted, uint32_t total);
    ~ProgressBar() { Finish(); }
    void Update(uint32_t done);
    void Finish();

    // "[####....] 40/300 frames, 12.5 fps, 0:21 left"; public for tests.
    static std::string Line(uint32_t done, uint32_t total, double seconds);

private:
    bool mActive;
    uint32_t mTotal;
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::time_point mLastDraw;
};

}  // namespace KorvelSim

#endif
