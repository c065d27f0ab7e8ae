#pragma once

#include <QList>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class UiDoubleEdit;
class UiGlucoseEdit;

// The widget tree of the health page: three framed panels (body data and
// diagnosis, glucose targets, insulin) and the button row. The page fills the
// empty placeholder layouts with the kit widgets that need arguments.
class UserHealthForm {
public:
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    UiDoubleEdit *userheightEdit = nullptr;
    UiDoubleEdit *userweightEdit = nullptr;
    UiGlucoseEdit *beginPreMealLineEdit = nullptr;
    UiGlucoseEdit *endPreMealLineEdit = nullptr;
    UiGlucoseEdit *hypoglycemiaLineEdit = nullptr;
    UiGlucoseEdit *hyperglycemiaLineEdit = nullptr;
    QComboBox *insulinTypeCombo = nullptr;
    QComboBox *insulinCombo = nullptr;
    QLineEdit *insulinDirectinputLineEdit = nullptr;
    QLabel *targetLabel = nullptr;
    QScrollArea *scrollArea = nullptr;
    QVBoxLayout *insulinListLayout = nullptr;

    QHBoxLayout *heightRadioLayout = nullptr;
    QHBoxLayout *weightRadioLayout = nullptr;
    QHBoxLayout *diagnosisCalenderLayout = nullptr;
    QHBoxLayout *insulinRadioLayout = nullptr;
    QHBoxLayout *insulinCalendarLayout = nullptr;
    QVBoxLayout *insulinAddLayout = nullptr;
    QVBoxLayout *insulinTextAddLayout = nullptr;
    QVBoxLayout *saveBtnLayout = nullptr;
    QVBoxLayout *cancelBtnLayout = nullptr;

private:
    struct Caption {
        QLabel *label;
        const char *key;
    };
    QList<Caption> m_captions;
    QLabel *caption(QWidget *parent, const char *name, const char *key);
};
