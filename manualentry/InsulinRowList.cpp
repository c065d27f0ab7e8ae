/*
 * Builds and removes insulin rows in a layout that belongs to someone else, and turns them into
 * the "|"-joined texts a reading stores. Five parallel lists hold the parts of the rows, and the
 * same index addresses the row's item in the layout, so additions and removals must touch all of
 * them together. A delete click is only reported through deleteClicked; the owner answers by
 * calling removeRow.
 */
#include "InsulinRowList.h"

#include "ManualEntryRules.h"
#include "app/LocaleNumbers.h"
#include "app/Settings.h"
#include "shell/SettingRules.h"
#include "uikit/KitInput.h"
#include "uikit/UIButton.h"
#include "uikit/UiDoubleEdit.h"

#include <QBoxLayout>
#include <QLabel>

InsulinRowList::InsulinRowList(QBoxLayout *layout, const Look &look, QObject *parent)
    : QObject(parent)
    , m_layout(layout)
    , m_look(look)
{
}

InsulinRowList::~InsulinRowList()
{
    // Removing rows takes items out of m_layout, so the layout must still exist if rows remain
    // here.
    clear();
}

// Does not look for duplicates; addChosen does that before it calls here.
void InsulinRowList::addRow(const QString &name, const QString *storedAmount)
{
    insulinStringList << name;

    auto *label = new QLabel;
    // Names are data: one containing "<b>" is shown literally instead of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(ManualEntryRules::shortenedName(name, m_look.nameChars));
    label->setToolTip(KitInput::plainToolTip(name));
    if (m_look.fixedNameWidth) {
        label->setFixedWidth(150);
    } else {
        label->setMinimumWidth(150);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    insulinLabelList << label;

    UiDoubleEdit *amount = storedAmount ? new UiDoubleEdit(*storedAmount, nullptr) : new UiDoubleEdit(nullptr);
    amount->setAlignment(Qt::AlignCenter);
    amount->setValidator(new UiNumberValidator(0, 999, 1, m_look.validatorParent));
    amount->setMaximumSize(m_look.amountMaximum);
    amount->setMaxLength(6);
    amount->setStyleSheet(QStringLiteral("font: 16px; font-family: %1; padding-left: 5px; padding-right: 5px; "
                                         "border: 1px solid darkgray; border-radius: 7px; min-height: 27px; "
                                         "max-height: 27px; background-color: #f5f5f5;")
                              .arg(Settings::instance()->fontFamily()));
    // textEdited reports typing but not setText, so stripExponentCharacters does not set it off
    // again.
    connect(amount, &QLineEdit::textEdited, this, &InsulinRowList::amountEdited);
    insulinLineList << amount;

    auto *unit = new QLabel(m_look.unitText);
    unitLabelList << unit;

    auto *remove = new UIButton(nullptr, false);
    remove->setImage(QImage(QStringLiteral(":/images/common/button/delete_normal.png")), 0);
    remove->setImage(QImage(QStringLiteral(":/images/common/button/delete_over.png")), 1);
    connect(remove, &UIButton::onClicked, this, &InsulinRowList::deleteClicked);
    deleteButtonList << remove;

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(amount);
    row->addWidget(unit);
    row->addWidget(remove);
    // With two rows and the spacer, count() is 3 and the new row goes in at 2, ahead of the
    // spacer. Row and layout indexes agree only if the layout held nothing but that last item at
    // first.
    m_layout->insertLayout(m_layout->count() - 1, row);
    // Widgets that join a window already on screen are hidden until shown.
    for (QWidget *w : { static_cast<QWidget *>(label), static_cast<QWidget *>(amount), static_cast<QWidget *>(unit),
             static_cast<QWidget *>(remove) })
        w->show();
}

void InsulinRowList::addChosen(const QString &name)
{
    if (!name.isEmpty() && !contains(name))
        addRow(name);
}

bool InsulinRowList::removeRow(UIButton *deleteButton)
{
    const int row = deleteButtonList.indexOf(deleteButton);
    if (row < 0)
        return false;
    removeAt(row);
    return true;
}

void InsulinRowList::removeAt(int row)
{
    // The button may be the one whose click brought us here: let it finish.
    UIButton *button = deleteButtonList.takeAt(row);
    button->hide();
    // The button lives on until the event loop deletes it; cut off from this list, it can no
    // longer report a click for a row that is gone.
    button->disconnect(this);
    button->deleteLater();
    delete insulinLabelList.takeAt(row);
    delete insulinLineList.takeAt(row);
    delete unitLabelList.takeAt(row);
    insulinStringList.removeAt(row);
    // Frees only the row's layout. Layouts do not own the widgets they arrange, which is why those
    // are deleted one by one above.
    delete m_layout->takeAt(row);
}

void InsulinRowList::clear()
{
    // Going from the end keeps the indexes of the remaining rows unchanged.
    while (!deleteButtonList.isEmpty())
        removeAt(deleteButtonList.size() - 1);
    insulinStringList.clear();
}

QStringList InsulinRowList::amounts() const
{
    QStringList texts;
    for (QLineEdit *line : insulinLineList)
        texts << line->text();
    return texts;
}

// The label decides whether a row counts, but the full name is written, not the shortened one:
// "A", "" and "B" give "A|B".
QString InsulinRowList::typeText() const
{
    QStringList names;
    for (int i = 0; i < insulinLabelList.size(); ++i) {
        if (!insulinLabelList.at(i)->text().isEmpty())
            names << insulinStringList.value(i);
    }
    return names.join(QLatin1Char('|'));
}

// Skips the same rows as typeText, so the nth amount always belongs to the nth name.
QString InsulinRowList::amountText() const
{
    QStringList amounts;
    for (int i = 0; i < insulinLabelList.size(); ++i) {
        if (!insulinLabelList.at(i)->text().isEmpty())
            amounts << LocaleNumbers::toStored(insulinLineList.at(i)->text());
    }
    return amounts.join(QLatin1Char('|'));
}

// Fields without such characters are left alone, which keeps their cursor in place.
void InsulinRowList::stripExponentCharacters()
{
    for (QLineEdit *line : insulinLineList) {
        if (ManualEntryRules::hasExponentCharacters(line->text()))
            line->setText(SettingRules::withoutExponentChars(line->text()));
    }
}
