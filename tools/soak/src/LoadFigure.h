// The load figure: how many main-camera handles, each on its own thread and fed 1080p frames at
// 30 a second, run at once before a frame misses its 33 ms. Frame k of a handle is due at
// start + k / 30 s; it misses when its KorvelProcess returns more than 33.3 ms after that, so a
// handle that falls behind keeps missing.
#ifndef KORVEL_SOAK_LOAD_FIGURE_H
#define KORVEL_SOAK_LOAD_FIGURE_H

namespace KorvelSoak {

struct LoadOptions {
    double secondsPerStep = 10.0;
    int maxHandles = 64;
    bool runEveryFrame = true;  // exposure changing every frame: the network runs on every frame
};

// Prints one line per handle count tried and the figure; returns the figure (0 if even one
// handle misses, -1 if a handle could not be made).
int MeasureLoad(const LoadOptions& options);

}  // namespace KorvelSoak

#endif
