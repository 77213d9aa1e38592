/*
 * Answers screen questions from QGuiApplication's live list and folds Qt's screen events into
 * signalScreensChanged. Nothing is cached, so an index must be looked up again after that signal.
 */
#include "kcqtscreenlayout.h"

#include <QGuiApplication>
#include <QScreen>

KcQtScreenLayout::KcQtScreenLayout(QObject* parent)
    : KcScreenLayout(parent)
{
    // Without a QGuiApplication there is nothing to connect to, and the object then reports no
    // changes.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // Watched before the signal goes out, so later geometry changes of the added screen are
        // reported too.
        watchScreen(screen);
        emit signalScreensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &KcScreenLayout::signalScreensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &KcScreenLayout::signalScreensChanged);
}

int KcQtScreenLayout::screenCount() const
{
    return QGuiApplication::screens().size();
}

QRect KcQtScreenLayout::geometry(int index) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // An index out of range gives a null rectangle, whose width and height are 0.
    return index >= 0 && index < screens.size() ? screens.at(index)->geometry() : QRect();
}

QRect KcQtScreenLayout::availableGeometry(int index) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens.at(index)->availableGeometry() : QRect();
}

void KcQtScreenLayout::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &KcScreenLayout::signalScreensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &KcScreenLayout::signalScreensChanged);
}
