#pragma once

#include "kcstrokesegment.h"
#include "kcstrokesegment_global.h"

#include <QString>

class IKcNetStrokeController;

// The canvas program's side of the stroke segment: on each notice, every waiting record is taken
// out (the segment is left empty) and replayed, oldest first, each record as one
// recvStrokeData(its batches, false). The segment is locked only while the records are copied
// out, so replaying never holds up the classroom program's next append.
class KCSTROKESEGMENT_EXPORT KcStrokeSegmentReader
{
public:
    // folder: the runtime folder the classroom program's segment lives in.
    explicit KcStrokeSegmentReader(const QString& folder);

    // How many records were replayed; 0 without a controller, a segment or waiting records.
    int replayInto(IKcNetStrokeController* controller);

private:
    KcStrokeSegment m_segment;
};
