#pragma once

#include "health/TestTimeRules.h"

#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

class LatestReplyLoader;
class QHBoxLayout;
class UiHIconTextButton;

// The header row of the logbook grid: the date column and the five slot
// columns, captioned with the slot names or with the pet's test-time ranges.
class LogBook1TableViewHeader : public QWidget {
    Q_OBJECT

public:
    explicit LogBook1TableViewHeader(QWidget *parent = nullptr);
    ~LogBook1TableViewHeader() override;

    void getTestschedule();
    void toggleTitleMode();
    void updateTitles();
    static QString formatScheduleTime(const QString &text);

    // Shared by every header of the process: 0 slot captions, 1 time ranges.
    static int timeRangeMode;

    const TestSchedule &schedule() const { return m_schedule; }
    QLabel *titleLabel(int column) const { return m_labels.value(column); }
    UiHIconTextButton *arrowButton() const { return m_arrow; }

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void finished_getTestschedule(QJsonObject *result);
    void onClickedRightArrowButton();

private:
    void setUi();

    // As received, with the five times already in the user's time format.
    TestSchedule m_schedule;
    QHBoxLayout *m_layout = nullptr;
    UiHIconTextButton *m_arrow = nullptr;
    // The date label and the five slot labels.
    QList<QLabel *> m_labels;
    LatestReplyLoader *m_loader;
};
