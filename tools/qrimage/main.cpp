/*
 * Writes the QR code of one command-line text to a PNG file, returning 2 for wrong usage and 1
 * when encoding or saving fails.
 */
#include "kcqrpicture.h"

#include <QCoreApplication>
#include <QtDebug>

namespace {
constexpr int kModulePixels = 8;
}

// kcqrimage <text> <picture.png>
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The list includes the program name, so 3 means two real arguments.
    if (arguments.size() != 3) {
        qWarning() << "usage: kcqrimage <text> <picture.png>";
        return 2;
    }
    const QImage picture = KcQrPicture::make(arguments.at(1).toUtf8(), kModulePixels);
    if (picture.isNull()) {
        qWarning() << "kcqrimage: the text cannot be encoded as a QR code";
        return 1;
    }
    if (!picture.save(arguments.at(2), "PNG")) {
        qWarning().noquote() << "kcqrimage: cannot write" << arguments.at(2);
        return 1;
    }
    return 0;
}
