#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QLabel;
class QLineEdit;
class UIButton;

// The insulin rows of the manual-entry page and of the reading edit dialog:
// one name, amount field, unit and delete button per row, stacked above the
// last item (a spacer) of the owner's layout. The lists always have the same
// length; row i is item i of the layout.
class InsulinRowList : public QObject {
    Q_OBJECT

public:
    // How the owner shows its rows.
    struct Look {
        int nameChars; // longer names are cut and end in "..."
        bool fixedNameWidth; // fixed 150 px, else at least 150 px and growing
        QSize amountMaximum;
        QString unitText;
        QObject *validatorParent;
    };

    InsulinRowList(QBoxLayout *layout, const Look &look, QObject *parent = nullptr);
    ~InsulinRowList() override;

    // Appends a row; a row from a stored reading shows its amount text in a
    // plain field, a new row starts empty with the kit's number filter.
    void addRow(const QString &name, const QString *storedAmount = nullptr);
    // Adds an empty row for a chosen name; nothing for no name or one already listed.
    void addChosen(const QString &name);
    // Takes the row of the delete button out; false when it is none of ours.
    bool removeRow(UIButton *deleteButton);
    // Every row, the last first.
    void clear();

    int count() const { return insulinStringList.size(); }
    bool contains(const QString &name) const { return insulinStringList.contains(name); }
    // Each row's amount text as typed.
    QStringList amounts() const;
    // The names and amounts (with ".") of the rows whose name shows, joined by "|".
    QString typeText() const;
    QString amountText() const;
    // Removes "e", "E" and "+" from every amount field.
    void stripExponentCharacters();

    QList<UIButton *> deleteButtonList;
    QList<QLabel *> insulinLabelList;
    QStringList insulinStringList;
    QList<QLineEdit *> insulinLineList;
    QList<QLabel *> unitLabelList;

signals:
    void deleteClicked(UIButton *sender);
    void amountEdited(QString text);

private:
    void removeAt(int row);

    QBoxLayout *m_layout;
    Look m_look;
};
