// Ctrl-C (SIGINT), SIGTERM and SIGHUP while a run is under way stop it cleanly instead of killing
// the process: the handler only records the signal, the run looks at it between frames, removes
// what it staged (the partial tone video included) and the folders it made, says so and exits
// with 128 + the signal. Outside a run, and on a second signal, the signal ends the process at
// once (after the configuration override is put back).
#ifndef KORVEL_SIM_INTERRUPT_H
#define KORVEL_SIM_INTERRUPT_H

namespace KorvelSim {

// While an object lives, the signals above are deferred to the run.
class InterruptibleRun {
public:
    InterruptibleRun();
    ~InterruptibleRun();
    InterruptibleRun(const InterruptibleRun&) = delete;
    InterruptibleRun& operator=(const InterruptibleRun&) = delete;
};

// For the signal handler: true if the signal is left to the run (the first one while a run lives).
bool DeferInterrupt(int signalNumber);
// The deferred signal, or 0.
int PendingInterrupt();
// "SIGINT" and the like.
const char* SignalName(int signalNumber);

}  // namespace KorvelSim

#endif
