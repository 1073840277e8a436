// korvel-sim: see README.md in this folder's parent.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "Simulator.h"

int main(int argc, char** argv) {
    // Nothing below is meant to throw; a frame size too large for memory or a picture that the
    // image library chokes on still ends with one error line instead of an abort.
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return KorvelSim::RunSimulator(args);
    } catch (const std::bad_alloc&) {
        std::fputs("korvel-sim: error: out of memory (is the frame size right?)\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "korvel-sim: error: %s\n", failure.what());
    }
    return 1;
}
