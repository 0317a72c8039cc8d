#pragma once

// The engine's replies to the wizard: WM_COPYDATA messages to the window that
// sent the last command (g_hReplyWnd), sent during that command, so they reach
// the wizard while it waits for the command's answer.
//
// A reply waits for the wizard at most kReplyTimeout, and not at all once the
// engine is asked to end (termination_signals.h): a wizard that never takes a
// reply cannot keep the engine from serving its close or its end. A reply
// given up on is logged in both logs; the connection it went over is broken,
// so the wizard learns that its command was not answered.

#include "platform/window/window_ref.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

class CLogManager;

// The window that sent the last command; every reply goes to it.
extern ferry::window::WindowRef g_hReplyWnd;

inline constexpr std::chrono::seconds kReplyTimeout { 30 };

// The log that tells of replies given up on (none: they go to standard error only).
void SetReplyLog(CLogManager *log);

// A reply without data (1129, 1130); the send result, which no caller needs.
qint64 SendEngineReply(quint64 replyId);
// A reply with data (1131).
qint64 SendEngineReplyData(quint64 replyId, const QByteArray &data);
// Reply 1132 with one reason of the command being handled, cut to fit its slot.
qint64 SendEngineReason(const QString &reason);
// Reply 1133 with the path of a PST file the job opened for writing; a path
// that does not fit its slot is not sent (the folder and the name the job
// gives fit it).
qint64 SendPstFileOpened(const QString &path);
// Reply 1130: why the job failed; targetRefused when the logon succeeded and the
// target mailbox could not be opened.
qint64 SendJobFailed(const QString &reason, bool targetRefused);
