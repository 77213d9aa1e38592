/*
 * Holds what the run's drivers did against what the pages show, the service stored, the observer
 * heard and the sampler read, and prints the outcome to standard output. Each check gathers its
 * offending items as text and hands them to verdict(), which prints one PASS or FAIL line with the
 * items below it and remembers a failure in m_failed. The checks share nothing but that flag,
 * which no later pass clears, so they do not depend on each other's order.
 */
#include "kcsoakreport.h"

#include "kccanvaspage.h"
#include "kcsoakconstants.h"
#include "kcstoredbatches.h"

#include <QJsonDocument>
#include <QSet>
#include <QVector>

#include <algorithm>

#include <cstdio>

namespace {

// How far a stroke's centre may lie from its stored points' centre, scaled, on the other page:
// the pen's width and the replay's smoothing.
// How many offending items a check lists.
constexpr int ListedDetails = 16;

void printLine(const QString& line)
{
    // Written with fputs because the lines contain percent signs, which printf would take as a
    // format. The flush lets a line show at once when the output goes to a pipe or a file.
    std::fputs(qPrintable(line), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void KcSoakReport::verdict(const QString& check, bool ok, const QString& figures, const QStringList& details)
{
    // The three texts go in with one arg() call, so a percent sign and digit inside the check or
    // the figures are not taken as a placeholder.
    printLine(QStringLiteral("soak: %1 %2: %3").arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), check, figures));
    // Details are listed on a pass too, which checkResources() uses to show its figures. Of 20
    // items 16 are printed, then "... and 4 more".
    for (int i = 0; i < details.size() && i < ListedDetails; ++i)
        printLine(QStringLiteral("soak:     ") + details.at(i));
    if (details.size() > ListedDetails)
        printLine(QStringLiteral("soak:     ... and %1 more").arg(details.size() - ListedDetails));
    m_failed = m_failed || !ok;
}

void KcSoakReport::note(const QString& line)
{
    printLine(QStringLiteral("soak: ") + line);
}

void KcSoakReport::fail(const QString& check, const QString& why)
{
    verdict(check, false, why);
}

// Passes when each stroke drawn is on the page exactly once, was stored whole, and lies where its
// stored points, scaled from the drawer's canvas to the page's, put it. A drawer that drew nothing
// or had a draw not taken fails as well.
void KcSoakReport::checkStrokes(const KcStrokeDriver& drawer, const KcCanvasPage& page, const QString& pageName,
                                const QSize& pageCanvas, const KcStoredBatches& batches, qint64 startedAtMs)
{
    const QSize from = batches.canvasSize(drawer.uid());
    const QSize& to = pageCanvas;
    // With either canvas size unknown the scale of 1 only avoids a division by zero; the position
    // test below then fails every stroke that reaches it.
    const bool sized = !from.isEmpty() && !to.isEmpty();
    const double sx = sized ? double(to.width()) / from.width() : 1;
    const double sy = sized ? double(to.height()) / from.height() : 1;
    int once = 0;
    QStringList details;
    for (const KcStrokeDriver::Drawn& drawn : drawer.drawn()) {
        const int count = page.count(drawn.key);
        const QRectF stored = batches.strokeBounds(drawn.key);
        // Tested first, since a position only means something for a stroke that is there once: 0
        // is a lost stroke, 2 one replayed twice.
        if (count != 1) {
            details.append(QStringLiteral("%1 (drawn after %2 s) is on the page %3 times")
                                   .arg(drawn.key)
                                   .arg((drawn.atMs - startedAtMs) / 1000)
                                   .arg(count));
            continue;
        }
        if (stored.isNull() || !batches.strokeComplete(drawn.key)) {
            details.append(QStringLiteral("%1 was not stored whole").arg(drawn.key));
            continue;
        }
        const QPointF expected(stored.center().x() * sx, stored.center().y() * sy);
        const QPointF actual = page.geometry(drawn.key).center();
        // Each axis is held to the tolerance by itself. From a canvas of 1000x500 to one of
        // 2000x1000, a stored centre of (300, 200) is expected at (600, 400): (606, 395) passes,
        // (606, 409) does not, being 9 off in y.
        if (!sized || qAbs(actual.x() - expected.x()) > KcSoak::CentreTolerance || qAbs(actual.y() - expected.y()) > KcSoak::CentreTolerance) {
            details.append(QStringLiteral("%1 (drawn after %2 s) is at (%3, %4), its points scaled at (%5, %6); stored in %7")
                                   .arg(drawn.key)
                                   .arg((drawn.atMs - startedAtMs) / 1000)
                                   .arg(actual.x(), 0, 'f', 1)
                                   .arg(actual.y(), 0, 'f', 1)
                                   .arg(expected.x(), 0, 'f', 1)
                                   .arg(expected.y(), 0, 'f', 1)
                                   .arg(batches.strokeStorage(drawn.key).join(QStringLiteral("; "))));
            continue;
        }
        ++once;
    }
    // Every stroke that was not counted in once has left a detail, so an empty list means that all
    // of them held.
    const bool ok = !drawer.drawn().isEmpty() && details.isEmpty() && drawer.failures() == 0;
    verdict(pageName.isEmpty() ? QStringLiteral("strokes of the %1 on its own page, replayed").arg(drawer.name())
                               : QStringLiteral("strokes of the %1 on the %2's page").arg(drawer.name(), pageName),
            ok,
            QStringLiteral("%1 drawn, %2 once each at their points, %3 draws not taken; canvases %4x%5 -> %6x%7")
                    .arg(drawer.drawn().size())
                    .arg(once)
                    .arg(drawer.failures())
                    .arg(from.width())
                    .arg(from.height())
                    .arg(to.width())
                    .arg(to.height()),
            details);
}

// Looks for batch numbers stored twice or missing, sender by sender. The numbers are first split
// into runs, because a restarted program counts anew and its numbers would otherwise look like
// duplicates of the earlier ones.
void KcSoakReport::checkBatches(const KcStoredBatches& batches)
{
    QStringList details;
    QStringList figures;
    for (int sender : batches.senders()) {
        // A sender's numbers rise in the order stored; one that falls begins a new run of its
        // program (or a new stay in the room), counted from 1 again.
        QList<QList<int>> runs{{}};
        // The list begins with one empty run, so runs.last() is valid from the first number on.
        for (int number : batches.localNums(sender)) {
            // Only a fall to 1 or below opens a run. 1, 2, 3, 1, 2 gives two runs; in 1, 2, 4, 3
            // the 3 merely came late and stays in its run, and in 1, 1 nothing falls, so the
            // second counts as a duplicate.
            if (!runs.last().isEmpty() && number < runs.last().last() && number <= 1)
                runs.append(QList<int>());
            runs.last().append(number);
        }
        int duplicates = 0;
        int gaps = 0;
        for (const QList<int>& run : qAsConst(runs)) {
            QSet<int> seen;
            for (int number : run) {
                if (seen.contains(number))
                    ++duplicates;
                seen.insert(number);
            }
            QList<int> sorted = seen.values();
            std::sort(sorted.begin(), sorted.end());
            // Counts the numbers absent between neighbours: 1, 2, 5 gives 5 - 2 - 1 = 2. The
            // numbers are sorted first, so one stored late leaves no gap.
            for (int i = 1; i < sorted.size(); ++i)
                gaps += sorted.at(i) - sorted.at(i - 1) - 1;
        }
        figures.append(QStringLiteral("%1: %2 batches in %3 run(s)").arg(sender).arg(batches.localNums(sender).size()).arg(runs.size()));
        if (duplicates || gaps)
            details.append(QStringLiteral("%1: %2 stored twice, %3 numbers missing").arg(sender).arg(duplicates).arg(gaps));
    }
    // With no sender at all there is nothing to vouch for, and the check fails.
    verdict(QStringLiteral("no batch lost"), details.isEmpty() && !batches.senders().isEmpty(),
            QStringLiteral("%1 stored messages; %2").arg(batches.messageCount()).arg(figures.join(QStringLiteral("; "))),
            details);
}

// Gives two verdicts: one on the delivery of each action, one on the state the classrooms ended
// in. The actions must be in order of time, as the search for a message's owner stops at the first
// one later than the message.
void KcSoakReport::checkEvents(const QList<KcEventDriver::Action>& actions, const QList<KcImObserver::Message>& observed,
                               const std::function<bool(const KcEventDriver::Action&)>& connected,
                               const QStringList& finalState,
                               const std::function<bool(const KcImObserver::Message&)>& ownTraffic)
{
    // Each message the observer saw goes to the latest action before it that should have sent it;
    // the lesson's other traffic (announcements, signal reports) belongs to none.
    QVector<int> arrivals(actions.size(), 0);
    for (const KcImObserver::Message& message : observed) {
        if (ownTraffic(message))
            continue;
        int owner = -1;
        // The last match wins. With like actions at 1000 and 7000 ms, a message at 6900 belongs to
        // the first and one at 7200 to the second. Were the first one's message to come only at
        // 7100, the second would count two arrivals and the first none, and both would fail.
        for (int i = 0; i < actions.size() && actions.at(i).atMs <= message.atMs; ++i) {
            if (actions.at(i).expected.matches(message.sender, message.event))
                owner = i;
        }
        if (owner >= 0)
            ++arrivals[owner];
    }
    int sentConnected = 0;
    int shownInTime = 0;
    int duringOutage = 0;
    int outageOnce = 0;
    QStringList details;
    for (int i = 0; i < actions.size(); ++i) {
        const KcEventDriver::Action& action = actions.at(i);
        // The caller decides what counts as connected; the answer sets both the group an action is
        // counted in and how strictly it is judged.
        const bool calm = connected(action);
        if (calm)
            ++sentConnected;
        else
            ++duringOutage;
        // Sent while something was down, an event arrives once the lesson is whole again; sent
        // while all was up, it also shows before the next one.
        const bool ok = action.pressed && arrivals.at(i) == 1 && (!calm || action.shown);
        if (ok) {
            shownInTime += calm ? 1 : 0;
            outageOnce += calm ? 0 : 1;
            continue;
        }
        // What its sender was heard sending around it.
        QStringList heard;
        // For a failed action only: the sender's messages within 5 s either side, with their
        // distance from the action, so a negative time is one heard before it.
        for (const KcImObserver::Message& message : observed) {
            if (message.sender == action.expected.sender && qAbs(message.atMs - action.atMs) <= 5000)
                heard.append(QStringLiteral("%1 %2 at %3 ms")
                                     .arg(message.event.value("eventid").toString())
                                     .arg(QString::fromUtf8(QJsonDocument(message.event.value("property").toObject())
                                                                    .toJson(QJsonDocument::Compact)))
                                     .arg(message.atMs - action.atMs));
        }
        // The sender and the heard messages fill %7 and %8 in one call, so that a percent sign in
        // the JSON is not taken as a placeholder.
        details.append(QStringLiteral("\"%1\" #%2%3: %4, arrived %5 times, %6 at the receiver; heard from %7: %8")
                               .arg(action.name)
                               .arg(i)
                               .arg(calm ? QString() : QStringLiteral(" (during an outage)"))
                               .arg(action.pressed ? QStringLiteral("pressed") : QStringLiteral("its control was not there"))
                               .arg(arrivals.at(i))
                               .arg(action.shown ? QStringLiteral("shown") : QStringLiteral("not shown"))
                               .arg(action.expected.sender, heard.isEmpty() ? QStringLiteral("nothing") : heard.join(QStringLiteral("; "))));
    }
    // Needs at least one action sent while all was up; a run whose events all fell into outages
    // proves nothing about normal delivery.
    verdict(QStringLiteral("every event arrived exactly once"),
            details.isEmpty() && sentConnected > 0,
            QStringLiteral("%1 sent while all was up, %2 once and shown before the next; %3 sent during an outage, %4 once")
                    .arg(sentConnected)
                    .arg(shownInTime)
                    .arg(duringOutage)
                    .arg(outageOnce),
            details);
    verdict(QStringLiteral("every classroom ends in the senders' state"), finalState.isEmpty(),
            QStringLiteral("%1 difference(s)").arg(finalState.size()), finalState);
}

// Judges each life long enough to tell growth from noise and prints the figures of the others. For
// names in shownOnly memory and sockets are printed without being judged, while threads and files
// still count.
void KcSoakReport::checkResources(const KcResourceSampler& sampler, const QStringList& followed,
                                  const QStringList& shownOnly)
{
    const QList<KcResourceSampler::Growth> growth = sampler.growth();
    QStringList figures;
    bool ok = true;
    const auto longEnough = [](const KcResourceSampler::Growth& g) {
        // A life of 60 s is judged when the process was there from the start, which needs 50 s,
        // but only shown when it was started later, which needs 90 s.
        return g.lifeMs >= (g.fromStart ? KcSoak::MinJudgedLifeMs : KcSoak::MinJudgedRestartedLifeMs);
    };
    for (const QString& name : followed) {
        const auto named = [&](const KcResourceSampler::Growth& g) { return g.name == name; };
        // A followed name without any measured life fails the check, so a process that was never
        // seen cannot pass unnoticed. Lives that are merely too short do not fail it.
        if (std::none_of(growth.cbegin(), growth.cend(), named)) {
            ok = false;
            figures.append(name + QStringLiteral(": not measured (too few samples)"));
        } else if (std::none_of(growth.cbegin(), growth.cend(), [&](const KcResourceSampler::Growth& g) { return named(g) && longEnough(g); })) {
            // The faults cut every life of it short in this run; the longer run judges it.
            figures.append(name + QStringLiteral(": not judged in this run (every life cut short by the faults)"));
        }
    }
    const auto countHeld = [](const KcResourceSampler::Means& means) {
        // The larger allowance holds: a mean of 10 may rise to 12 by the slack of 2, one of 100 to
        // 105 by the 5 %. The two meet at 40.
        return means.last <= means.first + qMax(KcSoak::CountGrowthSlack, KcSoak::CountGrowthLimit * means.first);
    };
    const auto count = [](const KcResourceSampler::Means& means) {
        return QStringLiteral("%1 -> %2").arg(means.first, 0, 'f', 1).arg(means.last, 0, 'f', 1);
    };
    for (const KcResourceSampler::Growth& g : growth) {
        if (!longEnough(g)) {
            figures.append(QStringLiteral("%1 (pid %2, lived %3 s: shown, not judged): memory %4 -> %5 MiB; threads %6; files %7; sockets %8")
                                   .arg(g.name)
                                   .arg(g.pid)
                                   .arg(g.lifeMs / 1000)
                                   .arg(g.memoryKb.first / 1024, 0, 'f', 1)
                                   .arg(g.memoryKb.last / 1024, 0, 'f', 1)
                                   .arg(count(g.threads), count(g.files), count(g.sockets)));
            continue;
        }
        const bool judged = !shownOnly.contains(g.name);
        // The limit itself is already too much: 400 to 430 MiB is a growth of 0.075 and holds, 345
        // to 380 is about 0.101 and does not. Shrinking gives a negative ratio and holds.
        const bool memoryHeld = g.memoryKb.ratio() < KcSoak::MemoryGrowthLimit;
        const bool countsHeld = countHeld(g.threads) && countHeld(g.files);
        const bool socketsHeld = countHeld(g.sockets);
        ok = ok && countsHeld && ((memoryHeld && socketsHeld) || !judged);
        // The sign is added only from zero up, as a negative figure brings its own. The three
        // counts go in together as %8 to %10, the lowest markers left by then.
        figures.append(QStringLiteral("%1 (pid %2%3): memory %4 -> %5 MiB, %6%7 %; threads %8; files %9; sockets %10%11")
                               .arg(g.name)
                               .arg(g.pid)
                               .arg(g.ownLife ? QStringLiteral(", over its own life") : QString())
                               .arg(g.memoryKb.first / 1024, 0, 'f', 1)
                               .arg(g.memoryKb.last / 1024, 0, 'f', 1)
                               .arg(g.memoryKb.ratio() >= 0 ? QStringLiteral("+") : QString())
                               .arg(100 * g.memoryKb.ratio(), 0, 'f', 1)
                               .arg(count(g.threads), count(g.files), count(g.sockets))
                               .arg(judged ? (memoryHeld && countsHeld && socketsHeld ? QString() : QStringLiteral(" (grew)"))
                                           : countsHeld ? QStringLiteral(" (memory and sockets shown, not judged)")
                                                        : QStringLiteral(" (grew)")));
    }
    verdict(QStringLiteral("between the second and the last fifth resident memory grew by less than %1 %, threads, "
                           "open files and sockets by at most %2 or %3 %")
                    .arg(100 * KcSoak::MemoryGrowthLimit)
                    .arg(KcSoak::CountGrowthSlack)
                    .arg(100 * KcSoak::CountGrowthLimit),
            ok, QStringLiteral("%1 processes").arg(growth.size()), figures);
}

// A name's ends must number exactly what the faults caused; a name not in expectedChanges is
// allowed none, as value() gives 0 for it.
void KcSoakReport::checkProcesses(const KcResourceSampler& sampler, const QHash<QString, int>& expectedChanges,
                                  const QStringList& endedBadly)
{
    QStringList details = endedBadly;
    for (const QString& change : sampler.pidChanges()) {
        const QString name = change.section(QLatin1Char(':'), 0, 0);
        // When the number differs, all changes of that name are listed, as nothing tells which of
        // them was the unexpected one. With one expected and two seen, both appear.
        if (sampler.changesOf(name) != expectedChanges.value(name))
            details.append(change);
    }
    // The second figure leaves out all changes listed above: of 5 ends with 2 listed it gives 3.
    // The entries of endedBadly are taken off first, since they are no pid changes.
    verdict(QStringLiteral("no process crashed"), details.isEmpty(),
            QStringLiteral("%1 ends seen, %2 of them the faults'").arg(sampler.pidChanges().size()).arg(sampler.pidChanges().size() - (details.size() - endedBadly.size())),
            details);
}
