#pragma once

#include <kctoastwidget.h>
#include <rtcdeviceregistry.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

// What the settings pages' tests share: the device settings file on disk and the toasts shown.
namespace DeviceSettings {

using Items = QMap<QString, QString>;

// The file the settings manager keeps in the first "configDir" search path.
inline QString filePath(const QString& configDir)
{
    return QDir(configDir).filePath(QStringLiteral("VaronClass.xml"));
}

// A settings file holding only these items.
inline bool writeItems(const QString& configDir, const Items& items)
{
    QDir().mkpath(configDir);
    QFile file(filePath(configDir));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Configuration><Settings Version=\"2.0\">";
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        xml += "<item name=\"" + it.key().toUtf8() + "\" value=\"" + it.value().toUtf8() + "\"/>";
    return file.write(xml + "</Settings></Configuration>\n") > 0;
}

// Every item of the file as it is on disk.
inline Items readItems(const QString& configDir)
{
    Items items;
    QFile file(filePath(configDir));
    if (!file.open(QIODevice::ReadOnly))
        return items;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("item"))
            items[xml.attributes().value("name").toString()] = xml.attributes().value("value").toString();
    }
    return items;
}

inline QList<kcrtc::RtcDevice> devices(const QStringList& ids, const QString& namePrefix)
{
    QList<kcrtc::RtcDevice> list;
    for (const QString& id : ids)
        list.append({id, namePrefix + id.right(1)});
    return list;
}

// The texts of the toasts on screen.
inline QStringList shownToasts()
{
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<KcToastWidget*>(window)) {
            if (toast->isVisible())
                texts << toast->findChild<QLabel*>()->text();
        }
    }
    return texts;
}

inline void closeToasts()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<KcToastWidget*>(window))
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace DeviceSettings
