#pragma once

#include <QPoint>
#include <QVector>
#include <QWidget>

class QLabel;

// In a namespace of its own: the widget library has a tool button of the same name, and every
// symbol is exported, so one would silently replace the other.
namespace kcfacet {

// A picture over a caption that clicks, or drags its bar when the press moves further than a few
// pixels. Pictures by role: 0 normal, 1 hover or pressed, 2 disabled or selected.
class KcToolButton : public QWidget
{
    Q_OBJECT

public:
    KcToolButton(double scale, QWidget* parent);

    // Takes the pictures (when they differ from the current ones) and the translated caption.
    void setImages(const QVector<QString>& images, const QString& text);
    // Replaces the normal picture and shows it; nothing while no pictures are set.
    void setNormalImage(const QString& path);
    void setButtonEnabled(bool enabled);
    void setTextSelected(bool selected);
    // Shows the selected look without changing the selected flag.
    void showSelected(bool on);
    void setHoverEnabled(bool on);

    bool isButtonEnabled() const { return m_enabled; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* textLabel() const { return m_textLabel; }

signals:
    void signalButtonClicked();
    // The point the button's parent should move to for the drag to follow the cursor.
    void signalButtonMoved(QPoint point);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateHoverState(bool hovered);
    void showPicture(int role);
    void setCaptionBlue(bool blue);

    double m_scale;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QVector<QString> m_images;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_enabled = true;
    bool m_hoverEnabled = true;
    bool m_selected = false;
    QPoint m_pressPoint;
};

} // namespace kcfacet
