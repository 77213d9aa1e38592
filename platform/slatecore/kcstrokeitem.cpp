/*
 * Stores a stroke as a chain of painter paths of limited size and draws, hit-tests, saves and
 * scales it from there. Each later piece starts on the last point of the one before, so the line
 * has no gaps. addPoint() alone extends the pieces and the bounds; changes that affect the whole
 * stroke go through rebuild(), which clears everything and feeds the points in again.
 */
#include "kcstrokeitem.h"

#include "kcslatecoreconstants.h"

#include <QDebug>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPathStroker>

using namespace KcSlatecoreConstants;

namespace {
// Points per piece of the path: 24-byte elements stay well below the allocator's threshold for
// mapping blocks of their own.
constexpr int PiecePoints = 2048;
} // namespace

KcStrokeItem::KcStrokeItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    QObject::setProperty(PropertyIsStroke, true);
}

void KcStrokeItem::setStrokeId(const QString& id)
{
    QObject::setProperty(PropertyId, id);
}

void KcStrokeItem::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void KcStrokeItem::setWidth(double width)
{
    // Has to come before rebuild(), which clears m_bounds: the scene needs the old rectangle to
    // repaint the area the stroke leaves.
    prepareGeometryChange();
    m_width = width;
    // The bounds include the pen width, so they are recomputed from every point. points() returns
    // a copy, which stays intact while the pieces are cleared.
    rebuild(points());
}

void KcStrokeItem::addPoint(const QPointF& point)
{
    prepareGeometryChange();
    // Half the pen width plus a margin of 1. Width 3 gives 2.5, so a point at (10, 10) covers 7.5
    // to 12.5 on both axes.
    const double half = m_width / 2.0 + 1.0;
    const QRectF dot(point.x() - half, point.y() - half, 2 * half, 2 * half);
    if (m_pointCount == 0) {
        m_pieces.append(QPainterPath(point));
        m_bounds = dot;
    } else if (m_pieces.last().elementCount() >= PiecePoints) {
        // With distinct points the first piece fills up at 2048; the 2049th opens a new piece that
        // holds point 2048 as its start and then the new one.
        QPainterPath next(m_pieces.last().currentPosition());
        next.reserve(PiecePoints + 1);
        next.lineTo(point);
        m_pieces.append(std::move(next));
        m_bounds |= dot;
    } else {
        m_pieces.last().lineTo(point);
        m_bounds |= dot;
    }
    ++m_pointCount;
}

QVector<QPointF> KcStrokeItem::points() const
{
    QVector<QPointF> out;
    out.reserve(m_pointCount);
    for (int piece = 0; piece < m_pieces.size(); ++piece) {
        const QPainterPath& path = m_pieces.at(piece);
        // Element 0 of a later piece repeats the previous piece's end and is skipped.
        for (int i = piece == 0 ? 0 : 1; i < path.elementCount(); ++i)
            out.append(path.elementAt(i));
    }
    return out;
}

bool KcStrokeItem::touches(const QRectF& rect) const
{
    return shape().intersects(rect);
}

QRectF KcStrokeItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath KcStrokeItem::shape() const
{
    QPainterPathStroker stroker;
    // Strokes thinner than 1 are hit-tested as if they were 1 wide.
    stroker.setWidth(qMax(m_width, 1.0));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath path;
    for (const QPainterPath& piece : m_pieces) {
        // Joining the pieces into one line gives the stroker a round join at each seam instead of
        // two separate ends.
        if (path.isEmpty())
            path = piece;
        else
            path.connectPath(piece);
    }
    // A path of one point has no length; a tiny segment gives its dot an outline.
    if (m_pointCount == 1)
        path.lineTo(path.currentPosition() + QPointF(0.01, 0));
    return stroker.createStroke(path);
}

void KcStrokeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen pen(m_color, m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A path with only a start point draws nothing, so a single point is drawn as a dot with the
    // round pen.
    if (m_pointCount == 1) {
        painter->drawPoint(m_pieces.first().currentPosition());
        return;
    }
    for (const QPainterPath& piece : qAsConst(m_pieces))
        painter->drawPath(piece);
}

QVariant KcStrokeItem::property(const QString& name)
{
    // The qualification matters: this class's own property() hides the QObject one, and an
    // unqualified call would come back here.
    return QObject::property(name.toLatin1().constData());
}

QObject* KcStrokeItem::getObject()
{
    return this;
}

void KcStrokeItem::toJson(QJsonObject& out)
{
    QJsonArray points;
    // The local array hides the method of the same name, hence this->. Points (1, 2) and (3, 4)
    // are stored flat as 1, 2, 3, 4.
    for (const QPointF& p : this->points()) {
        points.append(p.x());
        points.append(p.y());
    }
    out[KeyItemType] = QLatin1String(ItemTypeSmoothStroke);
    out[KeyItemId] = QObject::property(PropertyId).toString();
    // HexArgb keeps the alpha: opaque blue becomes "#ff0000ff".
    out[KeyColor] = m_color.name(QColor::HexArgb);
    out[KeyWidth] = m_width;
    out[KeyItemPoints] = points;
}

void KcStrokeItem::fromJson(QJsonObject& in)
{
    // A missing ID, colour or width keeps its present value, but missing points leave the stroke
    // empty.
    if (in.contains(KeyItemId))
        setStrokeId(in.value(KeyItemId).toString());
    const QColor color(in.value(KeyColor).toString());
    if (color.isValid())
        m_color = color;
    else if (in.contains(KeyColor))
        qWarning() << "KcStrokeItem: colour not understood, kept" << m_color.name(QColor::HexArgb);
    const double width = in.value(KeyWidth).toDouble();
    if (width > 0)
        m_width = width;
    const QJsonArray flat = in.value(KeyItemPoints).toArray();
    if (flat.size() % 2 != 0)
        qWarning() << "KcStrokeItem: odd number of coordinates, the last one dropped";
    QVector<QPointF> points;
    points.reserve(flat.size() / 2);
    // With five numbers, i takes 0 and 2 and gives two points; at 4 there is no partner left and
    // the loop ends.
    for (int i = 0; i + 1 < flat.size(); i += 2)
        points.append(QPointF(flat.at(i).toDouble(), flat.at(i + 1).toDouble()));
    prepareGeometryChange();
    rebuild(points);
}

void KcStrokeItem::scaleItem(QPointF origin, float sx, float sy)
{
    QVector<QPointF> points;
    const QVector<QPointF> before = this->points();
    points.reserve(before.size());
    // Distances from the origin are multiplied: with origin x 10 and sx 2, x 15 becomes 20. The
    // pen width is not scaled.
    for (const QPointF& p : before)
        points.append(QPointF(origin.x() + (p.x() - origin.x()) * sx, origin.y() + (p.y() - origin.y()) * sy));
    prepareGeometryChange();
    rebuild(points);
}

void KcStrokeItem::rebuild(const QVector<QPointF>& points)
{
    m_pieces.clear();
    m_pointCount = 0;
    m_bounds = QRectF();
    for (const QPointF& p : points)
        addPoint(p);
    // Requests the repaint even when the list is empty and addPoint() never ran.
    update();
}
