#pragma once

#include <kcframeref.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>

// The local tile's stand-in: every picture's presence and flag, and a copy of the last one.
class TileReceiver : public QObject
{
    Q_OBJECT

public:
    QList<bool> hasPicture;
    QList<bool> normal;
    QByteArray last;
    QSize lastSize;

    void clear()
    {
        hasPicture.clear();
        normal.clear();
        last.clear();
        lastSize = QSize();
    }

public slots:
    void slotFrame(KcFrameRef frame)
    {
        hasPicture.append(!frame.isNull());
        normal.append(frame.isNormalData());
        if (!frame.isNull()) {
            last = QByteArray(reinterpret_cast<const char*>(frame.data()), int(frame.byteCount()));
            lastSize = QSize(int(frame.width()), int(frame.height()));
        }
    }
};
