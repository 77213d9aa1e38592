#pragma once

#include "kceventdriver.h"
#include "kcimobserver.h"
#include "kcresourcesampler.h"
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
    // Each stroke drawn on one canvas is on a final page (another classroom's, pageName; or, with
    // an empty pageName, its own after its program replayed the room) exactly once, at its stored points scaled from its canvas to
    // the page's canvas, and was stored whole.
    void checkStrokes(const KcStrokeDriver& drawer, const KcCanvasPage& page, const QString& pageName,
                      const QSize& pageCanvas, const KcStoredBatches& batches, qint64 startedAtMs);
    // Each sender's batches were stored once each, numbered without a gap (a program started again
    // numbers from 1 again).
    void checkBatches(const KcStoredBatches& batches);
    // Every event pressed arrived exactly once; one sent while every classroom was connected
    // (connected(action)) also showed at its receiver before the next; finalState: what differs
    // between the classrooms once all has arrived. ownTraffic(message): a message a classroom sent
    // of itself (a speaker entering the course gives every listener its role), no action's.
    void checkEvents(const QList<KcEventDriver::Action>& actions, const QList<KcImObserver::Message>& observed,
                     const std::function<bool(const KcEventDriver::Action&)>& connected, const QStringList& finalState,
                     const std::function<bool(const KcImObserver::Message&)>& ownTraffic);
    // Every followed process (by name) measured; its memory grown by less than the limit, its
    // threads, open files and sockets by no more than their slack. followed: the processes that
    // must have been measured; shownOnly: those whose memory and sockets are printed but not held
    // to the limits (a store that grows with the lesson, connections that follow its clients).
    void checkResources(const KcResourceSampler& sampler, const QStringList& followed,
                        const QStringList& shownOnly = {});
    // expectedChanges: how many times each followed process was meant to end (killed on purpose).
    void checkProcesses(const KcResourceSampler& sampler, const QHash<QString, int>& expectedChanges,
                        const QStringList& endedBadly);
    // A check whose figures the run worked out itself.
    void check(const QString& check, bool ok, const QString& figures, const QStringList& details = {})
    {
        verdict(check, ok, figures, details);
    }
    // A line of figures that is no check.
    void note(const QString& line);
    void fail(const QString& check, const QString& why);

    bool failed() const { return m_failed; }

private:
    void verdict(const QString& check, bool ok, const QString& figures, const QStringList& details = {});

    bool m_failed = false;
};
