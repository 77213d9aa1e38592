#pragma once

#include "facet_global.h"

#include <QString>
#include <QWidget>

class QLabel;
class QMovie;
class QVBoxLayout;

// The page a video tile shows instead of the picture while the network is down (and a loading
// look), in a compact form for small tiles and a large one.
class FACET_EXPORT KcNetWorkAnomaly : public QWidget
{
    Q_OBJECT

public:
    explicit KcNetWorkAnomaly(QWidget* parent = nullptr);

    void initWidget();
    // small: the compact look used inside small tiles.
    void showNetWorkError(bool small);
    void showUpdateNetWork(bool small);

private:
    int scaled(double design) const;
    QString labelStyle(double designFontSize) const;

    double m_scale = 1.0;
    QString m_styleTemplate;
    QLabel* m_pictureLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    QMovie* m_loadingMovie = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
