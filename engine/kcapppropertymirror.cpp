/*
 * Keeps three application properties in atomics so that threads other than the application's own
 * can read them. ensureInstalled creates the one mirror, refresh copies the properties in, and an
 * event filter on the application object repeats the copy when one of them changes. The static
 * getters read the mirror, or the property table itself while no mirror exists.
 */
#include "kcapppropertymirror.h"

#include "kcengineconstants.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QThread>
#include <QVariant>

std::atomic<KcAppPropertyMirror*> KcAppPropertyMirror::s_instance {nullptr};

KcAppPropertyMirror::KcAppPropertyMirror()
    : QObject(QCoreApplication::instance())
{
    // Properties set before the filter is in place send it no event, so their values are copied
    // once here.
    refresh();
    QCoreApplication::instance()->installEventFilter(this);
}

KcAppPropertyMirror::~KcAppPropertyMirror()
{
    s_instance.store(nullptr);
}

void KcAppPropertyMirror::ensureInstalled()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (s_instance.load() || !app || QThread::currentThread() != app->thread())
        return;
    // Published only after the constructor has filled the values, so a reader on another thread
    // does not meet the defaults. The application object, as parent, deletes the mirror.
    s_instance.store(new KcAppPropertyMirror());
}

void KcAppPropertyMirror::refresh()
{
    const QCoreApplication* app = QCoreApplication::instance();
    m_uid = app->property(KcEngineConstants::kPropUid).toString().toInt();
    m_externVideoStop = app->property(KcEngineConstants::kPropExternVideoStop).toBool();
    m_isSpeaker = app->property(KcEngineConstants::kPropIsSpeaker).toBool();
}

bool KcAppPropertyMirror::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event after the property has changed, so refresh reads the new value.
    // Returning false lets the event travel on.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name == KcEngineConstants::kPropUid || name == KcEngineConstants::kPropExternVideoStop
            || name == KcEngineConstants::kPropIsSpeaker)
            refresh();
    }
    return false;
}

int KcAppPropertyMirror::uid()
{
    if (KcAppPropertyMirror* mirror = s_instance.load())
        return mirror->m_uid.load();
    return qApp ? QCoreApplication::instance()->property(KcEngineConstants::kPropUid).toString().toInt() : 0;
}

bool KcAppPropertyMirror::externVideoStop()
{
    if (KcAppPropertyMirror* mirror = s_instance.load())
        return mirror->m_externVideoStop.load();
    return qApp && QCoreApplication::instance()->property(KcEngineConstants::kPropExternVideoStop).toBool();
}

bool KcAppPropertyMirror::isSpeaker()
{
    if (KcAppPropertyMirror* mirror = s_instance.load())
        return mirror->m_isSpeaker.load();
    return qApp && QCoreApplication::instance()->property(KcEngineConstants::kPropIsSpeaker).toBool();
}
