// Keeps the messages that image and video libraries write straight to stderr (decoder warnings,
// "Premature end of JPEG file", "libpng warning: iCCP ...") out of the tool's output: while an
// object lives, file descriptor 2 points to a scratch file; the destructor puts stderr back and
// hands the text to whoever asked for it. The tool reports failures in its own words. Instances
// may overlap (on several threads): stderr is back once the last one ends.
#ifndef KORVEL_SIM_QUIET_STDERR_H
#define KORVEL_SIM_QUIET_STDERR_H

#include <string>

namespace KorvelSim {

class QuietStderr {
public:
    // `keep` receives what was written meanwhile (may be null: the text is dropped).
    explicit QuietStderr(std::string* keep = nullptr);
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    std::string* mKeep;
    bool mActive = false;
    long mStart = 0;  // where this instance's text begins in the shared scratch file
};

// OpenCV's own log (its "findDecoder" and backend warnings) off for the whole process.
void SilenceOpenCvLog();

}  // namespace KorvelSim

#endif
