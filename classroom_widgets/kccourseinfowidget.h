#pragma once

#include "kcfacet_global.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;

// The listener window's course page: a picture covering the window until the class view opens.
class KCFACET_EXPORT KcCourseInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcCourseInfoWidget(double scale, QWidget* parent = nullptr);

    // The page's browser is not built: these change nothing.
    void loadCef(QString url);
    void unloadCef(bool release);

signals:
    void signalCoursePageClicked();

private:
    QObject* getCefInstance();

    double m_scale;
    QWidget* m_backWidget = nullptr;
    QHBoxLayout* m_backLayout = nullptr;
    QString m_url;
    QObject* m_cef = nullptr;
    QWidget* m_cefView = nullptr;
};
