/*
 * Calls six test runners one after another under a single QApplication and returns the sum of
 * their results, so the exit code is zero when every runner returns zero.
 */
#include "kctestroots.h"

#include <QApplication>

int runTstParameterOnlyActions(int argc, char** argv);
int runTstClearActions(int argc, char** argv);
int runTstAudioTestAction(int argc, char** argv);
int runTstMuteActions(int argc, char** argv);
int runTstFeedbackAction(int argc, char** argv);
int runTstExitAction(int argc, char** argv);

// The application actions' tests: each test class runs in turn, all under temporary roots.
int main(int argc, char** argv)
{
    // Made before the QApplication and destroyed after it, so the roots exist for its whole life.
    KcTestRoots roots;
    if (!roots.isValid())
        return 1;
    QApplication app(argc, argv);
    int failures = 0;
    failures += runTstParameterOnlyActions(argc, argv);
    failures += runTstClearActions(argc, argv);
    failures += runTstAudioTestAction(argc, argv);
    failures += runTstMuteActions(argc, argv);
    failures += runTstFeedbackAction(argc, argv);
    failures += runTstExitAction(argc, argv);
    return failures;
}
