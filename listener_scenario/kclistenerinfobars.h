#pragma once

#include <QString>

class IKcUser;
class QLabel;
class QPushButton;
class QWidget;

// The two bars across the top of the listener screen: the speaker classroom's school, teacher and
// phone on the left; this classroom's network-quality icon and audio state on the right. The
// widgets belong to the window they are built into.
class KcListenerInfoBars
{
public:
    // Lays the bars out at the top of window.
    void build(QWidget* window, double scale);

    void fillSpeakerInfo(IKcUser* speaker);
    void updateAudioButton(bool muted);
    // The icon for the mean of sending and receiving quality.
    void showQuality(int mean);
    void setVisible(bool visible);

    // The icon picture for a mean quality (0 unknown, 1 best ... 6 down).
    static QString qualityIcon(int mean);

    QWidget* speakerInfoWidget() const { return m_speakerInfo; }
    QWidget* listenerInfoWidget() const { return m_listenerInfo; }
    QLabel* schoolLabel() const { return m_schoolLabel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* mobileLabel() const { return m_mobileLabel; }
    QPushButton* signalButton() const { return m_signalButton; }
    QPushButton* audioButton() const { return m_audioButton; }

private:
    QLabel* makeLabel(QWidget* parent, const QString& text) const;

    double m_scale = 1.0;
    QWidget* m_speakerInfo = nullptr;
    QWidget* m_listenerInfo = nullptr;
    QLabel* m_schoolLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_mobileLabel = nullptr;
    QPushButton* m_signalButton = nullptr;
    QPushButton* m_audioButton = nullptr;
};
