#pragma once

#include <QJsonObject>
#include <QString>

// Whether the agent's answer to a page's load carries the record the page
// asked for. A page saves its whole record back, so a page that did not get
// it must not be edited: what it shows is no stored record.
namespace RecordReply {
// An answer whose "return" object carries no reply code (an empty, null or
// absent "code"): the agent did what it was asked.
bool withoutCode(const QJsonObject *reply);
// An answer without a reply code whose member `key` is an object; when
// idxKey is given, that object's idxKey text must be `idx`.
bool holds(
    const QJsonObject *reply, const QString &key, const QString &idxKey = QString(), const QString &idx = QString());
// Whether a reading page's load was answered by the agent with its data: a
// "return" object whose code is empty or says there are no readings. The
// agent's own failures (database "db…", request "re…") load nothing, and an
// answer without "return" is no agent's.
bool loaded(const QJsonObject *reply);
} // namespace RecordReply
