#include "kclogin.h"

#include <QDebug>
#include <QTimer>

KcLogin::KcLogin(QWidget* parent)
    : QWidget(parent)
{
}

KcLogin::~KcLogin() = default;

void KcLogin::startLogin(IKcNetWorkManager* manager)
{
    m_networkManager = manager;
    // The caller connects sigLoginSucessed right after this call; report on the next turn.
    QTimer::singleShot(0, this, [this] {
        qDebug() << "KcLogin (stand-in): sign-in reported as successful";
        emit sigLoginSucessed(true);
    });
}
