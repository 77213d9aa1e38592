#pragma once

#include "facet_global.h"

#include <QPixmap>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// A small icon beside a text, in one row; the message box's info lines.
class FACET_EXPORT KcPixmapLabel : public QWidget
{
    Q_OBJECT
public:
    KcPixmapLabel(QWidget* parent, QPixmap picture, QString text, double scale);

    void setSpacing(int spacing);

private:
    QString m_text;
    QPixmap m_picture;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QHBoxLayout* m_layout = nullptr;
    double m_scale;
};
