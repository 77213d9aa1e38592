/*
 * Turns down, move and up calls into one stroke at a time, either from the local pointer or from
 * replayed commands. Both routes share beginStroke(), addPoint() and finishStroke(); m_local
 * remembers which route began the stroke and so decides whether it goes on the undo stack. While
 * being drawn the item sits directly in the graphics scene, and only finishStroke() hands it to
 * the page.
 */
#include "kcsmoothstrokemodule.h"

#include "ikccanvas.h"
#include "ikceventcenter.h"
#include "kcaddstrokecommand.h"
#include "kccanvas.h"
#include "kccanvaspage.h"
#include "kcnetattachment.h"
#include "kcslatecoreconstants.h"
#include "kcstrokeidentity.h"
#include "kcstrokeitem.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QUndoStack>

using namespace KcSlatecoreConstants;

namespace {
KcCanvas* ownCanvas(const QVariant& value)
{
    // Gives null both for a value that holds no canvas and for a canvas of another class.
    return dynamic_cast<KcCanvas*>(value.value<IKcCanvas*>());
}
} // namespace

KcSmoothStrokeModule::KcSmoothStrokeModule(KcNetAttachment* attachment, QObject* parent)
    : QObject(parent)
    , m_net(attachment)
    , m_width(DefaultPenWidth)
{
}

void KcSmoothStrokeModule::setModuleProperty(const QString& name, const QVariant& value)
{
    if (name == QLatin1String(PropertyCanvas)) {
        // A stroke in progress is not moved: it finishes on the page it began on, which m_page
        // holds.
        m_canvas = ownCanvas(value);
        if (!m_canvas)
            qWarning() << "KcSmoothStrokeModule: \"Canvas\" is not a canvas of this frame";
    } else if (name == QLatin1String(PropertyColor)) {
        // Only a colour text names a colour; anything else leaves the pen as it is.
        const QColor color = value.type() == QVariant::String ? QColor(value.toString()) : QColor();
        if (color.isValid())
            m_color = color;
        else
            qWarning() << "KcSmoothStrokeModule: \"Color\" is not a colour text:" << value;
    } else if (name == QLatin1String(PropertyWidth)) {
        bool ok = false;
        const double width = value.toDouble(&ok);
        if (ok && width > 0)
            m_width = width;
        else
            qWarning() << "KcSmoothStrokeModule: \"Width\" is not a positive number:" << value;
    }
}

void KcSmoothStrokeModule::setModuleProperties(const QVariantMap& properties)
{
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        setModuleProperty(it.key(), it.value());
}

QObject* KcSmoothStrokeModule::getObject()
{
    return this;
}

void KcSmoothStrokeModule::replayDown(QPointF point, QVariantMap params)
{
    // If the last up never came, that stroke still joins its page before m_item is overwritten.
    if (m_item)
        finishStroke();
    // A missing or unreadable colour is invalid and a missing width leaves widthOk false; the
    // pen's own values then stand in, for this stroke only.
    const QColor given(params.value(KeyColor).toString());
    bool widthOk = false;
    const double width = params.value(KeyWidth).toDouble(&widthOk);
    if (!beginStroke(params.value(KeyUid).toInt(), params.value(KeyOid).toInt(), given.isValid() ? given : m_color,
                     widthOk && width > 0 ? width : m_width, false))
        return;
    addPoint(point);
}

void KcSmoothStrokeModule::replayMove(QPointF point, QVariantMap params)
{
    Q_UNUSED(params)
    if (m_item)
        addPoint(point);
}

void KcSmoothStrokeModule::replayUp(QPointF point, QVariantMap params)
{
    Q_UNUSED(params)
    if (!m_item)
        return;
    addPoint(point);
    finishStroke();
}

void KcSmoothStrokeModule::replayR(QVariantMap params)
{
    // Ends the stroke without a further point, unlike replayUp().
    Q_UNUSED(params)
    if (m_item)
        finishStroke();
}

