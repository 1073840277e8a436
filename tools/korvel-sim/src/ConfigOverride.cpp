#include "ConfigOverride.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Interrupt.h"

#ifndef KORVEL_SIM_DEVICE_ROOT
// Prefix put before the configuration folder's absolute path; a build can define it to point at a
// device tree kept elsewhere.
#define KORVEL_SIM_DEVICE_ROOT ""
#endif

namespace KorvelSim {
namespace {

// Indexed by network number. Apply replaces the file of exactly this name, so a changed spelling
// would address a different file.
constexpr const char* kConfigNames[] = {"NetConfigLtmAiOff.txt", "NetConfigLtmAiOn.txt",
                                        "NetConfigLtmVivid.txt", "NetConfigLtmFront.txt",
                                        "NetConfigLtmProffesional.txt"};

// What a signal handler needs to undo, in plain memory: the handler may not allocate or lock.
constexpr size_t kMaxPath = 4096;
struct SignalEntry {
    char target[kMaxPath];
    char saved[kMaxPath];
    bool hadOriginal;
};
SignalEntry g_signalEntries[5];
// Of a type that a handler may read. Apply raises it only after an entry is filled in, so the
// handler does not meet a half-written one.
volatile std::sig_atomic_t g_signalEntryCount = 0;

void RestoreSignalEntries() {
    const int count = g_signalEntryCount;
    g_signalEntryCount = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (g_signalEntries[i].hadOriginal) {
            rename(g_signalEntries[i].saved, g_signalEntries[i].target);
        } else {
            unlink(g_signalEntries[i].target);
        }
    }
}

void OnTerminatingSignal(int signalNumber) {
    if (DeferInterrupt(signalNumber)) {
        return;  // the run stops at its next frame and cleans up
    }
    RestoreSignalEntries();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

const char* NetworkConfigName(uint32_t network) { return network < 5 ? kConfigNames[network] : ""; }

std::string DeviceConfigDir() {
    return std::string(KORVEL_SIM_DEVICE_ROOT) + "/chip_prod/etc/camera/cnnmodel/korvel";
}

// The name lies beside the target, so the rename stays within one file system, and it is the same
// in each run, so a later run can find what an interrupted one left behind.
std::string SavedConfigPath(const std::string& target) { return target + ".korvel-sim-saved"; }

ConfigOverride::ConfigOverride(std::string configDir) : mConfigDir(std::move(configDir)) {}

ConfigOverride::~ConfigOverride() { Restore(); }

bool ConfigOverride::Apply(uint32_t network, const std::string& file, std::string& error, std::string& note) {
    const std::string target = mConfigDir + "/" + NetworkConfigName(network);
    const std::string saved = SavedConfigPath(target);
    if (target.size() >= kMaxPath || mEntries.size() >= 5) {
        error = "configuration path too long: " + target;
        return false;
    }
    // Read first: FILE may be the very file that is about to be moved aside.
    // Checked before it is opened: opening a FIFO blocks until someone writes to it.
    struct stat status;
    if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "cannot read configuration file " + file + " (not a regular file)";
        return false;
    }
    std::ifstream source(file, std::ios::binary);
    if (!source.is_open()) {
        error = "cannot read configuration file " + file;
        return false;
    }
    std::string content((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    if (source.bad()) {
        error = "cannot read configuration file " + file;
        return false;
    }
    if (Exists(saved)) {
        if (std::rename(saved.c_str(), target.c_str()) != 0) {
            error = "cannot put back " + saved + " left by an interrupted run";
            return false;
        }
        note = "put back " + target + " from an interrupted earlier run";
    }
    const bool hadOriginal = Exists(target);
    if (hadOriginal && std::rename(target.c_str(), saved.c_str()) != 0) {
        error = "cannot move " + target + " aside: " + std::strerror(errno);
        return false;
    }
    Entry entry{target, saved, hadOriginal};
    SignalEntry& signalEntry = g_signalEntries[g_signalEntryCount];
    std::snprintf(signalEntry.target, kMaxPath, "%s", target.c_str());
    std::snprintf(signalEntry.saved, kMaxPath, "%s", saved.c_str());
    signalEntry.hadOriginal = hadOriginal;
    g_signalEntryCount = g_signalEntryCount + 1;
    mEntries.push_back(entry);

    const std::string temporary = target + ".korvel-sim-new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + target;
        Restore();
        return false;
    }
    return true;
}

// A target that had no original is deleted. Clearing the list makes a second call, such as the
// destructor's, do nothing.
void ConfigOverride::Restore() {
    g_signalEntryCount = 0;
    for (auto entry = mEntries.rbegin(); entry != mEntries.rend(); ++entry) {
        if (entry->hadOriginal) {
            std::rename(entry->saved.c_str(), entry->target.c_str());
        } else {
            std::remove(entry->target.c_str());
        }
    }
    mEntries.clear();
}

void ConfigOverride::InstallSignalRestore() {
    // SIGPIPE is included because a reader that closes the output early would otherwise end the
    // run with the replacement in place. SIGKILL cannot be caught; the next Apply for that network
    // repairs what it leaves.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = OnTerminatingSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace KorvelSim
