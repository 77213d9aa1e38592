// A worker of the scale benchmark: started by bench_scale, which writes the set-up (the broker,
// the service, the relay's password and the accounts of its course groups: secrets travel on
// standard input, never on the command line) and then the start of the load.
#include "kcscaleconstants.h"
#include "kcscaleworker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaObject>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    KcScaleWorker worker;

    std::string line;
    if (!std::getline(std::cin, line)) {
        std::printf("%s no set-up\n", KcScaleConstants::ErrorWord);
        return 1;
    }
    const QJsonDocument setup = QJsonDocument::fromJson(QByteArray::fromStdString(line));
    if (!setup.isObject() || !worker.setUp(setup.object()))
        return 1;

    // Commands arrive while the event loop runs; the reader hands each to it.
    std::thread reader([&worker] {
        std::string command;
        while (std::getline(std::cin, command)) {
            const QString text = QString::fromStdString(command);
            QMetaObject::invokeMethod(&worker, [&worker, text] { worker.command(text); }, Qt::QueuedConnection);
        }
    });
    reader.detach();
    return app.exec();
}
