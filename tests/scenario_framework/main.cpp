#include <QApplication>

int runTstActions(int argc, char** argv);
int runTstUserActions(int argc, char** argv);
int runTstScenario(int argc, char** argv);
int runTstClassroomActions(int argc, char** argv);

// One executable for the framework's tests: each test class runs in turn.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runTstActions(argc, argv);
    failures += runTstUserActions(argc, argv);
    failures += runTstScenario(argc, argv);
    failures += runTstClassroomActions(argc, argv);
    return failures;
}
