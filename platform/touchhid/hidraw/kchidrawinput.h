#pragma once

#include "ikcrawinput.h"
#include "kchidraw_global.h"

#include <QString>

#include <functional>

// Raw input over hidraw: devices from sysfs (class/hidraw), reports from their /dev nodes.
class KCHIDRAW_EXPORT KcHidrawInput : public IKcRawInput
{
public:
    // Opens a node for reading, non-blocking; a descriptor, or -1.
    using NodeOpener = std::function<int(const QString& nodePath)>;

    explicit KcHidrawInput(const QString& sysRoot = QStringLiteral("/sys"), const QString& devRoot = QStringLiteral("/dev"));

    // Tests put a socket in place of a node.
    void setNodeOpener(const NodeOpener& opener);

    bool deviceList(QVector<KcRawHidDevice>* devices) override;
    std::unique_ptr<IKcRawInputLoop> createLoop() override;

    static int openNode(const QString& nodePath);

private:
    QString m_sysRoot;
    QString m_devRoot;
    NodeOpener m_opener;
};
