#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// Checks that a screenshot shows, at a widget's place, what that widget must show: the expected
// text or button is drawn apart, by a fresh widget of the same kind, look and size, and compared
// pixel by pixel with the screenshot's region. A blank page, another page or another text fails.
class KcRegionCheck
{
public:
    // shot: the grab of root; the widgets checked are children of root.
    KcRegionCheck(const QImage& shot, QWidget* root);

    // The label's place shows expectedText as that label draws text. Empty when it does;
    // otherwise what differs, for the failure message.
    QString label(QWidget* label, const QString& expectedText) const;
    // The push button's place shows a button of that look with expectedText.
    QString button(QWidget* button, const QString& expectedText) const;

private:
    QRect regionOf(QWidget* widget) const;
    QString compare(QWidget* widget, QWidget* fresh) const;

    QImage m_shot;
    QWidget* m_root = nullptr;
};
