#pragma once

#include "facet_global.h"

#include <QComboBox>

// A combo box tagged with a scene: it reports selections and the opening and closing of its
// drop-down together with the tag, and the mouse wheel never changes its selection.
class FACET_EXPORT KcComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit KcComboBox(QWidget* parent);

    // Stores the tag and starts reporting activations; once per box.
    void setCurScene(const QString& scene);

    // Each reports signalDownArrow first, so that a page flips its arrow picture in time.
    void showPopup() override;
    void hidePopup() override;

signals:
    void signalActivated(int index, const QString& sScene);
    void signalDownArrow(bool isDown, const QString& sScene);

protected slots:
    void slotCurrentDeviceChanged(int index);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QString m_scene;
};
