/*
 * Counts the live InterruptibleRun objects and, while there is at least one, lets DeferInterrupt
 * store a single signal number that the run reads through PendingInterrupt.
 */
#include "Interrupt.h"

#include <csignal>

namespace KorvelSim {
namespace {

// Touched by the signal handler: plain flags of the type it may write.
volatile std::sig_atomic_t g_runsActive = 0;
volatile std::sig_atomic_t g_pendingSignal = 0;

}  // namespace

InterruptibleRun::InterruptibleRun() { g_runsActive = g_runsActive + 1; }

InterruptibleRun::~InterruptibleRun() { g_runsActive = g_runsActive - 1; }

bool DeferInterrupt(int signalNumber) {
    if (signalNumber != SIGINT && signalNumber != SIGTERM && signalNumber != SIGHUP) {
        return false;
    }
    // The stored number is not reset in this code, so once SIGINT is deferred, a following SIGTERM
    // gets false, even while a later run lives.
    if (g_runsActive <= 0 || g_pendingSignal != 0) {
        return false;
    }
    g_pendingSignal = signalNumber;
    return true;
}

int PendingInterrupt() { return g_pendingSignal; }

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace KorvelSim
