#pragma once

#include "uikit/UITableViewCellAbstract.h"

#include <QString>

class QLabel;
class UIButton;
namespace Ui {
class UserManageTableviewCell;
class UserManageTableViewHeader;
class PetManageTableViewCell;
class PetManageTableViewHeader;
}

// The texts of the owner and pet lists' gender and sex columns.
QString ownerGenderText(const QString &gender);
QString petSexText(const QString &sex);
// What a row's name column shows: names longer than maxChars are cut to
// (row width / 60) characters followed by "...".
QString shortenedRowName(const QString &fullName, int maxChars, int rowWidth);
// Row and header lines: a line along the bottom (and top for headers) and one
// at the left edge of each label.
void paintManageRow(QWidget *row, const QList<QLabel *> &labels, bool header, bool selected);

// One owner row: delete button, name, date of registration, gender.
class UserManageTableviewCell : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UserManageTableviewCell(QWidget *parent = nullptr);
    ~UserManageTableviewCell() override;

    void setText(int column, const QString &text);
    QString text(int column) const;
    void setDeleteButtonEnabled(bool enabled);
    UIButton *deleteButton() const { return m_deleteButton; }

signals:
    void onClickedDeleteButton(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_deleteButton_clicked();

private:
    Ui::UserManageTableviewCell *ui;
    UIButton *m_deleteButton;
    QString m_fullName;
};

class UserManageTableViewHeader : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit UserManageTableViewHeader(QWidget *parent = nullptr);
    ~UserManageTableViewHeader() override;

    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::UserManageTableViewHeader *ui;
};

// One pet row: delete button, name, species, date of birth, sex.
class PetManageTableViewCell : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit PetManageTableViewCell(QWidget *parent = nullptr);
    ~PetManageTableViewCell() override;

    void setText(int column, const QString &text);
    QString text(int column) const;
    void setDeleteButtonEnabled(bool enabled);
    UIButton *deleteButton() const { return m_deleteButton; }

signals:
    void onClickedDeleteButton(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_deleteButton_clicked();

private:
    Ui::PetManageTableViewCell *ui;
    UIButton *m_deleteButton;
    QString m_fullName;
};

class PetManageTableViewHeader : public UITableViewCellAbstract
{
    Q_OBJECT

public:
    explicit PetManageTableViewHeader(QWidget *parent = nullptr);
    ~PetManageTableViewHeader() override;

    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::PetManageTableViewHeader *ui;
};
