#include "kcsoakreport.h"

#include "kccanvaspage.h"
#include "kcsoakconstants.h"
#include "kcstoredbatches.h"

#include <QSet>
#include <QVector>

#include <algorithm>

#include <cstdio>

namespace {

// How far a stroke's centre may lie from its stored points' centre, scaled, on the other page:
// the pen's width and the replay's smoothing.
// How many offending items a check lists.
constexpr int ListedDetails = 10;

void printLine(const QString& line)
{
    std::fputs(qPrintable(line), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void KcSoakReport::verdict(const QString& check, bool ok, const QString& figures, const QStringList& details)
{
    printLine(QStringLiteral("soak: %1 %2: %3").arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), check, figures));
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

void KcSoakReport::checkStrokes(const KcStrokeDriver& drawer, const KcCanvasPage& otherPage,
                                const KcStoredBatches& batches, int otherUid, qint64 startedAtMs)
{
    const QSize from = batches.canvasSize(drawer.uid());
    const QSize to = batches.canvasSize(otherUid);
    const bool sized = !from.isEmpty() && !to.isEmpty();
    const double sx = sized ? double(to.width()) / from.width() : 1;
    const double sy = sized ? double(to.height()) / from.height() : 1;
    int once = 0;
    QStringList details;
    for (const KcStrokeDriver::Drawn& drawn : drawer.drawn()) {
        const int count = otherPage.count(drawn.key);
        const QRectF stored = batches.strokeBounds(drawn.key);
        if (count != 1) {
            details.append(QStringLiteral("%1 (drawn after %2 s) is on the other page %3 times")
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
        const QPointF actual = otherPage.geometry(drawn.key).center();
        if (!sized || qAbs(actual.x() - expected.x()) > KcSoak::CentreTolerance || qAbs(actual.y() - expected.y()) > KcSoak::CentreTolerance) {
            details.append(QStringLiteral("%1 is at (%2, %3), its points scaled at (%4, %5)")
                                   .arg(drawn.key)
                                   .arg(actual.x(), 0, 'f', 1)
                                   .arg(actual.y(), 0, 'f', 1)
                                   .arg(expected.x(), 0, 'f', 1)
                                   .arg(expected.y(), 0, 'f', 1));
            continue;
        }
        ++once;
    }
    const bool ok = !drawer.drawn().isEmpty() && details.isEmpty() && drawer.failures() == 0;
    verdict(QStringLiteral("strokes of the %1 on the other page").arg(drawer.name()), ok,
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

void KcSoakReport::checkBatches(const KcStoredBatches& batches)
{
    QStringList details;
    QStringList figures;
    for (int sender : batches.senders()) {
        const QList<int> numbers = batches.localNums(sender);
        QSet<int> seen;
        int duplicates = 0;
        for (int number : numbers) {
            if (seen.contains(number))
                ++duplicates;
            seen.insert(number);
        }
        QList<int> sorted = seen.values();
        std::sort(sorted.begin(), sorted.end());
        int gaps = 0;
        for (int i = 1; i < sorted.size(); ++i)
            gaps += sorted.at(i) - sorted.at(i - 1) - 1;
        figures.append(QStringLiteral("%1: %2 batches, numbers %3 to %4").arg(sender).arg(numbers.size())
                               .arg(sorted.value(0)).arg(sorted.value(sorted.size() - 1)));
        if (duplicates || gaps)
            details.append(QStringLiteral("%1: %2 stored twice, %3 numbers missing").arg(sender).arg(duplicates).arg(gaps));
    }
    verdict(QStringLiteral("no batch lost"), details.isEmpty() && !batches.senders().isEmpty(),
            QStringLiteral("%1 stored messages; %2").arg(batches.messageCount()).arg(figures.join(QStringLiteral("; "))),
            details);
}

void KcSoakReport::checkEvents(const QList<KcEventDriver::Action>& actions, const QList<KcImObserver::Message>& observed,
                               const std::function<bool(const KcEventDriver::Action&)>& connected)
{
    // Each message the observer saw goes to the latest action before it that should have sent it;
    // the lesson's other traffic (announcements, signal reports) belongs to none.
    QVector<int> arrivals(actions.size(), 0);
    for (const KcImObserver::Message& message : observed) {
        int owner = -1;
        for (int i = 0; i < actions.size() && actions.at(i).atMs <= message.atMs; ++i) {
            if (actions.at(i).expected.matches(message.sender, message.event))
                owner = i;
        }
        if (owner >= 0)
            ++arrivals[owner];
    }
    int sentConnected = 0;
    int exactlyOnce = 0;
    int duringOutage = 0;
    int outageArrived = 0;
    QStringList details;
    for (int i = 0; i < actions.size(); ++i) {
        const KcEventDriver::Action& action = actions.at(i);
        if (!connected(action)) {
            ++duringOutage;
            outageArrived += arrivals.at(i) > 0 ? 1 : 0;
            continue;
        }
        ++sentConnected;
        if (action.pressed && arrivals.at(i) == 1 && action.shown) {
            ++exactlyOnce;
            continue;
        }
        details.append(QStringLiteral("\"%1\" #%2: %3, arrived %4 times, %5 at the receiver")
                               .arg(action.name)
                               .arg(i)
                               .arg(action.pressed ? QStringLiteral("pressed") : QStringLiteral("its control was not there"))
                               .arg(arrivals.at(i))
                               .arg(action.shown ? QStringLiteral("shown") : QStringLiteral("not shown")));
    }
    verdict(QStringLiteral("events sent while both classrooms were connected arrived exactly once"),
            details.isEmpty() && sentConnected > 0,
            QStringLiteral("%1 sent, %2 exactly once and shown").arg(sentConnected).arg(exactlyOnce), details);
    note(QStringLiteral("events sent during an outage: %1 (%2 of them arrived afterwards)").arg(duringOutage).arg(outageArrived));
}

void KcSoakReport::checkMemory(const KcMemorySampler& sampler, const QStringList& followed,
                               const QStringList& shownOnly)
{
    const QList<KcMemorySampler::Growth> growth = sampler.growth();
    QStringList figures;
    bool ok = true;
    for (const QString& name : followed) {
        const bool measured = std::any_of(growth.cbegin(), growth.cend(),
                                          [&name](const KcMemorySampler::Growth& g) { return g.name == name; });
        if (!measured) {
            ok = false;
            figures.append(name + QStringLiteral(": not measured (too few samples)"));
        }
    }
    for (const KcMemorySampler::Growth& g : growth) {
        const bool judged = !shownOnly.contains(g.name);
        const bool held = g.ratio() < KcSoak::MemoryGrowthLimit;
        ok = ok && (held || !judged);
        figures.append(QStringLiteral("%1 (pid %2%3): %4 -> %5 MiB, %6%7 %%8")
                               .arg(g.name)
                               .arg(g.pid)
                               .arg(g.ownLife ? QStringLiteral(", over its own life") : QString())
                               .arg(g.firstKb / 1024, 0, 'f', 1)
                               .arg(g.lastKb / 1024, 0, 'f', 1)
                               .arg(g.ratio() >= 0 ? QStringLiteral("+") : QString())
                               .arg(100 * g.ratio(), 0, 'f', 1)
                               .arg(judged ? QString() : QStringLiteral(" (shown, not judged)")));
    }
    verdict(QStringLiteral("resident memory grew by less than %1 % between the second and the last fifth")
                    .arg(100 * KcSoak::MemoryGrowthLimit),
            ok, QStringLiteral("%1 processes").arg(growth.size()), figures);
}

void KcSoakReport::checkProcesses(const KcMemorySampler& sampler, const QHash<QString, int>& expectedChanges,
                                  const QStringList& endedBadly)
{
    QStringList details = endedBadly;
    for (const QString& change : sampler.pidChanges()) {
        const QString name = change.section(QLatin1Char(':'), 0, 0);
        if (sampler.changesOf(name) != expectedChanges.value(name))
            details.append(change);
    }
    verdict(QStringLiteral("no process crashed"), details.isEmpty(),
            QStringLiteral("%1 ends seen, %2 of them the faults'").arg(sampler.pidChanges().size()).arg(sampler.pidChanges().size() - (details.size() - endedBadly.size())),
            details);
}
