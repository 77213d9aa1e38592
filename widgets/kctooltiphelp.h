#pragma once

#include "facet_global.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QTimer;

// A dark message bubble inside a parent widget, centred or at a point, held for about 1.3 s and
// then faded out over about 0.3 s.
class FACET_EXPORT KcToolTipHelp : public QWidget
{
    Q_OBJECT

public:
    // No parent: give it one with setParent(QWidget*) before the first message.
    KcToolTipHelp();

    // The process-wide bubble, made on first use. It goes with the widget it was last given to
    // (or at the end of the application); the next call then makes a new one.
    static KcToolTipHelp* Instance();

    // Shows text (nothing for an empty one) at globalPos, or centred in the parent when null;
    // fitToText sizes the bubble to the text.
    void SetMesseage(const QString& text, const QPoint* globalPos, bool fitToText);
    // Hides the bubble now.
    void stopToast();

    // The label's style sheet for the current phase (the fade's alpha counts down).
    QString labelStyleSheet() const;
    bool isWordWrapped() const;

private:
    void slotHoldStep();
    void slotFadeStep();
    void centreInParent();
    int scaled(double design) const;

    QPointer<QWidget> m_centringParent;
    QTimer* m_holdTimer = nullptr;
    QTimer* m_fadeTimer = nullptr;
    int m_counter = 200;
    QFrame* m_frame = nullptr;
    QLabel* m_label = nullptr;
    QHBoxLayout* m_innerLayout = nullptr;
    double m_scale = 1.0;
};
