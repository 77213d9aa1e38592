#pragma once

#include "kclatencysamples.h"

// What one worker's classrooms counted during a run.
struct KcScaleTally
{
    qint64 eventsSent = 0;
    qint64 eventsExpected = 0;   // sent times the other members of the group
    qint64 eventsDelivered = 0;
    KcLatencySamples eventLatency;

    qint64 strokesAccepted = 0;
    qint64 strokesRefused = 0;   // the relay's queue was full
    qint64 batchesStored = 0;    // the service stored a batch of a speaker
    qint64 batchesExpected = 0;  // stored times the listeners of the group
    qint64 batchesDelivered = 0; // a listener fetched a batch it was told of
    qint64 batchesFailed = 0;    // a fetch came back without the batch
    qint64 duplicates = 0;       // events or batches that came a second time
    KcLatencySamples batchLatency;

    KcLatencySamples loopLag;    // how late the worker's tick came
};
