/*
 * Passes the stored scene along with each signal, so one slot can serve several boxes and tell
 * them apart.
 */
#include "kccombobox.h"

KcComboBox::KcComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void KcComboBox::setCurScene(const QString& scene)
{
    m_scene = scene;
    // Calling this again would add a second connection and report each choice twice.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &KcComboBox::slotCurrentDeviceChanged);
}

void KcComboBox::slotCurrentDeviceChanged(int index)
{
    emit signalActivated(index, m_scene);
}

void KcComboBox::wheelEvent(QWheelEvent*)
{
}

void KcComboBox::showPopup()
{
    emit signalDownArrow(true, m_scene);
    QComboBox::showPopup();
}

void KcComboBox::hidePopup()
{
    emit signalDownArrow(false, m_scene);
    QComboBox::hidePopup();
}
