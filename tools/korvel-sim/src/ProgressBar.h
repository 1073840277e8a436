// A progress bar on stderr, drawn only when stderr is a terminal.
#ifndef KORVEL_SIM_PROGRESS_BAR_H
#define KORVEL_SIM_PROGRESS_BAR_H

#include <chrono>
#include <cstdint>

namespace KorvelSim {

class ProgressBar {
public:
    ProgressBar(bool wanted, uint32_t total);
    ~ProgressBar() { Finish(); }
    void Update(uint32_t done);
    void Finish();

private:
    bool mActive;
    uint32_t mTotal;
    std::chrono::steady_clock::time_point mLastDraw;
};

}  // namespace KorvelSim

#endif
