#pragma once

#include <QHBoxLayout>
#include <QWidget>

// A row without margins or spacing that keeps one widget centred between two stretches.
inline QHBoxLayout* kcCentredRow(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}
