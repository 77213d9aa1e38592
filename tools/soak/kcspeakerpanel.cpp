/*
 * Presses a widget of the panel through the probe; when that is not answered with ok, it presses
 * the edge bar and sends the same request again.
 */
#include "kcspeakerpanel.h"

#include "kcprobeclient.h"

namespace {
const char PanelWindow[] = "KcThumbnail";
const char EdgeBar[] = "KcRightBar";
const char EdgeBarSurface[] = "backwidget";

bool answered(const QJsonObject& answer)
{
    return answer.value("ok") == QJsonValue(true);
}
} // namespace

namespace KcSpeakerPanel {

bool click(const KcProbeClient& probe, QJsonObject request)
{
    request.insert("cmd", "click");
    request.insert("window", PanelWindow);
    if (answered(probe.ask(request)))
        return true;
    // The bar's own answer is not looked at: the second try alone decides the result.
    probe.ask(QJsonObject{{"cmd", "click"}, {"window", EdgeBar}, {"name", EdgeBarSurface}});
    return answered(probe.ask(request));
}

} // namespace KcSpeakerPanel
