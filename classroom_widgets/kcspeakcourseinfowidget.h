/*
 * Declares a header widget that receives class data and counts through plain setters and reports
 * user choices through signals. Its labels and buttons are children created in the constructor, so
 * the accessors return valid pointers for as long as the widget lives.
 */
#pragma once

#include "kcfacet_global.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The header of the speaker's control panel: logo, title, pin button, course number and the
// number of listener classrooms.
class KCFACET_EXPORT KcSpeakCourseInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcSpeakCourseInfoWidget(QWidget* parent = nullptr);

    // Reads only the course number from the record; the rest is ignored.
    void setClassData(QJsonObject record);
    void setListenerCount(const QString& count);
    // Unpins without redrawing the pin.
    void onClassOver();
    // The header shows no network state, so the value is dropped.
    void setNetStatus(bool online);

    QLabel* courseNumberLabel() const { return m_courseNumberLabel; }
    QLabel* listenerCountLabel() const { return m_listenerCountLabel; }
    QPushButton* fixButton() const { return m_fixButton; }

signals:
    void signalShowSetting();
    void signalWindowFixed(bool fixed);
    void signalOpenNetCanvas();

public slots:
    void slotSwitchVideo(QString videoScenario);
    void slotFixClicked();
    void slotNetCanvasClicked();

private slots:
    void switchVideoBtnEnable();

private:
    void initWidget();
    void drawPin();

    double m_scale;
    QLabel* m_courseNumberLabel = nullptr;
    QLabel* m_listenerCountLabel = nullptr;
    QPushButton* m_fixButton = nullptr;
    // The state the next drawPin call will show; between onClassOver and that call the picture can
    // differ from it.
    bool m_pinned = false;
    bool m_switching = false;
    QTimer* m_switchTimer = nullptr;
};
