#pragma once

#include <QWidget>

class IKcNetWorkManager;

// STAND-IN until the sign-in chain is built: the least the start-up needs. It reports a
// successful sign-in on the next turn of the event loop, without any request.
class KcLogin : public QWidget
{
    Q_OBJECT
public:
    explicit KcLogin(QWidget* parent = nullptr);
    ~KcLogin() override;

    void startLogin(IKcNetWorkManager* manager);

signals:
    void sigLoginSucessed(bool);

private:
    IKcNetWorkManager* m_networkManager = nullptr;
};
