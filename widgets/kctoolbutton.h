#pragma once

#include "facet_global.h"

#include <QVector>
#include <QWidget>

class QLabel;

// In a namespace of its own: the classroom widgets library has a tool button of the same name,
// and every symbol is exported, so one would silently replace the other.
namespace facet {

// An icon-over-text button with hover, disabled and selected looks; icon set index 0 normal,
// 1 hover, 2 disabled or selected.
class FACET_EXPORT KcToolButton : public QWidget
{
    Q_OBJECT
public:
    KcToolButton(double scale, QWidget* parent);

    // The icon set (copied) and the already translated text under the icon.
    void setDataInfo(QVector<QString> icons, QString text);
    // Replaces the normal icon and shows it; nothing while no icon set is given.
    void renewIcon(QString path);
    void setButtonEnable(bool enabled);
    void setButtonTextStyle(bool selected);
    void setSelectedStatus(bool selected);

signals:
    void signalButtonClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showIcon(int index);
    void setTextColor(const char* color);

    double m_scale;
    bool m_enabled = true;
    bool m_selected = false;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QVector<QString> m_icons;
};

} // namespace facet
