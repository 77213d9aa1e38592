#pragma once

#include "kcappenvironment_global.h"

#include <QString>

// The rules both programs start from: where the Environment folder lies beside the program, the
// search paths into it, and the scale factor and font size for the primary screen's width.
class KCAPPENVIRONMENT_EXPORT KcAppEnvironment
{
public:
    struct ScaleChoice
    {
        double scaleFactor = 1.0;
        int fontPixelSize = 14;
    };

    // 2.0 from 3840 px, 0.8 up to 1366 px, else 1.0.
    static ScaleChoice scaleForWidth(int availableWidth);
    // The primary screen's available width; 0 without a screen.
    static int primaryAvailableWidth();
    // "./Environment/" when that folder exists beside the program, else "../../Environment/".
    static QString environmentFolder(const QString& appFolder);
    static QString joinPath(const QString& folder, const QString& relative);
    // The absolute Environment folder of a program folder.
    static QString environmentPath(const QString& appFolder);
    // "envDir", "imageDir", "audioDir" and "translationsDir" into the Environment folder.
    static void addSearchPaths(const QString& environmentPath);
};
