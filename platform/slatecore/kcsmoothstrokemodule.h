#pragma once

#include "ikcmodule.h"
#include "ikcmodulenetsmooth.h"
#include "kccanvastool.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class KcCanvas;
class KcCanvasPage;
class KcStrokeItem;
struct KcNetAttachment;

// The smooth pen: draws local strokes from the pointer and reports them, and replays strokes
// from outside. Each stroke's item joins its page when the stroke ends; the pen never deletes it.
class KcSmoothStrokeModule : public QObject, public IKcModule, public IKcModuleNetSmooth, public KcCanvasTool
{
    Q_OBJECT
    Q_INTERFACES(IKcModuleNetSmooth)

public:
    // attachment (the Strokes plug-in's, may be null) says where local strokes are reported.
    KcSmoothStrokeModule(KcNetAttachment* attachment, QObject* parent);

    QColor color() const { return m_color; }
    double width() const { return m_width; }

    void setModuleProperty(const QString& name, const QVariant& value) override;
    void setModuleProperties(const QVariantMap& properties) override;
    QObject* getObject() override;
    void replayDown(QPointF point, QVariantMap params) override;
    void replayMove(QPointF point, QVariantMap params) override;
    void replayUp(QPointF point, QVariantMap params) override;
    void replayR(QVariantMap params) override;

    void attachEventCenter(IKcEventCenter* center) override;
    void setUid(int uid) override;
    IKcCanvasItem* currentItem() override;

    void toolPress(const QPointF& point) override;
    void toolMove(const QPointF& point) override;
    void toolRelease(const QPointF& point) override;

private:
    bool beginStroke(int uid, int oid, const QColor& color, double width, bool local);
    void addPoint(const QPointF& point);
    void finishStroke();
    void report(const char* type, const QPointF& point);

    KcNetAttachment* m_net = nullptr;
    QPointer<KcCanvas> m_canvas;
    QColor m_color = Qt::black;
    double m_width;
    QPointer<KcStrokeItem> m_item;
    QPointer<KcCanvasPage> m_page;
    bool m_local = false;
    int m_uid = 0;
    int m_oid = 0;
};