void KcSmoothStrokeModule::attachEventCenter(IKcEventCenter* center)
{
    if (m_net)
        m_net->center = center;
}

void KcSmoothStrokeModule::setUid(int uid)
{
    if (m_net)
        m_net->uid = uid;
}

IKcCanvasItem* KcSmoothStrokeModule::currentItem()
{
    return m_item.data();
}

void KcSmoothStrokeModule::toolPress(const QPointF& point)
{
    if (m_item)
        finishStroke();
    if (!beginStroke(m_net ? m_net->uid : 0, KcStrokeIdentity::nextLocalOid(), m_color, m_width, true))
        return;
    addPoint(point);
    // Must follow beginStroke(), which sets the item, uid and oid that the down command carries.
    report(TypeDown, point);
}

void KcSmoothStrokeModule::toolMove(const QPointF& point)
{
    // Without the m_local test, pointer moves would add points to a stroke that a replay began.
    if (!m_item || !m_local)
        return;
    addPoint(point);
    report(TypeMove, point);
}

void KcSmoothStrokeModule::toolRelease(const QPointF& point)
{
    if (!m_item || !m_local)
        return;
    addPoint(point);
    report(TypeUp, point);
    finishStroke();
}

bool KcSmoothStrokeModule::beginStroke(int uid, int oid, const QColor& color, double width, bool local)
{
    KcCanvasPage* page = m_canvas ? m_canvas->currentCanvasPage() : nullptr;
    if (!page) {
        qWarning() << "KcSmoothStrokeModule: no canvas page to draw on";
        return false;
    }
    auto* item = new KcStrokeItem;
    item->setStrokeId(KcStrokeIdentity::strokeId(uid, oid));
    item->setColor(color);
    item->setWidth(width);
    // The scene owns the item from here on, but the page is not told of it until the stroke ends.
    page->graphicsScene()->addItem(item);
    m_item = item;
    m_page = page;
    m_local = local;
    m_uid = uid;
    m_oid = oid;
    // Publishes the stroke in the shared record, where KcNetSmoothHandle::currentItem() finds it.
    // Replayed strokes are kept out.
    if (local && m_net)
        m_net->localItem = item;
    return true;
}

void KcSmoothStrokeModule::addPoint(const QPointF& point)
{
    m_item->addPoint(point);
}

void KcSmoothStrokeModule::finishStroke()
{
    // The members are copied and cleared before the page is called, so a call back into the pen
    // from there finds no stroke in progress.
    KcStrokeItem* item = m_item;
    KcCanvasPage* page = m_page;
    const bool local = m_local;
    m_item.clear();
    m_page.clear();
    m_local = false;
    if (local && m_net)
        m_net->localItem.clear();
    // The page went away (and took the item) or the item was cleared while drawn.
    if (!item || !page || item->scene() != page->graphicsScene())
        return;
    // push() runs the command's redo() at once, so no separate addItem() is needed here. Replayed
    // strokes bypass the stack, so local undo does not step through them.
    if (local)
        page->undoStack()->push(new KcAddStrokeCommand(page, item));
    else
        page->addItem(item, 1);
}

void KcSmoothStrokeModule::report(const char* type, const QPointF& point)
{
    // Without an event centre the stroke is still drawn, just not reported.
    if (!m_net || !m_net->center)
        return;
    // Uses the uid stored at the start of the stroke, so a setUid() in between cannot split one
    // stroke over two authors.
    QJsonObject command{{KeyType, QLatin1String(type)},
                        {KeyX, point.x()},
                        {KeyY, point.y()},
                        {KeyUid, m_uid},
                        {KeyOid, m_oid}};
    // Only the down command carries colour and width. name() gives "#rrggbb" and mid(1) drops the
    // "#", so red is sent as "ff0000"; alpha is not sent.
    if (qstrcmp(type, TypeDown) == 0) {
        command[KeyColor] = m_item->color().name().mid(1);
        command[KeyWidth] = m_item->width();
    }
    m_net->center->postStrokeCommand(command);
}
