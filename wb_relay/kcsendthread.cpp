/*
 * Delivers queued batches to the message service over HTTP, one at a time, on its own thread.
 * run() takes a batch, fetches a sequence number, remembers it and posts the text, retrying with
 * growing pauses until the batch is stored or given up as one the service cannot take. Only then
 * are its queue places freed, so an undelivered batch keeps counting against the capacity. The
 * mutex guards the room and the map of sent numbers, while the network manager is used by the
 * running thread alone.
 */
#include "kcsendthread.h"

#include "kcjsontext.h"
#include "kcwebdataconstants.h"
#include "kcwebdatalog.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

using namespace KcWebDataConstants;

namespace {

// Enough of an unexpected body to recognise it in a log line.
constexpr int LoggedBodyBytes = 40;

QByteArray shortened(const QByteArray& body)
{
    return body.size() <= LoggedBodyBytes ? body : body.left(LoggedBodyBytes) + "...";
}

} // namespace

KcSendThread::KcSendThread(const KcWebDataSettings& settings, QObject* parent)
    : QThread(parent)
    , m_settings(settings)
    , m_queue(settings.queueCapacity)
{
    setObjectName(QStringLiteral("KcSendThread"));
}

KcSendThread::~KcSendThread()
{
    // The thread has to end before the queue, the mutex and the map it works with are destroyed.
    stop();
}

// Does not redirect queued batches: run() posts each one with the room tag that came out of the
// queue.
void KcSendThread::setRoom(const QString& room)
{
    QMutexLocker locker(&m_mutex);
    m_room = room;
}

QString KcSendThread::room() const
{
    QMutexLocker locker(&m_mutex);
    return m_room;
}

bool KcSendThread::isOwnNumber(qint64 seq) const
{
    QMutexLocker locker(&m_mutex);
    return m_sentMap.contains(seq);
}

QMap<qint64, QString> KcSendThread::sentMap() const
{
    QMutexLocker locker(&m_mutex);
    return m_sentMap;
}

void KcSendThread::stop()
{
    // Cleared before the queue is closed, because run() answers a closed queue with continue and
    // leaves its loop only through this flag.
    m_running = false;
    m_queue.close();
    // Ends the local event loop the thread may be waiting in, and any it would start next.
    quit();
    wait();
}

// With a limit of 3 and the numbers 5, 6 and 7 kept, 8 pushes out 5, whereas 4 empties the map
// first and is then its only entry.
void KcSendThread::remember(qint64 seq, const QString& text)
{
    QMutexLocker locker(&m_mutex);
    // The service's numbers only rise; one at or below a number this relay had means it numbers
    // anew (restarted from an older store), and the numbers kept here would hide other
    // classrooms' batches that now carry them.
    if (!m_sentMap.isEmpty() && seq <= m_sentMap.lastKey()) {
        qCWarning(lcWebData) << "the service handed out number" << seq << "after" << m_sentMap.lastKey()
                             << ": it numbers anew; the numbers this relay sent are forgotten";
        m_sentMap.clear();
    }
    m_sentMap.insert(seq, text);
    // The service hands out rising numbers: the smallest is the oldest.
    while (m_sentMap.size() > m_settings.sentMapLimit)
        m_sentMap.erase(m_sentMap.begin());
}

// Called from run(), so that the manager lives in the thread that uses it, as Qt requires. No
// reply is pending at that point, since both request methods delete theirs before returning.
void KcSendThread::renewManager()
{
    delete m_manager;
    m_manager = new QNetworkAccessManager;
}

bool KcSendThread::waitFor(QNetworkReply* reply, int timeoutMs)
{
    // A finished reply does not signal again, so waiting for it would last until the deadline.
    if (reply->isFinished())
        return true;
    if (!m_running)
        return false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop may have ended by the reply, the deadline or stop(), so the reply itself is asked.
    return reply->isFinished();
}

// Returns false when the thread is to stop, also when the stop cut the wait short; with ms at 0 or
// below it only checks the flag.
bool KcSendThread::pause(int ms)
{
    if (!m_running)
        return false;
    if (ms > 0) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_running;
}

