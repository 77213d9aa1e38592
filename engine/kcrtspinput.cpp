#include "kcrtspinput.h"

#include "kcenginelog.h"

#include <QCoreApplication>
#include <QUrl>
#include <QVariant>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <mutex>

namespace KcRtspInput {

namespace {

// What RTSP over TCP, plain or over TLS, opens beneath itself.
constexpr char kProtocols[] = "rtsp,rtsps,tcp,tls";

} // namespace

qint64 probeTimeoutUs()
{
    const QVariant setting =
        QCoreApplication::instance() ? QCoreApplication::instance()->property(kPropProbeTimeoutMs) : QVariant();
    if (!setting.isValid() || setting.toString().trimmed().isEmpty())
        return kProbeTimeoutUs;
    bool ok = false;
    const int ms = setting.toString().trimmed().toInt(&ok);
    if (!ok || ms <= 0 || ms > kProbeTimeoutMaxMs) {
        qCWarning(lcKcEngine).noquote() << kPropProbeTimeoutMs << "\"" + setting.toString().left(40) + "\""
                                        << "is not a time-out of 1 to" << kProbeTimeoutMaxMs << "ms; using"
                                        << kProbeTimeoutUs / 1000;
        return kProbeTimeoutUs;
    }
    return qint64(ms) * 1000;
}

bool isRtspAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps"));
}

QString loggable(const QString& url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("<invalid address>");
    return parsed.toString(QUrl::RemoveUserInfo);
}

int open(AVFormatContext** context, const QString& url, qint64 timeoutUs, InterruptCallback interrupt, void* opaque)
{
    static std::once_flag network;
    std::call_once(network, [] { avformat_network_init(); });
    *context = nullptr;
    if (!isRtspAddress(url)) {
        qCWarning(lcKcEngine) << "not an RTSP address, not opened:" << loggable(url);
        return AVERROR_PROTOCOL_NOT_FOUND;
    }
    *context = avformat_alloc_context();
    if (!*context)
        return AVERROR(ENOMEM);
    (*context)->interrupt_callback.callback = interrupt;
    (*context)->interrupt_callback.opaque = opaque;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    // The socket time-out; FFmpeg 5 names it "timeout" (formerly "stimeout").
    av_dict_set(&options, "timeout", QByteArray::number(timeoutUs).constData(), 0);
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    const QByteArray address = url.toLatin1();
    const int result = avformat_open_input(context, address.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        // A failed open has freed the context already.
        *context = nullptr;
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        qCInfo(lcKcEngine) << "cannot open" << loggable(url) << ":" << text;
    }
    return result;
}

} // namespace KcRtspInput
