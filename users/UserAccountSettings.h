/*
 * Declares the widgets of an account-setting list: a header and a table row that each take a list
 * of column descriptions and keep it beside the column widgets. Callers address a column by its
 * position in that list, so a header and rows given equal lists use the same numbers.
 */
#pragma once

#include "uikit/UITableViewCellAbstract.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QFont;
class QHBoxLayout;
namespace Ui {
class CheckList;
}

// One column of an account-setting row: its kind, width limits and, for a
// label, its alignment.
struct AccountSettingColumn {
    // The kind field below holds these values as a plain int, so the numbers matter to code that
    // fills or compares it.
    enum Kind { Label = 0, CheckBox = 1, RadioButton = 2 };
    int kind = Label;
    int minimumWidth = 0;
    int maximumWidth = 0;
    int alignment = 0;
};

// The header row of an account-setting list.
class UserAccountSettingHeaderView : public QWidget {
    Q_OBJECT

public:
    UserAccountSettingHeaderView(const QList<AccountSettingColumn> &columns, QWidget *parent = nullptr);
    ~UserAccountSettingHeaderView() override;

    void setColumnFont(int column, const QFont &font);
    void setColumnText(int column, const QString &text);
    void setColumnsFont(const QFont &font);
    // QList::value() gives a null pointer for a position outside the list: with three columns,
    // columnWidget(3) is null. Callers have to check the result.
    QWidget *columnWidget(int column) const { return m_columnWidgets.value(column); }

signals:
    void checkBoxStateChanged(int rowIndex, int columnIndex, QCheckBox *sender);

public slots:
    void checkBoxChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<AccountSettingColumn> m_columns;
    QList<QWidget *> m_columnWidgets;
    QHBoxLayout *m_layout;
};

// A table row of an account-setting list.
class UserAccountSettingTableViewCell : public UITableViewCellAbstract {
    Q_OBJECT

public:
    UserAccountSettingTableViewCell(const QList<AccountSettingColumn> &columns, QWidget *parent = nullptr);
    ~UserAccountSettingTableViewCell() override;

    void setColumnFont(int column, const QFont &font);
    void setColumnText(int column, const QString &text);
    void setColumnsFont(const QFont &font);
    // As in the header, a position outside the list gives a null pointer.
    QWidget *columnWidget(int column) const { return m_columnWidgets.value(column); }

signals:
    void checkBoxStateChanged(int rowIndex, int columnIndex, QCheckBox *sender);

public slots:
    void checkBoxChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<AccountSettingColumn> m_columns;
    QList<QWidget *> m_columnWidgets;
};

// An empty container.
class UserAccountSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit UserAccountSettingsView(QWidget *parent = nullptr);
    ~UserAccountSettingsView() override;
};

// A check-list form with a caption and two buttons.
class CheckList : public QWidget {
    Q_OBJECT

public:
    explicit CheckList(QWidget *parent = nullptr);
    ~CheckList() override;

private:
    // Ui::CheckList is only forward-declared here, so code that creates it, deletes it or reaches
    // into it needs the generated form header.
    Ui::CheckList *ui;
};
