/*
 * Records which tool version and which configuration files a run used. Each network's file is read
 * whole into memory, and the report hashes those same bytes, so the hashes describe the copies
 * even if a source file changes later. Nothing here writes to disk.
 */
#include "Provenance.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ConfigOverride.h"
#include "KorvelBuildInfo.h"

namespace KorvelSim {

// ProvenanceText lists the copies under this name, so they have to be saved under it for the
// report to match.
std::string ConfigCopyName(const std::string& name) { return "config_" + name; }

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return "unavailable";
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xAF becomes "af", and a SHA-256 digest gives 64 characters.
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

std::string VersionLine() {
    return std::string("korvel-sim ") + KORVEL_VERSION_TEXT + " (commit " + KORVEL_COMMIT_TEXT + ")";
}

std::vector<ConfigCopy> CopyConfigsInEffect(const std::vector<ConfigChoice>& configs) {
    std::vector<ConfigCopy> copies;
    for (uint32_t network = 0; network < kNetworkCount; ++network) {
        ConfigCopy copy;
        copy.network = network;
        copy.name = NetworkConfigName(network);
        copy.source = DeviceConfigDir() + "/" + copy.name;
        // The first choice for a network wins; later duplicates are ignored.
        const auto given =
            std::find_if(configs.begin(), configs.end(),
                         [network](const ConfigChoice& choice) { return choice.network == network; });
        if (given != configs.end()) {
            copy.source = given->file;
            copy.given = true;
        }
        std::ifstream in(copy.source, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        // Judged by opening alone, so an empty file counts as present. A missing one still gets an
        // entry, which keeps one entry per network, in order.
        copy.missing = !in.is_open();
        copy.content = content.str();
        copies.push_back(copy);
    }
    return copies;
}

std::string ProvenanceText(const std::vector<ConfigCopy>& copies) {
    std::string text = VersionLine() + "\n";
    text += "configurations (SHA-256, copy in this folder, read from):\n";
    for (const ConfigCopy& copy : copies) {
        // The 64 dashes are as wide as a hash, so the columns stay aligned.
        text += "  " + (copy.missing ? std::string(64, '-') : Sha256Hex(copy.content)) + "  " +
                (copy.missing ? copy.name : ConfigCopyName(copy.name)) + "  " + copy.source +
                (copy.given ? "" : " (installed)") + (copy.missing ? " (missing, not copied)" : "") + "\n";
    }
    return text;
}

}  // namespace KorvelSim
