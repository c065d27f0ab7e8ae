#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>

class QLineEdit;

// One arrow of the spin box: a picture that lights up under the pointer.
class UiSpinButton : public QLabel {
    Q_OBJECT

public:
    explicit UiSpinButton(QWidget *parent = nullptr);
    ~UiSpinButton() override;

    void setNormalImage(const QString &path);
    void setOverImage(const QString &path);

signals:
    void onClickedSpinButton();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_normalPixmap;
    QPixmap m_overPixmap;
};

// A two-digit number field for hours or minutes with up and down arrows;
// steps that would leave the range are refused, never wrapped.
class UiSpinbox : public QWidget {
    Q_OBJECT

public:
    UiSpinbox(bool hourMode, QWidget *parent = nullptr);
    ~UiSpinbox() override;

    void setValue(int value);
    int value() const { return m_value; }
    QString valueText() const;
    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int step() const { return m_step; }
    void setReadOnly(bool readOnly);
    void setEnabled(bool enabled);
    bool isEmpty() const;

    QLineEdit *edit() const { return m_edit; }
    UiSpinButton *upButton() const { return m_upButton; }
    UiSpinButton *downButton() const { return m_downButton; }

signals:
    void onClickedSpinButton(QString EditNum);
    void valueChanged();

public slots:
    void onClickedUpSpinButton();
    void onClickedDownSpinButton();
    void onEditTextChanged();

private:
    void applyLook(bool enabled);
    void padTypedText();
    void stepBy(int delta);

    UiSpinButton *m_upButton;
    UiSpinButton *m_downButton;
    QLineEdit *m_edit;
    int m_value = 0;
    int m_step;
    int m_maximum;
    int m_minimum;
};
