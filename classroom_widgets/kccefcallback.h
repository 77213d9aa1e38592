#pragma once

#include <QObject>

// In a namespace of its own: the home screen has a class of the same name, and every symbol is
// exported, so one would silently replace the other.
namespace kcfacet {

// The course page's script callback; the page's browser is not built, so nothing creates it.
class KcCefCallBack : public QObject
{
    Q_OBJECT

public:
    explicit KcCefCallBack(QObject* parent = nullptr);

signals:
    void signalInvokeMethodNotify();
};

} // namespace kcfacet
