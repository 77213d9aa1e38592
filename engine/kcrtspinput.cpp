/*
 * Checks, masks and opens RTSP addresses for FFmpeg. open first turns away whatever isRtspAddress
 * does not accept, then prepares a context with the interrupt callback and the options, and lets
 * FFmpeg connect. Its log lines show the address only as loggable returns it. probeTimeoutUs just
 * computes a value that a caller can pass to open as timeoutUs.
 */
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

// Read from the application object on each call, so a changed property counts from the next call
// on. "2500" gives 2500000; "0", "60001" and "2.5" are logged and give the default, while an unset
// or blank property gives it silently.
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

namespace {

// The address with every '@' of its authority but the last percent-encoded: a password may hold
// one, which a strict parse would take for the end of the user information.
QString withOneAtInAuthority(const QString& url)
{
    const int authorityStart = url.indexOf(QLatin1String("://"));
    if (authorityStart < 0)
        return url;
    const int from = authorityStart + 3;
    int end = url.size();
    // The authority ends at the first of these characters, or at the end of the text. An '@'
    // further on belongs to the path or query and must not be taken for the end of the user
    // information.
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = url.indexOf(stop, from);
        if (at >= 0 && at < end)
            end = at;
    }
    // The last '@' separates the user information from the host. For an authority "u:p@ss@cam" the
    // part before it is "u:p@ss", which becomes "u:p%40ss", and the result is "u:p%40ss@cam".
    const int lastAt = url.lastIndexOf(QLatin1Char('@'), end - 1);
    if (lastAt < from)
        return url;
    QString userInfo = url.mid(from, lastAt - from);
    userInfo.replace(QLatin1Char('@'), QLatin1String("%40"));
    return url.left(from) + userInfo + url.mid(lastAt);
}

} // namespace

// The rewritten text serves this check only; open passes the address on as it was given. Strict
// parsing alone would accept other schemes and an empty host, hence the further conditions.
bool isRtspAddress(const QString& url)
{
    const QUrl parsed(withOneAtInAuthority(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps"));
}

QString loggable(const QString& url)
{
    // No user information and no query value reach the log, whatever shape the address has: a
    // mistyped one ("rtsp:/user:pass@host") still carries them.
    QString text = url;
    QString query;
    const int queryAt = text.indexOf(QLatin1Char('?'));
    if (queryAt >= 0) {
        // The fragment is cut off before the split, and the names stay readable: "token=abc&x"
        // becomes "?token=***&x=***".
        QStringList items = text.mid(queryAt + 1).section(QLatin1Char('#'), 0, 0).split(QLatin1Char('&'));
        for (QString& item : items) {
            const int equals = item.indexOf(QLatin1Char('='));
            item = (equals >= 0 ? item.left(equals) : item) + QLatin1String("=***");
        }
        query = QLatin1Char('?') + items.join(QLatin1Char('&'));
        text.truncate(queryAt);
    }
    text = text.section(QLatin1Char('#'), 0, 0);
    // Searched in the whole text, path included: with an '@' in the path, the host is masked along
    // with the user information.
    const int lastAt = text.lastIndexOf(QLatin1Char('@'));
    if (lastAt >= 0) {
        const int schemeEnd = text.indexOf(QLatin1Char(':'));
        int userStart = schemeEnd >= 0 && schemeEnd < lastAt ? schemeEnd + 1 : 0;
        while (userStart < lastAt && text.at(userStart) == QLatin1Char('/'))
            ++userStart;
        text = text.left(userStart) + QLatin1String("***") + text.mid(lastAt);
    }
    return text + query;
}

// On success the caller owns the context and has to close it. The callback and opaque stay in the
// context after the open, so opaque must live as long as the context is used.
int open(AVFormatContext** context, const QString& url, qint64 timeoutUs, InterruptCallback interrupt, void* opaque)
{
    static std::once_flag network;
    // Several threads may open addresses at the same time; the initialisation runs once, and the
    // others wait for it.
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
    // The callback is already in place here, so a stop request can also end the blocking connect
    // below.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    // The socket time-out; FFmpeg 5 names it "timeout" (formerly "stimeout").
    av_dict_set(&options, "timeout", QByteArray::number(timeoutUs).constData(), 0);
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    const QByteArray address = url.toLatin1();
    const int result = avformat_open_input(context, address.constData(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed after success and
    // failure alike.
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
