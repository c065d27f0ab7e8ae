/*
 * Judges an agent's answer by the code in its "return" object. Each check starts with codeOf(),
 * which fails on a null reply or a missing "return", so null is refused before the reply is read
 * further.
 */
#include "RecordReply.h"

#include <QJsonValue>

namespace {

// The answer's "return"."code"; false when there is no "return" object.
bool codeOf(const QJsonObject *reply, QJsonValue *code)
{
    if (!reply)
        return false;
    const QJsonValue returned = reply->value(QLatin1String("return"));
    if (!returned.isObject())
        return false;
    *code = returned.toObject().value(QLatin1String("code"));
    return true;
}

} // namespace

namespace RecordReply {

bool withoutCode(const QJsonObject *reply)
{
    QJsonValue code;
    if (!codeOf(reply, &code))
        return false;
    // A code that is not text, such as the number 0, still counts as a code.
    return code.isUndefined() || code.isNull() || (code.isString() && code.toString().isEmpty());
}

bool holds(const QJsonObject *reply, const QString &key, const QString &idxKey, const QString &idx)
{
    if (!withoutCode(reply))
        return false;
    const QJsonValue record = reply->value(key);
    if (!record.isObject())
        return false;
    if (idxKey.isEmpty())
        return true;
    const QJsonValue named = record.toObject().value(idxKey);
    return named.isString() && named.toString() == idx;
}

bool loaded(const QJsonObject *reply)
{
    QJsonValue value;
    if (!codeOf(reply, &value))
        return false;
    // A missing code or one that is not text becomes an empty string here, which matches neither
    // prefix and passes.
    const QString code = value.toString();
    return !code.startsWith(QLatin1String("db")) && !code.startsWith(QLatin1String("re"));
}

} // namespace RecordReply
