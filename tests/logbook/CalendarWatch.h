/*
 * Stays registered for one notification from construction to destruction and keeps each posted
 * pair of dates in arrival order, for a test to read afterwards.
 */
#pragma once

#include "app/NotificationCenter.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>

// Records the calendar posts of views asked for all data.
class CalendarWatch : public QObject {
    Q_OBJECT
public:
    CalendarWatch() { NotificationCenter::addObserver(this, "NOTI_CALENDER_CHANGED", "changed(QDate,QDate)"); }
    ~CalendarWatch() override { NotificationCenter::removeObserver(this, "NOTI_CALENDER_CHANGED"); }
    QList<QPair<QDate, QDate>> posts;
public slots:
    void changed(QDate from, QDate to) { posts << qMakePair(from, to); }
};
