// Checks every path of the command line before anything opens it: a FIFO, socket or device opened
// for reading would block the run for ever, and "does not exist" is the wrong word for a file
// given where a folder belongs, or for one that cannot be read.
#ifndef KORVEL_SIM_INPUT_PATHS_H
#define KORVEL_SIM_INPUT_PATHS_H

#include <string>

#include "SimOptions.h"

namespace KorvelSim {

enum class PathWant { FILE, FOLDER, FILE_OR_FOLDER };

// False with one line in `error` ("--meta m.jsonl is a FIFO, not a regular file") when `path`
// cannot serve as `want`; `what` names it in the line.
bool CheckInputPath(const std::string& path, const std::string& what, PathWant want, std::string& error);

// Every input path of the options: --input, --meta, --image, --check-config, --config, --b-config,
// the configuration folders and --batch.
bool CheckInputPaths(const SimOptions& options, std::string& error);

}  // namespace KorvelSim

#endif
