/*
 * Installs a translator and sets language_type for one scope, then restores the setting; nested
 * objects must end in reverse order.
 */
#pragma once

#include "app/Settings.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// A language's tables and font, for as long as it lives.
class Language {
public:
    explicit Language(const QString &code)
        : m_before(Settings::instance()->value(QStringLiteral("language_type")).toString())
    {
        // A table that fails to load only leaves loaded() false: the setting changes all the same.
        m_loaded = m_table.load(QStringLiteral(":/linguist_%1.qm").arg(code));
        QCoreApplication::installTranslator(&m_table);
        Settings::instance()->setValue(QStringLiteral("language_type"), code);
    }
    ~Language()
    {
        QCoreApplication::removeTranslator(&m_table);
        Settings::instance()->setValue(QStringLiteral("language_type"), m_before);
    }
    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_table;
    QString m_before;
    bool m_loaded = false;
};
