#pragma once

#include "UITableViewCellAbstract.h"

class QBoxLayout;
class QLabel;
class QPainter;

// Painting shared by the common column rows and headers.
namespace CommonCellPainting {
// Grid lines of a row: light grey fill when marked, bottom line, separators.
void paintRow(QPainter &p, const QWidget *cell, const QBoxLayout *columns, bool selected);
// A header: grey fill, top and bottom lines, separators.
void paintHeader(QPainter &p, const QWidget *cell, const QBoxLayout *columns);
// Column 0 of the three- and four-column rows is cut to 13 characters.
QString shortenFirstColumn(const QString &text);
}

class UiCheckBox;
namespace Ui { class UITableViewCellCommon3Column; }
namespace Ui { class UITableViewHeaderCommon3Column; }
namespace Ui { class UITableViewCellCommon4Column; }
namespace Ui { class UITableViewHeaderCommon4Column; }
namespace Ui { class UITableViewCellCommon5Column; }
namespace Ui { class UITableViewHeaderCommon5Column; }

class UITableViewCellCommon3Column : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UITableViewCellCommon3Column(QWidget *parent = nullptr);
    ~UITableViewCellCommon3Column() override;

    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label(int column) const;

    Ui::UITableViewCellCommon3Column *ui;
};

class UITableViewHeaderCommon3Column : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UITableViewHeaderCommon3Column(QWidget *parent = nullptr);
    ~UITableViewHeaderCommon3Column() override;

    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label(int column) const;

    Ui::UITableViewHeaderCommon3Column *ui;
};

class UITableViewCellCommon4Column : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UITableViewCellCommon4Column(QWidget *parent = nullptr);
    ~UITableViewCellCommon4Column() override;

    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label(int column) const;

    Ui::UITableViewCellCommon4Column *ui;
};

class UITableViewHeaderCommon4Column : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UITableViewHeaderCommon4Column(QWidget *parent = nullptr);
    ~UITableViewHeaderCommon4Column() override;

    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label(int column) const;

    Ui::UITableViewHeaderCommon4Column *ui;
};

class UITableViewCellCommon5Column : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UITableViewCellCommon5Column(QWidget *parent = nullptr);
    ~UITableViewCellCommon5Column() override;

    void setText(int column, const QString &text);
    QString text(int column) const;
    void setChecked(bool checked);
    UiCheckBox *checkBox() const { return m_checkBox; }

signals:
    void checkBoxStateChanged(int rowIndex, int columnIndex);

public slots:
    void checkBoxChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label(int column) const;

    Ui::UITableViewCellCommon5Column *ui;
    UiCheckBox *m_checkBox;
};

class UITableViewHeaderCommon5Column : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UITableViewHeaderCommon5Column(QWidget *parent = nullptr);
    ~UITableViewHeaderCommon5Column() override;

    void setText(int column, const QString &text);
    QString text(int column) const;
    void setChecked(bool checked);
    UiCheckBox *checkBox() const { return m_checkBox; }

signals:
    void checkBoxStateChanged(int checked);

private slots:
    void checkBoxChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *label(int column) const;

    Ui::UITableViewHeaderCommon5Column *ui;
    UiCheckBox *m_checkBox;
};
