/*
 * Erases whole strokes under the pointer: press, move and release all run eraseAt() on the current
 * page. It collects the touched strokes, pushes one undo command holding them, then posts a delete
 * message for those whose ID can be parsed. The event center, uid and delete option are stored in
 * the KcNetAttachment passed in, not in the module, so they are shared with whoever else holds
 * that attachment.
 */
#include "kcdeleteitemmodule.h"

#include "ikccanvas.h"
#include "ikceventcenter.h"
#include "kccanvas.h"
#include "kccanvaspage.h"
#include "kceraseitemscommand.h"
#include "kcnetattachment.h"
#include "kcslatecoreconstants.h"
#include "kcstrokeidentity.h"
#include "kcstrokeitem.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QUndoStack>

using namespace KcSlatecoreConstants;

KcDeleteItemModule::KcDeleteItemModule(KcNetAttachment* attachment, QObject* parent)
    : QObject(parent)
    , m_net(attachment)
{
}

void KcDeleteItemModule::setModuleProperty(const QString& name, const QVariant& value)
{
    if (name == QLatin1String(PropertyCanvas)) {
        // eraseAt() needs the concrete KcCanvas to reach its page; any other value clears
        // m_canvas, and the eraser then has no effect.
        m_canvas = dynamic_cast<KcCanvas*>(value.value<IKcCanvas*>());
        if (!m_canvas)
            qWarning() << "KcDeleteItemModule: \"Canvas\" is not a canvas of this frame";
    }
}

void KcDeleteItemModule::setModuleProperties(const QVariantMap& properties)
{
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        setModuleProperty(it.key(), it.value());
}

QObject* KcDeleteItemModule::getObject()
{
    return this;
}

void KcDeleteItemModule::replayDown(QPointF, QVariantMap) {}
void KcDeleteItemModule::replayMove(QPointF, QVariantMap) {}
void KcDeleteItemModule::replayUp(QPointF, QVariantMap) {}
void KcDeleteItemModule::replayR(QVariantMap) {}

void KcDeleteItemModule::attachEventCenter(IKcEventCenter* center)
{
    if (m_net)
        m_net->center = center;
}

void KcDeleteItemModule::setUid(int uid)
{
    if (m_net)
        m_net->uid = uid;
}

void KcDeleteItemModule::setDeleteOption(int option)
{
    if (m_net)
        m_net->deleteOption = option;
}

void KcDeleteItemModule::toolPress(const QPointF& point)
{
    eraseAt(point);
}

void KcDeleteItemModule::toolMove(const QPointF& point)
{
    eraseAt(point);
}

void KcDeleteItemModule::toolRelease(const QPointF& point)
{
    eraseAt(point);
}

void KcDeleteItemModule::eraseAt(const QPointF& point)
{
    KcCanvasPage* page = m_canvas ? m_canvas->currentCanvasPage() : nullptr;
    if (!page)
        return;
    // A square centred on the point: if EraserReach were 5, the point (100, 40) would cover x 95
    // to 105 and y 35 to 45.
    const QRectF reach(point.x() - EraserReach, point.y() - EraserReach, 2 * EraserReach, 2 * EraserReach);
    QList<IKcCanvasItem*> touched;
    const QList<QGraphicsItem*> candidates = page->graphicsScene()->items(reach);
    for (QGraphicsItem* candidate : candidates) {
        auto* stroke = dynamic_cast<KcStrokeItem*>(candidate);
        // Only finished strokes are on the page; one being drawn is left alone.
        if (!stroke || !page->contains(stroke) || !stroke->property(QString(PropertyIsStroke)).toBool())
            continue;
        // The scene's hits are only candidates; the stroke's own test decides.
        if (stroke->touches(reach))
            touched.append(stroke);
    }
    if (touched.isEmpty())
        return;
    // push() runs the command's redo() at once, and the stack owns the command from then on.
    page->undoStack()->push(new KcEraseItemsCommand(page, touched));
    // The command above stands even with no center attached; only the reports are skipped.
    if (!m_net || !m_net->center)
        return;
    for (IKcCanvasItem* item : qAsConst(touched)) {
        int uid = 0;
        int oid = 0;
        // uid and oid come from the stroke's ID, not from m_net->uid, so the message names the
        // erased stroke whoever drew it.
        if (!KcStrokeIdentity::parse(item->property(QString(PropertyId)).toString(), &uid, &oid))
            continue;
        m_net->center->postStrokeCommand(
            QJsonObject{{KeyType, QLatin1String(TypeDeleteStroke)}, {KeyUid, uid}, {KeyOid, oid}});
    }
}
