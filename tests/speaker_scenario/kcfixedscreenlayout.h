#pragma once

#include <kcscreenlayout.h>

#include <QList>
#include <QRect>

// Screens a test chooses: plug and unplug them at will; each change is announced as Qt's would be.
class KcFixedScreenLayout : public KcScreenLayout
{
    Q_OBJECT

public:
    explicit KcFixedScreenLayout(QList<QRect> screens = {}, QObject* parent = nullptr)
        : KcScreenLayout(parent)
        , m_screens(std::move(screens))
    {
    }

    void plug(const QRect& geometry)
    {
        m_screens.append(geometry);
        emit signalScreensChanged();
    }
    void unplug(int index)
    {
        if (index >= 0 && index < m_screens.size()) {
            m_screens.removeAt(index);
            emit signalScreensChanged();
        }
    }

    int screenCount() const override { return m_screens.size(); }
    QRect geometry(int index) const override { return m_screens.value(index); }
    // No panels on a test screen: all of it is available.
    QRect availableGeometry(int index) const override { return m_screens.value(index); }

private:
    QList<QRect> m_screens;
};
