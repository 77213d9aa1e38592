#pragma once

#include "kceventdriver.h"
#include "kcimobserver.h"
#include "kcmemorysampler.h"
#include "kcstrokedriver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class KcCanvasPage;
class KcStoredBatches;

// The soak run's checks, each printed with its figures and its verdict; failed() when any fails.
class KcSoakReport
{
public:
    // Each stroke drawn on one canvas is on the other canvas's final page exactly once, at its
    // stored points scaled from its canvas to the other's, and was stored whole.
    void checkStrokes(const KcStrokeDriver& drawer, const KcCanvasPage& otherPage, const KcStoredBatches& batches,
                      int otherUid, qint64 startedAtMs);
    // Each sender's batches were stored once each, numbered without a gap.
    void checkBatches(const KcStoredBatches& batches);
    // connected(action) tells whether both classrooms were connected around the action.
    void checkEvents(const QList<KcEventDriver::Action>& actions, const QList<KcImObserver::Message>& observed,
                     const std::function<bool(const KcEventDriver::Action&)>& connected);
    // Every followed process (by name) measured and grown by less than the limit.
    // followed: the processes that must have been measured; shownOnly: those among them whose
    // figures are printed but not held to the limit.
    void checkMemory(const KcMemorySampler& sampler, const QStringList& followed, const QStringList& shownOnly = {});
    // expectedChanges: how many times each followed process was meant to end (killed on purpose).
    void checkProcesses(const KcMemorySampler& sampler, const QHash<QString, int>& expectedChanges,
                        const QStringList& endedBadly);
    // A line of figures that is no check.
    void note(const QString& line);
    void fail(const QString& check, const QString& why);

    bool failed() const { return m_failed; }

private:
    void verdict(const QString& check, bool ok, const QString& figures, const QStringList& details = {});

    bool m_failed = false;
};
