// korvel-sim: see README.md next to this folder's CMakeLists.txt.
#include <string>
#include <vector>

#include "Simulator.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return KorvelSim::RunSimulator(args);
}
