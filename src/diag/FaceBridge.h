// Faces kept across detector gaps and from one handle to the next. The face detector starts a few
// frames after the stream opens and may pause later: until frame 5 the faces a previous handle
// stored may stand in; afterwards the last list is reused for up to 8 frames of a paused detector.
// The last list of a handle goes to the face file when the handle ends, for a handle made within a
// second after it.
#ifndef KORVEL_DIAG_FACE_BRIDGE_H
#define KORVEL_DIAG_FACE_BRIDGE_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelSpace {

class FaceBridge {
public:
    // Per frame, before the engine: fills a detector gap in the input's face list (faceInfo and
    // aeInfo set). 1 for a face count that is neither a count nor "no result".
    KorvelResult ProcessFaceInfo(KorvelInputInfo* input);
    // Writes the previous frame's faces to the face file, unless there are none.
    void StoreFaceRect();
    // Takes the face file's faces as stand-ins when the file is a second old at most.
    void RecoverFaceRect();

    // The faces of another handle that stand in until the detector's first result.
    void UseStoredFaces(const KorvelFaceInfo& faces);
    const KorvelFaceInfo& GetStoredFaces() const { return txtFaceInfo; }
    bool HasStoredFaces() const { return txtFaceInfoEnable; }
    // The list the previous frame ended with, and how many more paused frames it may stand in for.
    const KorvelFaceInfo& GetPreviousFaces() const { return preFaceInfo; }
    uint8_t GetPauseFramesLeft() const { return maxFramePreFaceInfo; }

private:
    KorvelFaceInfo txtFaceInfo = {};
    bool txtFaceInfoEnable = false;
    KorvelFaceInfo preFaceInfo = {};
    uint8_t maxFramePreFaceInfo = 8;
};

}  // namespace KorvelSpace

#endif
