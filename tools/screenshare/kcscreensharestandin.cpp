/*
 * Once start() has succeeded, everything runs from the Qt event loop, driven by the endpoint's
 * messages and a repeating timer. Both the start argument and the segment's text go through
 * takeRecord(), which keeps nothing but the parent process id, and checkParent() polls that id.
 * Each input is noted before it is acted on, so the record file also shows input that is then
 * rejected.
 */
#include "kcscreensharestandin.h"

#include <kchandoversegment.h>
#include <kcmessageendpoint.h>
#include <kcprocesses.h>
#include <kcwindowmessages.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>
#include <QtDebug>

namespace {

constexpr char kSegmentName[] = "data";
constexpr int kParentCheckMs = 200;

} // namespace

KcScreenShareStandIn::KcScreenShareStandIn(const QString& recordFile, QObject* parent)
    : QObject(parent)
    , m_recordFile(recordFile)
    , m_endpoint(new KcMessageEndpoint(this))
    , m_segment(new KcHandOverSegment(QString::fromLatin1(kSegmentName)))
    , m_parentWatch(new QTimer(this))
{
    connect(m_endpoint, &KcMessageEndpoint::messageReceived, this, &KcScreenShareStandIn::onMessage);
    connect(m_parentWatch, &QTimer::timeout, this, &KcScreenShareStandIn::checkParent);
}

KcScreenShareStandIn::~KcScreenShareStandIn()
{
    // The segment is created without a parent, so it is deleted by hand; the endpoint and the
    // timer are children of this object and go with it.
    delete m_segment;
}

bool KcScreenShareStandIn::start(const QByteArray& argument)
{
    // With this option one invalid character gives an empty array instead of a partly decoded one;
    // the parse then fails and start() returns false.
    const QByteArray text = QByteArray::fromBase64(argument, QByteArray::AbortOnBase64DecodingErrors);
    QJsonObject line{{"kind", "argument"}, {"argument", QString::fromLatin1(argument)}};
    line.insert("text", QString::fromLocal8Bit(text));
    note(line);
    takeRecord(text);
    if (m_parentPid <= 0) {
        qWarning() << "KcScreenShare: the argument holds no hand-over record";
        return false;
    }
    if (!m_endpoint->open())
        return false;
    m_parentWatch->start(kParentCheckMs);
    return true;
}

void KcScreenShareStandIn::takeRecord(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonObject record = QJsonDocument::fromJson(text, &error).object();
    // Unreadable text leaves the parent id of an earlier record in place.
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "KcScreenShare: unreadable record:" << error.errorString();
        return;
    }
    // Going through a variant accepts the id as a number or as a string of digits, 4120 or "4120";
    // a missing key gives 0, which start() refuses.
    m_parentPid = record.value("parent_process_id").toVariant().toLongLong();
}

void KcScreenShareStandIn::onMessage(const QByteArray& name)
{
    note({{"kind", "message"}, {"name", QString::fromLatin1(name)}});
    if (name == KcWindowMessages::ScreenShareStop) {
        QCoreApplication::quit();
        return;
    }
    if (name != KcWindowMessages::ScreenShareInit)
        return;
    const QByteArray bytes = m_segment->read();
    // The segment holds a QString in QDataStream's own format, a length followed by UTF-16 text,
    // not plain JSON; that is why the raw bytes are noted in Base64 beside the decoded text.
    QDataStream stream(bytes);
    QString text;
    stream >> text;
    note({{"kind", "segment"}, {"bytes", QString::fromLatin1(bytes.toBase64())}, {"text", text}});
    takeRecord(text.toUtf8());
}

void KcScreenShareStandIn::checkParent()
{
    if (!KcProcesses::isPidAlive(m_parentPid)) {
        note({{"kind", "parentGone"}});
        QCoreApplication::quit();
    }
}

void KcScreenShareStandIn::note(const QJsonObject& line)
{
    if (m_recordFile.isEmpty())
        return;
    QFile file(m_recordFile);
    // Opened and closed for each line, so lines already written outlast a sudden end of the
    // process.
    if (!file.open(QIODevice::Append)) {
        qWarning() << "KcScreenShare: cannot write" << m_recordFile;
        return;
    }
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}