// Returns 0 on every failure, which makes run() ask again on its next attempt. networkFailure is
// set only for UnknownNetworkError and leads run() to renew the manager.
qint64 KcSendThread::fetchSerialNumber(bool* networkFailure)
{
    *networkFailure = false;
    QNetworkRequest request(QUrl(m_settings.serviceUrl + QLatin1String(SerialNumberPath)));
    QNetworkReply* reply = m_manager->get(request);
    const bool finished = waitFor(reply, m_settings.serialTimeoutMs);
    if (!finished) {
        reply->abort();
        delete reply;
        if (m_running)
            qCWarning(lcWebData) << "no sequence number from the service within" << m_settings.serialTimeoutMs << "ms";
        return 0;
    }
    if (reply->error() != QNetworkReply::NoError) {
        *networkFailure = reply->error() == QNetworkReply::UnknownNetworkError;
        qCWarning(lcWebData) << "sequence number request failed:" << reply->error()
                             << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete reply;
        return 0;
    }
    // The body is the bare number: "42" with a line break gives 42, while an empty body, "abc" or
    // "-1" counts as unreadable.
    const QByteArray body = reply->readAll().trimmed();
    delete reply;
    bool ok = false;
    const qint64 seq = body.toLongLong(&ok);
    if (!ok || seq <= 0) {
        qCWarning(lcWebData) << "unreadable sequence number from the service:" << shortened(body);
        return 0;
    }
    return seq;
}

// The outcome steers run(): Stored and TooLarge end the batch, Refused sends it again under a new
// number, and NoAnswer sends it again under the same one.
KcSendThread::PostOutcome KcSendThread::postMessage(qint64 seq, const QString& text, const QString& room,
                                                    bool* networkFailure)
{
    *networkFailure = false;
    // Every value percent-encoded in full, so that the batch's '&', '=', '+' and '#' stay inside it.
    const QByteArray encoded = QUrl(m_settings.serviceUrl).toEncoded() + SetMsgPath + "?curseq=" + QByteArray::number(seq)
                               + "&content=" + QUrl::toPercentEncoding(text) + "&room=" + QUrl::toPercentEncoding(room);
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // The same batch would build the same URL again, so this is reported as an outcome that is not
    // retried.
    if (!url.isValid()) {
        qCWarning(lcWebData) << "cannot build a valid URL for the post of number" << seq;
        return PostOutcome::TooLarge;
    }
    QNetworkReply* reply = m_manager->get(QNetworkRequest(url));
    const bool finished = waitFor(reply, m_settings.postTimeoutMs);
    if (!finished) {
        reply->abort();
        delete reply;
        if (m_running)
            qCWarning(lcWebData) << "no answer to the post of number" << seq << "within" << m_settings.postTimeoutMs << "ms";
        // The service may have stored the batch although no answer came in time, so the number
        // must stay the same for the repeat.
        return PostOutcome::NoAnswer;
    }
    if (!reply->url().toString().contains(QLatin1String(SetMsgMarker))) {
        delete reply;
        return PostOutcome::NoAnswer;
    }

    // Everything needed is copied before the reply is deleted. Without an HTTP answer the status
    // is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray body = reply->readAll();
    delete reply;

    if (status == 413 || status == 414) {
        qCWarning(lcWebData) << "the service refuses a batch of" << encoded.size() << "bytes as too large (HTTP" << status << ")";
        return PostOutcome::TooLarge;
    }
    if (status == 400) {
        // The request itself is wrong (a room that can be no topic): sent again it stays wrong.
        qCWarning(lcWebData) << "the service refuses the post of number" << seq << "as a bad request:"
                             << KcJsonText::parse(body).object().value(QStringLiteral("message")).toString().left(2 * LoggedBodyBytes);
        return PostOutcome::TooLarge;
    }
    // A lost connection (status 0) or a 503 ends here as no answer, while a 409 goes on and
    // becomes Refused below, whether or not its body is JSON.
    if (error != QNetworkReply::NoError && (status < 400 || status >= 500)) {
        *networkFailure = error == QNetworkReply::UnknownNetworkError;
        // Not the error text: it repeats the whole URL, batch included.
        qCWarning(lcWebData) << "post of number" << seq << "failed:" << error << "HTTP" << status;
        return PostOutcome::NoAnswer;
    }
    const QJsonDocument document = KcJsonText::parse(body);
    if (!document.isObject()) {
        if (status >= 400) {
            qCWarning(lcWebData) << "the service refused number" << seq << "(HTTP" << status << ")";
            return PostOutcome::Refused;
        }
        qCWarning(lcWebData) << "unreadable answer to the post of number" << seq << ":" << shortened(body);
        return PostOutcome::NoAnswer;
    }
    const QJsonObject answer = document.object();
    // A status of 200 is not enough: an answer whose "success" is false or absent is a refusal
    // too.
    if (status >= 400 || !answer.value(QStringLiteral("success")).toBool()) {
        qCWarning(lcWebData) << "the service refused number" << seq << ":"
                             << answer.value(QStringLiteral("message")).toString().left(LoggedBodyBytes);
        return PostOutcome::Refused;
    }
    bool ok = false;
    // Going through a string accepts the number both as 42 and as "42".
    const qint64 stored = answer.value(QStringLiteral("data")).toVariant().toString().toLongLong(&ok);
    if (!ok || stored != seq) {
        // Not a confirmation of this batch: it is sent again under its number, which the service
        // answers as stored when it did keep it.
        qCWarning(lcWebData) << "the post of number" << seq << "was answered with another number:"
                             << answer.value(QStringLiteral("data")).toVariant().toString().left(LoggedBodyBytes)
                             << "; it is sent again";
        return PostOutcome::NoAnswer;
    }
    return PostOutcome::Stored;
}

