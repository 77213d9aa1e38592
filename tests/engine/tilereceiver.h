#pragma once

#include <kcframeref.h>

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <functional>

// The local tile's stand-in: every picture's presence and flag, and a copy of the last one.
class TileReceiver : public QObject
{
    Q_OBJECT

public:
    QList<bool> hasPicture;
    QList<bool> normal;
    QByteArray last;
    QSize lastSize;
    // With a namer: "streamed <name>" or "plain <name>" for each picture, by its flag, and the
    // texts of note() in between, in the order they reached the tile.
    std::function<QString(const QByteArray&, const QSize&)> namer;
    QStringList events;

    void clear()
    {
        hasPicture.clear();
        normal.clear();
        last.clear();
        lastSize = QSize();
        events.clear();
    }

    // Clears, and ignores the pictures already queued to the tile (those of an earlier case):
    // only pictures sent after this call count. They reach the tile behind the marker posted
    // here, which opens it again.
    void begin()
    {
        clear();
        m_open = false;
        QMetaObject::invokeMethod(this, [this] { m_open = true; }, Qt::QueuedConnection);
    }
    bool isOpen() const { return m_open; }

    // Call in the tile's thread, or queue it there to mark a moment among the pictures.
    void note(const QString& text)
    {
        if (m_open)
            events.append(text);
    }

public slots:
    void slotFrame(KcFrameRef frame)
    {
        if (!m_open)
            return;
        hasPicture.append(!frame.isNull());
        normal.append(frame.isNormalData());
        if (!frame.isNull()) {
            last = QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.byteCount()));
            lastSize = QSize(int(frame.width()), int(frame.height()));
        }
        if (namer) {
            QString name = QStringLiteral("none");
            if (!frame.isNull()) {
                const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(frame.data()),
                                                                 int(frame.byteCount()));
                name = namer(bytes, QSize(int(frame.width()), int(frame.height())));
            }
            events.append((frame.isNormalData() ? QStringLiteral("streamed ") : QStringLiteral("plain ")) + name);
        }
    }

private:
    bool m_open = true;
};
