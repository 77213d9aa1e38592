// Calls of the home screen's course page over its script bridge: the input is the JSON the web
// channel carries, [method, argument, ...], plus the page's query text. An entered course carries
// the page's uid and type.
#include "kcactionmanager.h"
#include "kcbasecustomaction.h"
#include "kccefcallback.h"
#include "kccentercefwidget.h"
#include "kccoursepageconstants.h"
#include "kcfuzzapp.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Stands in for the scenario switch: keeps the course it was asked to enter.
class EnterRecorder : public KcBaseCustomAction
{
public:
    using KcBaseCustomAction::KcBaseCustomAction;
    void triggerAction(const QJsonObject& info) override
    {
        course = info;
        triggered = true;
    }
    QJsonObject course;
    bool triggered = false;
};

struct CoursePage
{
    CoursePage()
        : actions(nullptr, nullptr)
        , center(nullptr, 1.0)
        , enter(new EnterRecorder(nullptr))
    {
        enter->setID(QLatin1String(KcCoursePageConstants::EnterClassRoomAction));
        actions.addAction(enter);
        center.setActionManager(&actions);
        // As the page area does with the page's calls; links are left out: they would open a browser.
        QObject::connect(&callBack, &KcCefCallBack::signalInvokeMethodNotify, &center,
                         [this](int, int, const QString& method, const QVariantList& arguments) {
                             if (method == QLatin1String(KcCoursePageConstants::MethodCourseEnter))
                                 center.enterCourse(arguments);
                         });
    }
    KcActionManager actions;
    KcCefCallBack callBack;
    KcCenterCefWidget center;
    EnterRecorder* enter;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure(true);
    static CoursePage* const page = new CoursePage;
    const QString text = KcFuzzApp::text(data, size);
    page->callBack.queryMethodNotify(text);

    const QJsonArray call = QJsonDocument::fromJson(text.toUtf8()).array();
    if (call.isEmpty())
        return 0;
    const QVariantList arguments = call.toVariantList().mid(1);
    page->enter->triggered = false;
    page->callBack.invokeMethodNotify(0, 0, call.first().toString(), arguments);
    if (page->enter->triggered) {
        KC_FUZZ_CHECK(page->enter->course.value("uid").toString() == arguments.at(0).toString());
        KC_FUZZ_CHECK(page->enter->course.value("type").toInt() == arguments.at(1).toInt());
    }
    return 0;
}
