#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The title bar of the home menu's pages: caption on the left, the dialog close button on the right.
class KcMenuTitleBar : public QWidget
{
    Q_OBJECT
public:
    KcMenuTitleBar(const QString& caption, int designWidth, double scale, QWidget* parent);

    QPushButton* closeButton() const { return m_closeButton; }

private:
    QLabel* m_caption = nullptr;
    QPushButton* m_closeButton = nullptr;
};
