#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Keeps the log lines written while it lives (they still reach the previous handler).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    int count(QtMsgType type, const QString& text) const;
    bool contains(QtMsgType type, const QString& fragment) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous = nullptr;
};