// The batch state outlives a loop turn: count above 0 means a batch is in hand, and seq above 0
// means it already has a number. A retry therefore resumes at the step that failed.
void KcSendThread::run()
{
    renewManager();
    int delay = m_settings.retryDelayMs;
    QString text;
    int count = 0;
    QString batchRoom;
    qint64 seq = 0;
    int attempts = 0;

    while (m_running) {
        if (count == 0) {
            text = m_queue.takeBatch(&count, MaxBatchMessages, &batchRoom);
            if (count == 0)
                continue; // woken by stop()
            seq = 0;
            attempts = 0;
            delay = m_settings.retryDelayMs;
        }

        bool networkFailure = false;
        if (seq <= 0) {
            // The number is remembered before the post, so isOwnNumber() knows it before any
            // request carrying the batch has gone out.
            seq = fetchSerialNumber(&networkFailure);
            if (seq > 0)
                remember(seq, text);
        }
        PostOutcome outcome = PostOutcome::NoAnswer;
        if (seq > 0 && m_running)
            outcome = postMessage(seq, text, batchRoom, &networkFailure);
        if (!m_running)
            break;
        ++attempts;

        if (outcome == PostOutcome::Stored) {
            if (attempts > 1)
                qCInfo(lcWebData) << "batch of" << count << "message(s) stored as number" << seq << "after" << attempts << "attempts";
            m_queue.release(count);
            count = 0;
            emit sigSentMsgResult(seq);
            emit sigSerialNum(seq);
            continue;
        }
        // Each failed post reports -1; an attempt that got no number reports nothing.
        if (seq > 0)
            emit sigSentMsgResult(-1);
        if (outcome == PostOutcome::TooLarge) {
            qCWarning(lcWebData) << "dropped a batch of" << count << "message(s) that the service cannot take";
            m_queue.release(count);
            count = 0;
            continue;
        }
        // Zero makes the next turn fetch a fresh number for the same text.
        if (outcome == PostOutcome::Refused)
            seq = 0;

        if (networkFailure) {
            // An unclassified network failure: start over with a new network manager.
            qCInfo(lcWebData) << "network failure; renewing the sender's connection in" << m_settings.networkRestartDelayMs << "ms";
            // The longer wait wins: with a restart delay of 5000 and a current delay of 2000 it is
            // 5000 ms, and with 8000 it is 8000 ms.
            if (!pause(qMax(m_settings.networkRestartDelayMs, delay)))
                break;
            renewManager();
        } else {
            qCInfo(lcWebData) << "batch of" << count << "message(s) not stored yet; next attempt in" << delay << "ms";
            if (!pause(delay))
                break;
        }
        // Starting at 1000 with a maximum of 5000, the pauses are 1000, 2000, 4000 and then 5000
        // ms; the next batch starts at the first value again.
        delay = qMin(delay * 2, m_settings.retryMaxDelayMs);
    }

    // size() leaves out objects already taken, so the batch still in hand is added through count.
    const int dropped = count + m_queue.size();
    if (dropped > 0)
        qCWarning(lcWebData) << "sender stopped with" << dropped << "message(s) not confirmed as stored";
    // Deleted here, in the thread that created it, before that thread ends.
    delete m_manager;
    m_manager = nullptr;
}
