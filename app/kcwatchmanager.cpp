/*
 * Filters the program's events down to touch taps on text inputs and answers them with a delayed
 * keyboard start. watchEvent arms a single-shot timer, and handleTimeOut launches the keyboard
 * when it runs out. Whether the system needs this is determined once, at construction.
 */
#include "kcwatchmanager.h"

#include "kctouchkeyboard.h"

#include <QDebug>
#include <QMouseEvent>
#include <QTimer>

namespace {

bool nameIn(const char* name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (qstrcmp(name, candidate) == 0)
            return true;
    }
    return false;
}

} // namespace

KcWatchManager::KcWatchManager(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_keyboardWanted(keyboardWantedOn(KcSystemInfo::currentOsVersion()))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &KcWatchManager::handleTimeOut);
}

KcWatchManager::~KcWatchManager() = default;

QObject* KcWatchManager::getObject()
{
    return this;
}

void KcWatchManager::setWatchEnabled(bool enabled)
{
    m_enabled = enabled;
}

void KcWatchManager::watchEvent(QObject* receiver, QEvent* event)
{
    // Runs for every event of the program: the type test comes first and rules out nearly all.
    if (!event || event->type() != QEvent::MouseButtonRelease || !receiver || !m_enabled)
        return;
    // The cast is valid only because the type test above let nothing but mouse releases through.
    const Qt::MouseEventSource source = static_cast<QMouseEvent*>(event)->source();
    // Qt or the system synthesizes mouse events from touch; a real mouse click has another source
    // and is left out.
    if (source != Qt::MouseEventSynthesizedBySystem && source != Qt::MouseEventSynthesizedByQt)
        return;
    if (!isTextInput(receiver) || !m_keyboardWanted)
        return;
    // Starting a running timer restarts it, so two taps within 200 ms cause one keyboard start.
    m_timer->start(kKeyboardDelayMs);
}

bool KcWatchManager::isKeyboardPending() const
{
    return m_timer->isActive();
}

bool KcWatchManager::isTextInput(const QObject* receiver)
{
    const QMetaObject* meta = receiver->metaObject();
    if (nameIn(meta->className(),
               {"QLineEdit", "QTextEdit", "QPlainTextEdit", "LineEdit", "QQuickTextInput"}))
        return true;
    if (const QMetaObject* base = meta->superClass()) {
        if (nameIn(base->className(), {"QLineEdit", "QQuickTextInput"}))
            return true;
    }
    // A tap on a scrolling text edit reaches its viewport, a plain child widget, so the parent has
    // to be looked at too.
    if (const QObject* parent = receiver->parent()) {
        if (nameIn(parent->metaObject()->className(),
                   {"TextEdit", "KcMenuTextEdit", "QTextEdit", "QLineEdit"}))
            return true;
    }
    return false;
}

bool KcWatchManager::keyboardWantedOn(const KcSystemInfo::OsVersion& os)
{
    if (!os.isWindows10)
        return true;
    // Build 17133 still gets the keyboard started, 17134 does not.
    return KcSystemInfo::buildNumber(os.kernelVersion) < kFirstBuildWithOwnKeyboard;
}

void KcWatchManager::handleTimeOut()
{
    if (!KcTouchKeyboard::start())
        qDebug() << "KcWatchManager: no on-screen keyboard started";
    // After a timeout the single-shot timer is already idle; on a direct call of this slot, this
    // cancels a start still due.
    m_timer->stop();
}
