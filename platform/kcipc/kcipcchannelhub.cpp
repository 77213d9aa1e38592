#include "kcipcchannelhub.h"

#include "kcipc.h"
#include "kcipcconstants.h"
#include "kcipclog.h"
#include "kcipctransport.h"
#include "kcpaths.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutexLocker>
#include <QtEndian>

namespace {

constexpr unsigned long kStopTimeoutMs = 10000;

struct ChannelEntry
{
    KcIpcChannelHub* hub = nullptr;
    QList<KcIPC*> objects;
};

// Process-wide and never freed, so that objects that outlive static destruction still find it.
// `lifecycle` orders the start and stop of hubs (a stopping hub removes its socket file before
// a new hub of the same channel binds it); `mutex` guards the table and is held only briefly.
struct Registry
{
    QMutex lifecycle;
    QMutex mutex;
    QHash<int, ChannelEntry> channels;
    bool postRoutineAdded = false;
};

Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

KcIpcChannelHub::KcIpcChannelHub(int channel, const QString& runtimeDir)
    : m_channel(channel)
    , m_runtimeDir(runtimeDir)
{
    setObjectName(QStringLiteral("KcIPC %1").arg(channel));
}

KcIpcChannelHub::~KcIpcChannelHub() = default;

void KcIpcChannelHub::attach(KcIPC* object)
{
    Registry& reg = registry();
    QMutexLocker lifecycle(&reg.lifecycle);
    bool needHub = false;
    {
        QMutexLocker locker(&reg.mutex);
        ChannelEntry& entry = reg.channels[object->channel()];
        entry.objects.append(object);
        needHub = entry.hub == nullptr;
    }
    if (!needHub)
        return;

    auto* hub = new KcIpcChannelHub(object->channel(), KcPaths::runtimeDir());
    hub->startAndWait();
    QMutexLocker locker(&reg.mutex);
    reg.channels[object->channel()].hub = hub;
    if (!reg.postRoutineAdded) {
        reg.postRoutineAdded = true;
        qAddPostRoutine(&KcIpcChannelHub::stopAll);
    }
}

void KcIpcChannelHub::detach(KcIPC* object)
{
    Registry& reg = registry();
    QMutexLocker lifecycle(&reg.lifecycle);
    KcIpcChannelHub* hub = nullptr;
    {
        QMutexLocker locker(&reg.mutex);
        auto it = reg.channels.find(object->channel());
        if (it == reg.channels.end())
            return;
        it->objects.removeAll(object);
        if (!it->objects.isEmpty())
            return;
        hub = it->hub;
        reg.channels.erase(it);
    }
    // Outside the table's lock: the hub thread may be waiting for it to deliver a text.
    if (hub)
        hub->stopAndDelete();
}

void KcIpcChannelHub::stopAll()
{
    Registry& reg = registry();
    QMutexLocker lifecycle(&reg.lifecycle);
    QList<KcIpcChannelHub*> hubs;
    {
        QMutexLocker locker(&reg.mutex);
        reg.postRoutineAdded = false;
        for (ChannelEntry& entry : reg.channels) {
            if (entry.hub)
                hubs.append(entry.hub);
            entry.hub = nullptr;
        }
    }
    for (KcIpcChannelHub* hub : hubs)
        hub->stopAndDelete();
}

void KcIpcChannelHub::send(int channel, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (quint64(utf8.size()) > KcIpcConstants::kMaxTextBytes) {
        qCWarning(lcKcIpc) << "not sending a text of" << utf8.size()
                           << "bytes on channel" << channel << "(limit"
                           << KcIpcConstants::kMaxTextBytes << ")";
        return;
    }
    QByteArray frame(KcIpcConstants::kFrameHeaderBytes + utf8.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(utf8.size()), frame.data());
    memcpy(frame.data() + KcIpcConstants::kFrameHeaderBytes, utf8.constData(), size_t(utf8.size()));

    Registry& reg = registry();
    QMutexLocker locker(&reg.mutex);
    const auto it = reg.channels.constFind(channel);
    if (it == reg.channels.cend() || !it->hub) {
        qCDebug(lcKcIpc) << "channel" << channel << "is closed; text dropped";
        return;
    }
    it->hub->enqueue(frame);
}

void KcIpcChannelHub::enqueue(const QByteArray& frame)
{
    QMutexLocker locker(&m_queueMutex);
    m_pending.append(frame);
    // One wake-up for a run of texts: the hub thread takes all that wait at once.
    if (!m_wakePosted && m_transport) {
        m_wakePosted = true;
        KcIpcTransport* transport = m_transport;
        QMetaObject::invokeMethod(transport, [transport] { transport->writePending(); },
                                  Qt::QueuedConnection);
    }
}

QList<QByteArray> KcIpcChannelHub::takePending()
{
    QMutexLocker locker(&m_queueMutex);
    m_wakePosted = false;
    QList<QByteArray> frames;
    frames.swap(m_pending);
    return frames;
}

void KcIpcChannelHub::deliverToObjects(const QString& text)
{
    Registry& reg = registry();
    QMutexLocker locker(&reg.mutex);
    const auto it = reg.channels.constFind(m_channel);
    if (it == reg.channels.cend() || it->hub != this)
        return;
    for (KcIPC* object : it->objects) {
        // Queued to the object's thread; the object is the context, so a text still waiting when
        // it is destroyed is discarded with it.
        QMetaObject::invokeMethod(object, [object, text] { object->deliver(text); },
                                  Qt::QueuedConnection);
    }
}

void KcIpcChannelHub::startAndWait()
{
    start();
    m_ready.acquire();
}

void KcIpcChannelHub::stopAndDelete()
{
    quit();
    if (!wait(kStopTimeoutMs)) {
        // Deleting a running thread would end the process; leaving it costs only memory.
        qCWarning(lcKcIpc) << "the hub of channel" << m_channel << "does not stop; left running";
        return;
    }
    delete this;
}

void KcIpcChannelHub::run()
{
    {
        KcIpcTransport transport(this, m_channel, m_runtimeDir);
        transport.listen();
        {
            QMutexLocker locker(&m_queueMutex);
            m_transport = &transport;
            m_wakePosted = !m_pending.isEmpty();
            if (m_wakePosted) {
                QMetaObject::invokeMethod(&transport, [&transport] { transport.writePending(); },
                                          Qt::QueuedConnection);
            }
        }
        m_ready.release();
        exec();
        {
            QMutexLocker locker(&m_queueMutex);
            m_transport = nullptr;
        }
        transport.writePending();
        transport.shutDown(KcIpcConstants::kFlushOnStopMs);
    }
}
