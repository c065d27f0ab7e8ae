#pragma once

#include "uikit/UITableViewCellAbstract.h"

#include <QList>
#include <QString>

class QLabel;
class QLayout;
class UIButton;
namespace Ui {
class UserManageTableviewCell;
class UserManageTableViewHeader;
class PetManageTableViewCell;
class PetManageTableViewHeader;
} // namespace Ui

// The texts of the owner and pet lists' gender and sex columns.
QString ownerGenderText(const QString &gender);
QString petSexText(const QString &sex);
// A stored species ("Dog", "Cat") in the interface's language; any other text
// as it stands.
QString petSpeciesText(const QString &species);
// What a row's name column shows: names longer than maxChars are cut to
// (row width / 60) characters followed by "...".
QString shortenedRowName(const QString &fullName, int maxChars, int rowWidth);

// What the owner and pet rows share: the column labels, the delete button in
// the leading column and the shortening of long names.
class ManageTableRow : public UITableViewCellAbstract {
    Q_OBJECT

public:
    void setText(int column, const QString &text);
    QString text(int column) const;
    void setDeleteButtonEnabled(bool enabled);
    UIButton *deleteButton() const { return m_deleteButton; }

signals:
    void onClickedDeleteButton(int index);

protected:
    ManageTableRow(int maxNameChars, QWidget *parent);
    // Called by each row once its form is set up.
    void setUpRow(const QList<QLabel *> &labels, QLayout *deleteLayout);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_deleteButton_clicked();

private:
    QList<QLabel *> m_labels;
    UIButton *m_deleteButton = nullptr;
    QString m_fullName;
    int m_maxNameChars;
};

// What the owner and pet headers share: the column captions and the look.
class ManageTableHeader : public UITableViewCellAbstract {
    Q_OBJECT

public:
    void setText(int column, const QString &text);
    QString text(int column) const;

protected:
    explicit ManageTableHeader(QWidget *parent);
    void setUpHeader(const QList<QLabel *> &labels);
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QLabel *> m_labels;
};

// One owner row: delete button, name, date of registration, gender.
class UserManageTableviewCell : public ManageTableRow {
    Q_OBJECT

public:
    explicit UserManageTableviewCell(QWidget *parent = nullptr);
    ~UserManageTableviewCell() override;

private:
    Ui::UserManageTableviewCell *ui;
};

class UserManageTableViewHeader : public ManageTableHeader {
    Q_OBJECT

public:
    explicit UserManageTableViewHeader(QWidget *parent = nullptr);
    ~UserManageTableViewHeader() override;

private:
    Ui::UserManageTableViewHeader *ui;
};

// One pet row: delete button, name, species, date of birth, sex.
class PetManageTableViewCell : public ManageTableRow {
    Q_OBJECT

public:
    explicit PetManageTableViewCell(QWidget *parent = nullptr);
    ~PetManageTableViewCell() override;

private:
    Ui::PetManageTableViewCell *ui;
};

class PetManageTableViewHeader : public ManageTableHeader {
    Q_OBJECT

public:
    explicit PetManageTableViewHeader(QWidget *parent = nullptr);
    ~PetManageTableViewHeader() override;

private:
    Ui::PetManageTableViewHeader *ui;
};
