/*
 * Keeps a table of observers by name behind one mutex and calls their methods by signature through
 * Qt's meta-object system. addObserver checks that the method exists; postNotification copies the
 * entries of a name under the lock, then calls them with the lock released; removeObserver takes
 * entries out. A slot may therefore add, remove or post during a delivery.
 */
#include "NotificationCenter.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMultiHash>
#include <QMutex>
#include <QPointer>

namespace {

// One registration. Delivery works on copies of these values, so an entry
// removed, or an observer destroyed, while a post runs is never called through.
struct ObserverValue {
    quint64 id;
    QPointer<QObject> observer;
    // Compared by address only: the QPointer turns null once the observer is destroyed and could
    // no longer match in removeObserver.
    QObject *rawObserver;
    QByteArray method;
};

QMutex tableMutex;
QMultiHash<QString, ObserverValue> table;
quint64 nextId = 1;

bool isRegistered(const QString &name, quint64 id)
{
    QMutexLocker lock(&tableMutex);
    for (auto it = table.constFind(name); it != table.constEnd() && it.key() == name; ++it) {
        if (it->id == id)
            return true;
    }
    return false;
}

} // namespace

void NotificationCenter::addObserver(QObject *observer, const QString &name, const char *method)
{
    if (!observer || !method) {
        qWarning() << "NotificationCenter::addObserver" << method << "without observer or method";
        return;
    }
    // Qt looks methods up by normalized signature: "f(const QString &)" becomes "f(QString)".
    const QByteArray normalized = QMetaObject::normalizedSignature(method);
    if (observer->metaObject()->indexOfMethod(normalized.constData()) < 0) {
        qDebug() << "NotificationCenter::addObserver" << method << "method not found!!!";
        return;
    }
    QMutexLocker lock(&tableMutex);
    // QMultiHash hands out the newest value of a key first.
    table.insert(name, ObserverValue { nextId++, observer, observer, QByteArray(method) });
}

void NotificationCenter::postNotification(
    QObject *, const QString &name, Qt::ConnectionType type, QGenericArgument first, QGenericArgument second)
{
    QList<ObserverValue> entries;
    {
        QMutexLocker lock(&tableMutex);
        entries = table.values(name);
    }
    for (const ObserverValue &entry : qAsConst(entries)) {
        // A slot called earlier in this loop may have removed this entry. The id tells it from a
        // later registration of the same method, which waits for the next post.
        if (!isRegistered(name, entry.id))
            continue;
        QObject *observer = entry.observer.data();
        if (!observer) {
            qDebug() << name << entry.method << "observer destroyed without removing itself";
            continue;
        }
        const QMetaObject *meta = observer->metaObject();
        const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(entry.method.constData()).constData());
        if (index < 0)
            continue;
        meta->method(index).invoke(observer, type, first, second);
    }
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name, const char *method)
{
    QMutexLocker lock(&tableMutex);
    for (auto it = table.find(name); it != table.end() && it.key() == name;) {
        const bool sameObserver = it->rawObserver == observer;
        // The method text must be spelled as it was for addObserver, since it is stored and
        // compared without normalizing.
        if (sameObserver && (!method || it->method == method))
            it = table.erase(it);
        else
            ++it;
    }
}
