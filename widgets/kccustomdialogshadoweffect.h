#pragma once

#include "facet_global.h"

#include <QColor>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QGraphicsDropShadowEffect;

// Frameless, application-modal dialog frame: a white rounded panel, optionally with a soft drop
// shadow in a transparent border, that the user drags by its background.
class FACET_EXPORT KcCustomDialogShadowEffect : public QWidget
{
    Q_OBJECT
public:
    KcCustomDialogShadowEffect(QWidget* parent, bool shadow);

    void setCenterWidget(QWidget* widget);
    void setBaseWidgetColor(const QString& color);
    void setCenterWidgetNoRadius();
    void setShadowColor(QColor color);
    void setShadowValid(bool valid);

    // How far the window moves on an activation change: max(2, 2 x scale).
    int nudgeDistance() const;
    // Applies one activation change (what WM_NCACTIVATE reports on Windows); true when it moved.
    bool applyActivation(bool active);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void changeEvent(QEvent* event) override;

    double scale() const { return m_scale; }

private:
    void buildShadowVariant();
    void buildPlainVariant();

    double m_scale = 1.0;
    QGraphicsDropShadowEffect* m_shadowEffect = nullptr;
    QBoxLayout* m_contentLayout = nullptr;
    QFrame* m_background = nullptr;
    bool m_dragging = false;
    bool m_shadowValid = false;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_nudged = false;
};
