/*
 * Draws one zigzag per call and finds out which stroke it became by comparing the page's stroke
 * keys with those already known. A stroke counts only when exactly one new key carries this
 * driver's uid; anything else is a failure with a reason. The known keys belong to the current
 * page, while the drawn ones outlive forgetPage().
 */
#include "kcstrokedriver.h"

#include "kcprobeclient.h"
#include "kcsoakconstants.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

namespace {

// Strokes go round a grid of places on the canvas, each a short zigzag.
constexpr int GridColumns = 6;
constexpr int GridRows = 4;
constexpr int Left = 80;
constexpr int Top = 80;
constexpr int StepX = 110;
constexpr int StepY = 90;

QJsonObject at(const char* command, int x, int y)
{
    return QJsonObject{{"cmd", command}, {"view", KcSoak::CanvasView}, {"x", x}, {"y", y}};
}

} // namespace

KcStrokeDriver::KcStrokeDriver(const QString& name, int uid)
    : m_name(name)
    , m_uid(uid)
{
}

bool KcStrokeDriver::drawNext(const KcProbeClient& probe, QString* error)
{
    // The comma keeps uid 12 from matching the keys of uid 123.
    const QString own = QString::number(m_uid) + QLatin1Char(',');
    // Strokes already on the page are noted before drawing, so they are not taken for new ones.
    if (m_known.isEmpty()) {
        for (const QString& key : probe.strokes(KcSoak::CanvasView))
            m_known.insert(key);
    }
    // Stroke number 8 goes to column 2, row 1, at x 300 and y 170; after 24 the places repeat.
    const int place = m_next++ % (GridColumns * GridRows);
    const int x = Left + (place % GridColumns) * StepX;
    const int y = Top + (place / GridColumns) * StepY;
    const qint64 atMs = QDateTime::currentMSecsSinceEpoch();
    if (!probe.ok(at("press", x, y)) || !probe.ok(at("move", x + 20, y + 30)) || !probe.ok(at("move", x + 45, y + 10))
        || !probe.ok(at("release", x + 70, y + 40))) {
        ++m_failures;
        *error = m_name + QStringLiteral(": the canvas probe did not take the stroke");
        return false;
    }
    QStringList added;
    for (const QString& key : probe.strokes(KcSoak::CanvasView)) {
        if (!m_known.contains(key)) {
            m_known.insert(key);
            // A program started anew gets the room's history, this driver's earlier strokes too.
            if (key.startsWith(own) && !m_drawnKeys.contains(key))
                added.append(key);
        }
    }
    // The new keys are known by now, so a failed call's strokes are not counted again by the next.
    if (added.size() != 1) {
        ++m_failures;
        *error = m_name + QStringLiteral(": the page gained %1 strokes of its own for one drawn (%2)")
                                  .arg(added.size())
                                  .arg(added.join(QLatin1Char(' ')));
        return false;
    }
    const QList<QJsonObject> geometries = probe.strokeGeometries(KcSoak::CanvasView, added.first());
    m_drawn.append(Drawn{added.first(), atMs, geometries.value(0)});
    m_drawnKeys.insert(added.first());
    return true;
}
