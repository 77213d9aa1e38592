#pragma once

#include "kcscenariospeaker_global.h"

#include <QRect>
#include <QVector>
#include <QWidget>

class IKcUser;
class KcExtendScreenThumbnailWidget;
class QGridLayout;
class QVBoxLayout;

// The video wall on the second screen: a 2x2 grid of the remote classrooms (tile 0 the
// broadcaster, tiles 1-3 listeners), or one big tile of the classroom in an interaction. It has
// no controls; the teaching window tells it what to show.
class KCSCENARIOSPEAKER_EXPORT KcExtendScreenThumbnail : public QWidget
{
    Q_OBJECT

public:
    KcExtendScreenThumbnail(QWidget* parent, double scale);

    // The wall's scale for a second screen of this width.
    static double scaleForWidth(int width);
    // Builds a wall on the second screen of the screen layout: stores its scale as the
    // application's "extendScreenScale", sizes and places it there and builds it. Null with
    // fewer than two screens.
    static KcExtendScreenThumbnail* createForSecondScreen();

    void initWidget();
    void addUser(IKcUser* user);
    void clearUsers();
    void startInteractive(IKcUser* user);
    void endInteractive(IKcUser* user);
    // Shows newUser on every tile that shows oldUser's classroom; null users change nothing.
    void changeUser(IKcUser* oldUser, IKcUser* newUser);
    void setNetworkState(bool online);

    KcExtendScreenThumbnailWidget* bigTile() const { return m_bigTile; }
    QWidget* tileContainer() const { return m_tileContainer; }
    QRect screenRect() const { return m_screenRect; }

    // The grid tiles in order 0-3 (row i / 2, column i % 2).
    QVector<KcExtendScreenThumbnailWidget*> tiles;

private:
    int px(double design) const { return static_cast<int>(design * m_scale); }
    void showBigTile(IKcUser* user);

    double m_scale;
    QRect m_screenRect;
    QWidget* m_tileContainer = nullptr;
    QGridLayout* m_grid = nullptr;
    QVBoxLayout* m_outerLayout = nullptr;
    bool m_online = true;
    bool m_interacting = false;
    KcExtendScreenThumbnailWidget* m_bigTile = nullptr;
};
