#pragma once

#include <QList>

class QLabel;
class QVBoxLayout;
class QWidget;

// The widget tree of the test schedule page: a framed table of the five daily
// slots beside a column of three buttons. The page puts its spin boxes and
// buttons into the empty placeholder layouts.
class UserTestScheduleForm {
public:
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    // Slot order, morning to night.
    QList<QVBoxLayout *> hourLayouts; // spinLayout1_1_1 .. spinLayout1_1_5
    QList<QVBoxLayout *> minuteLayouts; // spinLayout2_1_1 .. spinLayout2_1_5
    QList<QLabel *> afterTimeLabels; // label1_2_1 .. label1_2_5
    QList<QLabel *> beforeTimeLabels; // label1_3_1 .. label1_3_5
    QList<QLabel *> slotCaptions; // label1_1_1 .. label1_1_5
    QVBoxLayout *initializeLayout = nullptr;
    QVBoxLayout *saveBtnLayout = nullptr;
    QVBoxLayout *cancelBtnLayout = nullptr;

private:
    QLabel *m_slotHeader = nullptr;
    QLabel *m_timeHeader = nullptr;
};
