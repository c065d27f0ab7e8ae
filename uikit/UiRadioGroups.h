#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

class UiRadioButton;

// The radios of one group, numbered from 1, keeping one choice.
class UiRadioSet {
public:
    void add(UiRadioButton *radio) { m_radios.append(radio); }
    UiRadioButton *radio(int index) const { return m_radios.value(index - 1); }
    int count() const { return m_radios.size(); }
    // Index 1 to N checks that radio alone; any other index clears the choice.
    void setChecked(int index);
    bool isChecked(int index) const;
    void setEnabled(bool enabled);
    void setImages(QWidget *group, const QStringList &paths);
    // A press on radio `index` left it in state `checked`: the others are
    // unchecked when it is checked. Returns whether the group should report
    // the press, which is only when that radio is now the choice.
    bool pressed(int index, bool checked);

private:
    QList<UiRadioButton *> m_radios;
};

// Two choices in a row or a column; selected by a bool (true = radio 1).
class UiRadio2Group : public QLabel {
    Q_OBJECT

public:
    UiRadio2Group(const QString &text1, const QString &text2, bool horizontal, QWidget *parent = nullptr);
    ~UiRadio2Group() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setChecked(bool first);
    bool isChecked(bool first) const;
    void setEnabled(bool enabled);
    UiRadioButton *radio(int index) const { return m_radios.radio(index); }

signals:
    void radio1Toggled();
    void radio2Toggled();

private slots:
    void radio1Toggled(bool bToggled);
    void radio2Toggled(bool bToggled);

private:
    UiRadioSet m_radios;
};

// Three choices in a row or a column, optionally with pictures for captions.
class UiRadio3Group : public QWidget {
    Q_OBJECT

public:
    UiRadio3Group(
        const QString &text1, const QString &text2, const QString &text3, bool horizontal, QWidget *parent = nullptr);
    ~UiRadio3Group() override;

    void setChecked(int index);
    bool isChecked(int index) const;
    void setEnabled(bool enabled);
    void setImages(const QString &path1, const QString &path2, const QString &path3);
    UiRadioButton *radio(int index) const { return m_radios.radio(index); }

signals:
    void radio1Toggled();
    void radio2Toggled();
    void radio3Toggled();

private slots:
    void radio1Toggled(bool bToggled);
    void radio2Toggled(bool bToggled);
    void radio3Toggled(bool bToggled);

private:
    UiRadioSet m_radios;
};

// Four choices, laid out by the two groups below.
class UiRadio4Choices : public QWidget {
    Q_OBJECT

public:
    void setChecked(int index);
    bool isChecked(int index) const;
    void setEnabled(bool enabled);
    void setImages(const QString &path1, const QString &path2, const QString &path3, const QString &path4);
    UiRadioButton *radio(int index) const { return m_radios.radio(index); }

signals:
    void radio1Toggled();
    void radio2Toggled();
    void radio3Toggled();
    void radio4Toggled();

public slots:
    void radio1Toggled(bool bToggled);
    void radio2Toggled(bool bToggled);
    void radio3Toggled(bool bToggled);
    void radio4Toggled(bool bToggled);

protected:
    UiRadio4Choices(const QStringList &texts, QWidget *parent);
    void connectRadios();

    UiRadioSet m_radios;
};

// Four choices in a row.
class UiRadio4Group : public UiRadio4Choices {
    Q_OBJECT

public:
    UiRadio4Group(const QString &text1, const QString &text2, const QString &text3, const QString &text4,
        QWidget *parent = nullptr);
    ~UiRadio4Group() override;
};

// Four choices in a two-by-two grid.
class UiRadio2by2Group : public UiRadio4Choices {
    Q_OBJECT

public:
    UiRadio2by2Group(const QString &text1, const QString &text2, const QString &text3, const QString &text4,
        QWidget *parent = nullptr);
    ~UiRadio2by2Group() override;
};
