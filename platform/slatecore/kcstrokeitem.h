#pragma once

#include "ikccanvasitem.h"

#include <QColor>
#include <QGraphicsObject>
#include <QPainterPath>
#include <QVector>

// A freehand stroke on a page: a path that grows by one segment per point. The path is kept in
// pieces of a bounded size, so a long stroke never moves or maps large blocks as it grows.
class KcStrokeItem : public QGraphicsObject, public IKcCanvasItem
{
    Q_OBJECT

public:
    explicit KcStrokeItem(QGraphicsItem* parent = nullptr);

    void setStrokeId(const QString& id);
    void setColor(const QColor& color);
    void setWidth(double width);
    QColor color() const { return m_color; }
    double width() const { return m_width; }
    // The stroke's points, read back from its path (which is their only store).
    QVector<QPointF> points() const;
    // Appends one point: a single lineTo on the path and a grown bounding rectangle.
    void addPoint(const QPointF& point);
    // Whether the drawn stroke (its width included) touches rect.
    bool touches(const QRectF& rect) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QVariant property(const QString& name) override;
    QObject* getObject() override;
    void toJson(QJsonObject& out) override;
    void fromJson(QJsonObject& in) override;
    void scaleItem(QPointF origin, float sx, float sy) override;

private:
    void rebuild(const QVector<QPointF>& points);

    // Each piece after the first starts at the last point of the one before.
    QVector<QPainterPath> m_pieces;
    int m_pointCount = 0;
    QRectF m_bounds;
    QColor m_color = Qt::black;
    double m_width = 3.0;
};
