/*
 * Turns JSON stroke commands into drawing on the shared canvas. A batch enters through
 * recvStrokeData, and dispatch checks each command and routes it to a delete method or to the pen
 * module that m_openStrokes keeps under the stroke's uid and oid. A "D" opens that module, moves
 * feed it, and an up or end command closes and frees it. Meanwhile m_drawing links unfinished
 * items to their strokes, so that a clear can reach what the page does not list yet. Commands that
 * arrive ahead of their "D" queue in m_waiting. Batches are refused with -1 until initController
 * has succeeded.
 */
#include "kcnetstrokecontroller.h"

#include "ikccanvas.h"
#include "ikccanvasitem.h"
#include "ikccanvaspage.h"
#include "ikcframepluginscontroller.h"
#include "ikcmodule.h"
#include "ikcmodulenetdelete.h"
#include "ikcmodulenetsmooth.h"
#include "ikcplugin.h"
#include "kcstrokecommandconstants.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QPointF>
#include <QRegExp>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <memory>

using namespace KcStrokeCommandConstants;

namespace {

// Commands waiting for their stroke's start: at most this many strokes, each with at most this
// many commands (a long stroke of a fast pen); beyond, the oldest stroke's are dropped.
constexpr int MaxWaitingStrokes = 64;
constexpr int MaxWaitingCommands = 8192;

// Shared by every controller of the process; cleared when that canvas is destroyed.
IKcCanvas* g_canvas = nullptr;
// The same canvas as a QObject, kept because destroyed() reports a QObject pointer and the
// interface can no longer be asked for it by then.
QObject* g_canvasObject = nullptr;

bool isFiniteNumber(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

// QJsonValue::toInt() turns a fraction or an out-of-range number into 0, so a uid of 2.5 would
// pass as author 0; this test keeps such values out of the stroke keys.
bool isWholeNumber(const QJsonValue& value)
{
    if (!isFiniteNumber(value))
        return false;
    const double number = value.toDouble();
    return number == std::trunc(number) && number >= std::numeric_limits<int>::min()
        && number <= std::numeric_limits<int>::max();
}

// Uid and oid of a stroke item's "ID"; false when it does not start with the pattern.
bool strokeAuthor(IKcCanvasItem* item, int* uid, int* oid)
{
    static const QRegExp pattern(QString::fromLatin1(StrokeIdPattern));
    // Matching stores its captures in the QRegExp, so each call works on a copy of the shared
    // pattern.
    QRegExp match(pattern);
    // indexIn gives -1 for no match and a positive position for a match further in; 0 alone means
    // the id starts with the pattern.
    if (match.indexIn(item->property(ItemPropertyId).toString()) != 0)
        return false;
    *uid = match.cap(2).toInt();
    *oid = match.cap(3).toInt();
    return true;
}

IKcModuleNetSmooth* netSmooth(IKcModule* module)
{
    // The cast starts from the module's QObject, since qobject_cast cannot start from the plain
    // interface. The result is null for a module without an object or without this interface, so
    // callers test it.
    QObject* object = module ? module->getObject() : nullptr;
    return object ? qobject_cast<IKcModuleNetSmooth*>(object) : nullptr;
}

// Takes a drawn item off its page's scene and frees it.
void discardItem(IKcCanvasPage* page, IKcCanvasItem* item)
{
    auto* scene = qobject_cast<QGraphicsScene*>(page->scene());
    QObject* object = item->getObject();
    // qt_metacast returns an untyped pointer already adjusted to the QGraphicsItem part, which is
    // what makes the static_cast valid; casting the QObject pointer directly would give a wrong
    // address.
    auto* graphics = object ? static_cast<QGraphicsItem*>(object->qt_metacast(GraphicsItemIid)) : nullptr;
    if (scene && graphics && graphics->scene() == scene)
        scene->removeItem(graphics);
    // removeItem passes ownership to the caller, so the item is freed here; an item that was in no
    // scene is freed as well.
    delete item;
}

} // namespace

IKcNetStrokeController* KcNetStrokeController::instance()
{
    static KcNetStrokeController controller; // thread-safe static initialisation
    return &controller;
}

KcNetStrokeController::KcNetStrokeController(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<IKcCanvas*>("IKcCanvas*");
}

KcNetStrokeController::~KcNetStrokeController()
{
    // Cut first, so that forgetCanvas cannot run on a controller that is being taken down.
    disconnect(m_canvasWatch);
    m_initialised = false;
    m_plugins = nullptr;
    m_eventCenter = nullptr;
    m_strokes = nullptr;
    // The modules of open strokes belong to this controller; qDeleteAll frees them but leaves the
    // pointers in the map, hence the clear.
    qDeleteAll(m_openStrokes);
    m_openStrokes.clear();
    m_drawing.clear();
    m_sender.stop();
}

// Returns 0, or -1 without plugins, -2 without the strokes plugin, -3 without its pen module and
// -5 without the foundation plugin. These checks come before the first member is changed, so a
// failed call leaves an earlier set-up in place. A missing delete module is not an error.
int KcNetStrokeController::initController(int uid, IKcFramePluginsController* plugins, IKcCanvas* canvas,
                                          IKcEventCenter* eventCenter)
{
    if (!plugins)
        return -1;
    IKcPlugin* strokes = plugins->getPlugin(PluginStrokes);
    if (!strokes)
        return -2;
    // The module is freed when this call ends, on the early returns too, so the pen pointer below
    // must not be stored.
    std::unique_ptr<IKcModule> smooth(strokes->getModule(ModuleNetSmooth));
    if (!smooth)
        return -3;
    IKcPlugin* foundation = plugins->getPlugin(PluginFoundation);
    if (!foundation)
        return -5;
    std::unique_ptr<IKcModule> erase(foundation->getModule(ModuleNetDelete));
    // The sender gets its target before the modules get the sender, so that what they report
    // already has a destination.
    m_sender.setTarget(eventCenter);
    if (auto* pen = dynamic_cast<IKcModuleNetSmooth*>(smooth.get())) {
        pen->attachEventCenter(&m_sender);
        pen->setUid(uid);
    }
    if (auto* eraser = dynamic_cast<IKcModuleNetDelete*>(erase.get())) {
        eraser->attachEventCenter(&m_sender);
        eraser->setUid(uid);
    }
    g_canvas = canvas;
    g_canvasObject = canvas ? canvas->getObject() : nullptr;
    // The watch on the previous canvas has to go: forgetCanvas drops the open strokes whichever
    // canvas was destroyed, so the old one's end would wipe strokes on the new one.
    disconnect(m_canvasWatch);
    if (g_canvasObject)
        m_canvasWatch = connect(g_canvasObject, &QObject::destroyed, this, &KcNetStrokeController::forgetCanvas,
                                Qt::DirectConnection);
    m_plugins = plugins;
    m_eventCenter = eventCenter;
    m_strokes = strokes;
    m_initialised = true;
    return 0;
}

QObject* KcNetStrokeController::getObject()
{
    return this;
}

int KcNetStrokeController::stopSending()
{
    return m_sender.stop();
}

// Returns -1 before initController has succeeded and -5 without the foundation plugin. It returns
// 0 even if no delete module took the option.
int KcNetStrokeController::setNetDeleteOption(int option)
{
    if (!m_initialised)
        return -1;
    IKcPlugin* foundation = m_plugins->getPlugin(PluginFoundation);
    if (!foundation)
        return -5;
    std::unique_ptr<IKcModule> erase(foundation->getModule(ModuleNetDelete));
    if (auto* eraser = dynamic_cast<IKcModuleNetDelete*>(erase.get()))
        eraser->setDeleteOption(option);
    return 0;
}

// Gives the pen and delete modules the batching sender, or null in its place. The plugin lookups
// that can return early come before the first attach, so a missing plugin leaves both modules as
// they were.
void KcNetStrokeController::setSendEnabled(bool enabled)
{
    if (!m_initialised || !m_strokes)
        return;
    IKcEventCenter* sink = enabled ? &m_sender : nullptr;
    std::unique_ptr<IKcModule> smooth(m_strokes->getModule(ModuleNetSmooth));
    if (!smooth)
        return;
    IKcPlugin* foundation = m_plugins->getPlugin(PluginFoundation);
    if (!foundation)
        return;
    std::unique_ptr<IKcModule> erase(foundation->getModule(ModuleNetDelete));
    if (auto* pen = dynamic_cast<IKcModuleNetSmooth*>(smooth.get()))
        pen->attachEventCenter(sink);
    if (auto* eraser = dynamic_cast<IKcModuleNetDelete*>(erase.get()))
        eraser->attachEventCenter(sink);
}

int KcNetStrokeController::recvStrokeData(QVector<QJsonObject> commands, bool history)
{
    if (!m_initialised)
        return -1;
    // A history may repeat strokes already shown (a canvas program started anew gets the whole
    // room while live batches reach it too): those are not drawn a second time.
    m_replayingHistory = history;
    m_shownStrokes.clear();
    m_shownStrokesRead = false;
    for (const QJsonObject& object : qAsConst(commands)) {
        // A missing factor reads as 0; read once for the whole batch.
        const double widthScale = object.value(QLatin1String(KeyWidthScale)).toDouble();
        const double heightScale = object.value(QLatin1String(KeyHeightScale)).toDouble();
        // An object is either a batch with a command array or a single command itself, so both
        // forms take the same path through dispatch.
        const QJsonValue batch = object.value(QLatin1String(KeyCmdArr));
        if (batch.isUndefined()) {
            dispatch(object, widthScale, heightScale);
            continue;
        }
        // The outer object's factors apply to each command inside. A value that is not an array
        // reads as an empty one, so that object draws nothing.
        const QJsonArray batchCommands = batch.toArray();
        for (const QJsonValue& command : batchCommands)
            dispatch(command.toObject(), widthScale, heightScale);
    }
    // Must be reset before the next live batch, whose early commands could otherwise not wait for
    // their "D".
    m_replayingHistory = false;
    m_shownStrokes.clear();
    return 0;
}

void KcNetStrokeController::slotRecvStrokeData(QVector<QJsonObject> in_StrokeData, bool bHistory)
{
    recvStrokeData(in_StrokeData, bHistory);
}

// Without the flag a batch counts as live: strokes already on the page are drawn again and early
// commands may wait. The result code is dropped, so a batch before initController vanishes
// quietly.
void KcNetStrokeController::slotRecvStrokeData(QVector<QJsonObject> in_StrokeData)
{
    recvStrokeData(in_StrokeData, false);
}

// Points need x, y, uid and oid; an end or a single delete needs uid and oid; the two author
// clears need uid; the full clear needs nothing more. Any other type fails.
bool KcNetStrokeController::isWellFormed(const QString& type, const QJsonObject& command) const
{
    const bool point = type == QLatin1String(TypeDown) || type == QLatin1String(TypeMove) || type == QLatin1String(TypeUp);
    if (point && !(isFiniteNumber(command.value(QLatin1String(KeyX))) && isFiniteNumber(command.value(QLatin1String(KeyY)))))
        return false;
    if (point || type == QLatin1String(TypeEnd) || type == QLatin1String(TypeDeleteStroke))
        return isWholeNumber(command.value(QLatin1String(KeyUid))) && isWholeNumber(command.value(QLatin1String(KeyOid)));
    if (type == QLatin1String(TypeDeleteOthers) || type == QLatin1String(TypeDeleteOwn))
        return isWholeNumber(command.value(QLatin1String(KeyUid)));
    return type == QLatin1String(TypeDeleteAll);
}

void KcNetStrokeController::dispatch(const QJsonObject& command, double widthScale, double heightScale)
{
    const QString type = command.value(QLatin1String(KeyType)).toString();
    if (!isWellFormed(type, command)) {
        // An empty object, which is also what a non-object array entry becomes, is dropped without
        // a message.
        if (!command.isEmpty())
            qDebug() << "KcNetStrokeController: stroke command dropped, unknown or malformed:" << type;
        return;
    }
    // For the clears the oid may be absent and reads as 0; they use at most the first half of the
    // key.
    const StrokeKey key(command.value(QLatin1String(KeyUid)).toInt(), command.value(QLatin1String(KeyOid)).toInt());
    if (type == QLatin1String(TypeDeleteStroke))
        deleteStroke(key.first, key.second);
    else if (type == QLatin1String(TypeDeleteAll))
        deleteAll();
    else if (type == QLatin1String(TypeDeleteOthers))
        deleteOthers(key.first);
    else if (type == QLatin1String(TypeDeleteOwn))
        deleteOwn(key.first);
    else if (IKcModule* module = replayModule(type, key)) {
        // Coordinates are multiplied by the batch's factors: x 0.5 with a width factor of 1280
        // gives 640. An end command may lack x and y; its point is then 0,0, which replayPoint
        // does not use.
        const QPointF point(command.value(QLatin1String(KeyX)).toDouble() * widthScale,
                            command.value(QLatin1String(KeyY)).toDouble() * heightScale);
        const bool down = type == QLatin1String(TypeDown);
        if (replayPoint(module, type, command, point, key))
            endStroke(key);
        // The stroke is marked as begun before its queue is replayed. If the queue holds an up and
        // then a stray move, the up closes the module and the move finds none; the mark makes
        // waitForStart refuse it, where it would otherwise queue again for a "D" that has already
        // come.
        if (down) {
            m_begun.insert(key);
            replayWaiting(key);
        }
    } else if (type != QLatin1String(TypeDown) && !waitForStart(key, command, widthScale, heightScale)
               && !m_replayingHistory) {
        qWarning().noquote() << QStringLiteral("KcNetStrokeController: \"%1\" of stroke %2,%3, which is no longer drawn; dropped")
                                        .arg(type)
                                        .arg(key.first)
                                        .arg(key.second);
    }
}

bool KcNetStrokeController::waitForStart(const StrokeKey& key, const QJsonObject& command, double widthScale,
                                         double heightScale)
{
    // Without a canvas no stroke can be opened, so there is nothing to wait for.
    if (m_replayingHistory || m_begun.contains(key) || !g_canvas)
        return false;
    auto waiting = m_waiting.find(key);
    if (waiting == m_waiting.end()) {
        qInfo().noquote() << QStringLiteral("KcNetStrokeController: stroke %1,%2 came before its start; it waits for it")
                                     .arg(key.first)
                                     .arg(key.second);
        // Room is made before the new stroke is added: with 64 strokes waiting, the 65th pushes
        // out the one that began to wait first.
        if (m_waitingOrder.size() >= MaxWaitingStrokes) {
            const StrokeKey oldest = m_waitingOrder.takeFirst();
            qWarning().noquote() << QStringLiteral("KcNetStrokeController: the start of stroke %1,%2 never came; its %3 command(s) dropped")
                                            .arg(oldest.first)
                                            .arg(oldest.second)
                                            .arg(m_waiting.value(oldest).size());
            m_waiting.remove(oldest);
        }
        // m_waiting and m_waitingOrder must hold the same keys, so they change together. The
        // iterator is taken afresh because the removal above may have invalidated it.
        waiting = m_waiting.insert(key, {});
        m_waitingOrder.append(key);
    }
    // At the limit the arriving command is left out and those already queued stay.
    if (waiting->size() < MaxWaitingCommands)
        waiting->append(WaitingCommand{command, widthScale, heightScale});
    return true;
}

void KcNetStrokeController::replayWaiting(const StrokeKey& key)
{
    if (!m_waiting.contains(key))
        return;
    // The queue is taken out of the map before it is replayed, because dispatch can reach
    // m_waiting again while this loop runs.
    const QVector<WaitingCommand> waiting = m_waiting.take(key);
    m_waitingOrder.removeAll(key);
    // Each command brings its own factors, since the queue may span batches of different scale.
    for (const WaitingCommand& entry : waiting)
        dispatch(entry.command, entry.widthScale, entry.heightScale);
}

// Called by the deletes, so that cleared commands are not drawn when their "D" arrives later.
void KcNetStrokeController::forgetWaiting(const std::function<bool(const StrokeKey&)>& matches)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (matches(it.key())) {
            // The key is read before the erase, which invalidates the iterator and returns the
            // next one.
            m_waitingOrder.removeAll(it.key());
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

IKcModule* KcNetStrokeController::replayModule(const QString& type, const StrokeKey& key)
{
    if (!m_initialised)
        return nullptr;
    // An open stroke keeps its module, even for a second "D".
    if (IKcModule* open = m_openStrokes.value(key, nullptr))
        return open;
    // Commands of a stroke that is not open have no module, and so are dropped up to its next
    // "D"; in a history, a "D" of a stroke already on the page starts nothing, so the whole
    // stroke is dropped.
    if (type != QLatin1String(TypeDown) || !g_canvas || (m_replayingHistory && isShown(key)))
        return nullptr;
    IKcModule* module = m_plugins->createModule(ModuleNetSmooth);
    if (!module) {
        qWarning() << "KcNetStrokeController: no pen module for a remote stroke";
        return nullptr;
    }
    module->setModuleProperty(ModulePropertyCanvas, QVariant::fromValue<IKcCanvas*>(g_canvas));
    // From here the map owns the module until endStroke, a canvas loss or the destructor frees it.
    m_openStrokes.insert(key, module);
    return module;
}

// Needs a canvas; replayModule tests g_canvas before it calls this.
bool KcNetStrokeController::isShown(const StrokeKey& key)
{
    // Read once per history: the page's strokes as they were before it.
    if (!m_shownStrokesRead) {
        // Set before the page is asked for, so a canvas without a page is not queried again and
        // its strokes count as not shown.
        m_shownStrokesRead = true;
        if (IKcCanvasPage* page = g_canvas->currentPage()) {
            QList<IKcCanvasItem*> items;
            page->getItems(items);
            for (IKcCanvasItem* item : qAsConst(items)) {
                int uid = 0;
                int oid = 0;
                if (item->property(ItemPropertyIsStroke).toBool() && strokeAuthor(item, &uid, &oid))
                    m_shownStrokes.insert(StrokeKey(uid, oid));
            }
        }
    }
    return m_shownStrokes.contains(key);
}

bool KcNetStrokeController::replayPoint(IKcModule* module, const QString& type, const QJsonObject& command,
                                        const QPointF& point, const StrokeKey& key)
{
    static const QString itemIdKey = QString::fromLatin1(KeyItemId);
    static const QString itemId = QString::fromLatin1(ItemSmoothStroke);
    QVariantMap params = command.toVariantMap();
    params.insert(itemIdKey, itemId);
    // A move leaves m_drawing as it is, so it returns before the pen lookup.
    if (type == QLatin1String(TypeMove)) {
        module->replayMove(point, params);
        return false;
    }
    IKcModuleNetSmooth* pen = netSmooth(module);
    if (type == QLatin1String(TypeDown)) {
        // The colour comes without its hash sign, so "FF0000" is passed on as "#FF0000".
        params.insert(QString::fromLatin1(KeyColor), QLatin1Char('#') + command.value(QLatin1String(KeyColor)).toString());
        // A second "D" hands the earlier item to the page, which owns it from then on.
        if (pen && pen->currentItem())
            m_drawing.remove(pen->currentItem());
        module->replayDown(point, params);
        if (pen && pen->currentItem())
            m_drawing.insert(pen->currentItem(), key);
        return false;
    }
    // Done while currentItem still names the stroke's item. An entry left behind would let a later
    // clear free an item that the page owns by then.
    if (pen)
        m_drawing.remove(pen->currentItem());
    if (type == QLatin1String(TypeUp))
        module->replayUp(point, params);
    else
        module->replayR(params);
    return true;
}

// Frees the module, not the item. An unknown key yields null, and deleting that does nothing.
void KcNetStrokeController::endStroke(const StrokeKey& key)
{
    delete m_openStrokes.take(key);
}

void KcNetStrokeController::deleteStroke(int uid, int oid)
{
    forgetWaiting([uid, oid](const StrokeKey& key) { return key == StrokeKey(uid, oid); });
    IKcCanvasPage* page = g_canvas ? g_canvas->currentPage() : nullptr;
    if (!page)
        return;
    QList<IKcCanvasItem*> items;
    page->getItems(items);
    // Matches are collected first, as removeItems changes the page being searched; several items
    // may carry the same ids.
    QList<IKcCanvasItem*> matched;
    for (IKcCanvasItem* item : qAsConst(items)) {
        int itemUid = 0;
        int itemOid = 0;
        if (item->property(ItemPropertyIsStroke).toBool() && strokeAuthor(item, &itemUid, &itemOid)
            && itemUid == uid && itemOid == oid)
            matched.append(item);
    }
    page->removeItems(matched);
}

// Needs a current page, which both callers have checked. Items already on the page leave the table
// first: the caller hands those to removeItems, and freeing them here too would free them twice.
template<typename Match>
void KcNetStrokeController::dropDrawnStrokes(const QList<IKcCanvasItem*>& onPage, Match matches)
{
    IKcCanvasPage* page = g_canvas->currentPage();
    for (IKcCanvasItem* item : onPage)
        m_drawing.remove(item);
    for (auto it = m_drawing.begin(); it != m_drawing.end();) {
        if (!matches(it.value())) {
            ++it;
            continue;
        }
        // The module goes before the item it was drawing. Later live commands of this stroke then
        // find no module and are dropped, because m_begun still holds its key.
        endStroke(it.value());
        discardItem(page, it.key());
        it = m_drawing.erase(it);
    }
}

void KcNetStrokeController::deleteAll()
{
    forgetWaiting([](const StrokeKey&) { return true; });
    IKcCanvasPage* page = g_canvas ? g_canvas->currentPage() : nullptr;
    if (!page)
        return;
    QList<IKcCanvasItem*> items;
    page->getItems(items);
    // Runs before removeItems, while the listed items are still on the page and can be told from
    // half-drawn ones.
    dropDrawnStrokes(items, [](const StrokeKey&) { return true; });
    m_drawing.clear();
    page->removeItems(items);
}

void KcNetStrokeController::deleteOthers(int uid)
{
    clearByAuthor(uid, true);
}

void KcNetStrokeController::deleteOwn(int uid)
{
    clearByAuthor(uid, false);
}

// One comparison serves both clears. With uid 7 and others true, author 9 gives true == true and
// goes, while author 7 gives false == true and stays; with others false the outcome is reversed.
void KcNetStrokeController::clearByAuthor(int uid, bool others)
{
    forgetWaiting([uid, others](const StrokeKey& key) { return (key.first != uid) == others; });
    IKcCanvasPage* page = g_canvas ? g_canvas->currentPage() : nullptr;
    if (!page)
        return;
    QList<IKcCanvasItem*> items;
    page->getItems(items);
    QList<IKcCanvasItem*> collected;
    for (IKcCanvasItem* item : qAsConst(items)) {
        int author = 0;
        int oid = 0;
        if (strokeAuthor(item, &author, &oid) && (author != uid) == others)
            collected.append(item);
    }
    dropDrawnStrokes(collected, [uid, others](const StrokeKey& key) { return (key.first != uid) == others; });
    page->removeItems(collected);
}

IKcCanvas* KcNetStrokeController::getCanvas()
{
    return g_canvas;
}

// Runs inside the canvas's destruction through the direct connection, so the argument is compared
// but never used as a canvas.
void KcNetStrokeController::forgetCanvas(QObject* canvasObject)
{
    // The half-drawn items went with the canvas's scenes; the modules drew on it.
    qDeleteAll(m_openStrokes);
    m_openStrokes.clear();
    m_drawing.clear();
    m_waiting.clear();
    m_waitingOrder.clear();
    m_begun.clear();
    // Another controller may have set a newer canvas since; the shared pointers are cleared only
    // if they still mean the destroyed one.
    if (g_canvasObject == canvasObject) {
        g_canvas = nullptr;
        g_canvasObject = nullptr;
    }
}
