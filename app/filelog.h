#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

class QMessageLogContext;

// Gate of the file log: [Log] NeedLog of "version.ini" beside the program as an int (0 when the
// file or the key is missing). The program installs the file log only for exactly 1.
int isLogEnabled();

// Installs fileMessageHandler as the Qt message handler when isLogEnabled() is exactly 1.
bool installFileLog();

// Qt message handler: writes each message as one line to a per-minute file in the log folder
// named by [Log] Path of "version.ini". Callable from any thread; messages Qt logs while this
// handler runs on the same thread go to stderr instead of recursing.
void fileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The pieces the handler is built from, kept apart so each can be checked on its own.
namespace KcFileLog {

using Clock = QDateTime (*)();

// The log folder when version.ini names none (a Windows path, mapped onto this machine).
QString defaultFolder();

// "log_MM-dd_hhmm.txt" for the given local time: one file a minute.
QString fileName(const QDateTime& time);

// "<hh:mm:ss zzz> <label> <message> (<file> <line>)", without the line end.
QString formatLine(const QDateTime& time, QtMsgType type, const QMessageLogContext& context,
                   const QString& message);

// The highest message type number written for a [Log] Level: 4 for "info" in any case, else 3.
int threshold(const QString& level);

// Whether a message of this type is written under the threshold.
bool accepts(QtMsgType type, int threshold);

// Replaces the time source of the handler (null: the current local time).
void setClock(Clock clock);

} // namespace KcFileLog
