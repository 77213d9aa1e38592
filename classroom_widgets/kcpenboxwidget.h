#pragma once

#include "kccanvaspopupbox.h"

#include <QMap>
#include <QString>

class IKcAction;
class KcPenPushButton;
class QPushButton;

// The pen's colours and widths: a choice sets "Color" or "Width" on the pen action, once per
// change. The choices stay until resetPenBox.
class KCFACET_EXPORT KcPenBoxWidget : public KcCanvasPopupBox
{
    Q_OBJECT

public:
    KcPenBoxWidget(double scale, bool topLevel, QWidget* parent);

    // The pen action (not owned); null leaves the choices without effect.
    void setAction(IKcAction* action);
    // Back to the thinnest width and black; the pen gets "#000000".
    void resetPenBox();

    KcPenPushButton* colorButton(const QString& name) const { return m_colorButtons.value(name); }
    QPushButton* widthButton(int index) const { return m_widthButtons.value(index); }
    QString currentColorButton() const { return m_currentColor; }
    int currentWidth() const { return m_currentWidth; }

private slots:
    void slotStrokeColor();
    void slotSetStrokeWidth();

private:
    void applyWidth(int width);
    void markWidth(QPushButton* selected);
    void setPenProperty(const char* name, const QVariant& value);

    IKcAction* m_action = nullptr;
    QMap<QString, KcPenPushButton*> m_colorButtons;
    QList<QPushButton*> m_widthButtons;
    QString m_currentColor;
    int m_currentWidth = 0;
};
