#pragma once

#include "kcscenariospeaker_global.h"

#include <QObject>
#include <QRect>

// The screens the speaker screen lays itself out on: count, geometry and available geometry by
// index, and a signal when screens come, go or change size. The speaker widgets read screens only
// through instance(), so a second screen can be plugged and unplugged without the desktop.
class KCSCENARIOSPEAKER_EXPORT KcScreenLayout : public QObject
{
    Q_OBJECT

public:
    explicit KcScreenLayout(QObject* parent = nullptr);
    ~KcScreenLayout() override;

    // The layout in use: the one set last, else one over Qt's screens (created on first use).
    static KcScreenLayout* instance();
    // Makes layout the one in use (null: back to Qt's screens); the caller keeps ownership.
    static void setInstance(KcScreenLayout* layout);

    virtual int screenCount() const = 0;
    // An empty rectangle for an index that names no screen.
    virtual QRect geometry(int index) const = 0;
    virtual QRect availableGeometry(int index) const = 0;

signals:
    // A screen was added or removed, or one changed its geometry.
    void signalScreensChanged();
};
