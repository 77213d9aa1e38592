#pragma once

#include <ikcuser.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

// What the classroom widget tests share: the scale factor, the pictures the build makes, mouse
// events at global points, and a user that answers its record.
namespace ClassroomTest {

inline void useBuiltPictures()
{
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
}

inline void setScale(double scale)
{
    qApp->setProperty("scalefactor", scale);
}

// Sends a mouse event at a global point straight to the widget.
inline void mouseAt(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons held,
                    Qt::MouseButton button = Qt::NoButton)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The label shows the picture at path as read at the label's picture size.
inline bool showsPicture(const QLabel* label, const QString& path)
{
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return false;
    QImageReader reader(path);
    reader.setScaledSize(shown.size());
    // Both premultiplied, as a pixmap keeps them.
    const QImage expected = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !expected.isNull() && shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == expected;
}

// A classroom user whose record the test sets; the rest answers neutral values.
class FakeUser : public QObject, public IKcUser
{
    Q_OBJECT

public:
    explicit FakeUser(QJsonObject info = {})
        : m_info(info)
    {
    }
    QObject* getObject() override { return this; }
    void setUserInfo(const QJsonObject& record) override { m_info = record; }
    QJsonObject getUserInfo() override { return m_info; }
    int getRole() override { return 1; }
    int setRole(const int&) override { return 0; }
    void setNetworkQuality(const NetworkQuality&) override {}
    NetworkQuality getNetworkQuality() override { return {}; }
    QString getName() override { return {}; }
    int getUid() override { return 200102; }
    UserStatus getStatus() override { return UserStatusActive; }
    void setStatus(const UserStatus&) override {}
    bool setupVideoView(WId) override { return false; }
    int setHandup(bool) override { return 0; }
    bool isHandup() override { return false; }
    int switchRole(const int&) override { return 0; }
    int isAudience() override { return 1; }
    int sendMessage(const QJsonObject&) override { return 0; }
    bool muteAudio(const bool&) override { return true; }
    bool muteVideo(const bool&) override { return true; }
    bool isVideoMuted() override { return false; }
    bool isAudioMuted() override { return false; }
    bool setHighVideoStream(const bool&) override { return true; }
    void receiveVideoFrame(const VideoFrame*, const bool&) override {}
    int setSignalInfo(const QJsonObject&) override { return 0; }
    void setInteractive(bool) override {}
    int setVideoSourceList(const QStringList&) override { return 0; }
    int switchVideoSource(const QString&, bool) override { return 0; }
    QStringList getVideoSourceList() override { return {}; }
    QString getCurrentVideoSource() override { return {}; }
    bool setCurrentVideoSource(const QString&) override { return false; }
    void rotateVideo(const int&) override {}
    QString getPreviousVideoSource() override { return {}; }

signals:
    void signlOnRecevieVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame);
    void signalNetworkQuality(NetworkQuality quality);
    void signalUserStatus(UserStatus status);

private:
    QJsonObject m_info;
};

} // namespace ClassroomTest
