#include "kcreceivethread.h"

#include "kchttp.h"
#include "kcjsontext.h"
#include "kcwebdatalog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

KcReceiveThread::KcReceiveThread(Kchttp* http, int queueCapacity, QObject* parent)
    : QThread(parent)
    , m_http(http)
    , m_queue(queueCapacity)
{
    setObjectName(QStringLiteral("KcReceiveThread"));
    connect(m_http, &Kchttp::sigMsgReady, this, &KcReceiveThread::slotReceiveMsg);
}

KcReceiveThread::~KcReceiveThread()
{
    stop();
}

void KcReceiveThread::stop()
{
    m_running = false;
    m_queue.close();
    wait();
}

QMap<qint64, QString> KcReceiveThread::takeReceivedData()
{
    QMutexLocker locker(&m_mutex);
    QMap<qint64, QString> taken;
    taken.swap(m_received);
    return taken;
}

void KcReceiveThread::requestRange(qint64 start, qint64 end)
{
    m_http->requestMessages(start, end);
}

void KcReceiveThread::slotReceiveMsg(bool ok)
{
    QJsonObject answer;
    if (ok) {
        const QJsonDocument document = KcJsonText::parse(m_http->replyBody());
        if (document.isObject())
            answer = document.object();
        else
            qCWarning(lcWebData) << "range answer is no JSON object (" << m_http->replyBody().size() << "bytes )";
    }
    if (!m_queue.tryPut(answer))
        qCWarning(lcWebData) << "receive queue full; a range answer was dropped";
}

void KcReceiveThread::run()
{
    while (m_running) {
        QJsonObject answer;
        if (!m_queue.takeOne(&answer))
            break;
        bool ok = false;
        if (!answer.isEmpty()) {
            ok = answer.value(QStringLiteral("success")).toBool();
            if (ok) {
                const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
                QMap<qint64, QString> parsed;
                int dropped = 0;
                for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
                    bool numeric = false;
                    const qint64 seq = it.key().toLongLong(&numeric);
                    if (!numeric || !it.value().isString()) {
                        ++dropped;
                        continue;
                    }
                    parsed.insert(seq, it.value().toString());
                }
                if (dropped > 0)
                    qCWarning(lcWebData) << "dropped" << dropped << "fetched member(s) without a number or a text";
                QMutexLocker locker(&m_mutex);
                for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
                    m_received.insert(it.key(), it.value());
            }
        }
        emit sigDataReady(ok);
    }
}
