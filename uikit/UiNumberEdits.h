#pragma once

#include <QLineEdit>
#include <QValidator>

// What every number edit takes while it is typed (LocaleNumbers::typedState):
// digits, and with decimals a point, a comma or the locale's own mark, in
// every locale. Qt's validators follow the locale alone and refuse the other
// marks, so "4.5" typed under ru_RU would read 45.
class UiNumberValidator : public QValidator {
    Q_OBJECT

public:
    UiNumberValidator(double bottom, double top, int decimals, QObject *parent);

    void setRange(double bottom, double top, int decimals);
    State validate(QString &input, int &pos) const override;

private:
    double m_bottom;
    double m_top;
    int m_decimals;
};

// One blood-glucose value in the user's unit: whole mg/dL or mmol/L with one
// decimal. Text set by code passes through the same filter as typing.
class UiGlucoseEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit UiGlucoseEdit(QWidget *parent = nullptr);
    UiGlucoseEdit(const QString &text, QWidget *parent);
    ~UiGlucoseEdit() override;

    void updateMaxLength();
    // Switches to the unit and converts the text, taken to be in the other
    // unit; a text made from a known mg/dL value is made anew from that value.
    void setUnit(const QString &unit);
    bool isMmolMode() const { return m_mmolMode; }

    // Shows the text of a stored value and keeps the whole mg/dL value it was
    // made from: in mmol/L one text stands for more than one mg/dL value.
    void setTextWithMgdl(const QString &text, const QString &mgdl);
    // That mg/dL value while the text reads the same number as the one it
    // was shown with, also when typed again; else empty.
    QString exactMgdl() const;

signals:
    void numberTextChanged(QString str);

private slots:
    void onTextChanged(QString str);

private:
    bool m_mmolMode = false;
    QString m_exactMgdl;
    QString m_exactText;
};

// A decimal number (insulin amounts, body height and weight).
class UiDoubleEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit UiDoubleEdit(QWidget *parent = nullptr);
    UiDoubleEdit(const QString &text, QWidget *parent);
    ~UiDoubleEdit() override;

    void setRange(double bottom, double top, int decimals);

private slots:
    void onTextEdited(QString str);

private:
    UiNumberValidator *m_validator = nullptr;
};

// A whole number from 0 to 999.
class UiIntEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit UiIntEdit(QWidget *parent = nullptr);
    UiIntEdit(const QString &text, QWidget *parent);
    ~UiIntEdit() override;

private slots:
    void onTextChanged(QString str);
};
