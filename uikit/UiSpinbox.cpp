/*
 * A two-digit spin box made of a line edit and two picture buttons, with an hour mode and a mode
 * in steps of 10. Buttons, typing and setValue all write to the edit, and its textChanged is
 * passed on as valueChanged. A button press also sends onClickedSpinButton with the resulting
 * text. The number is read back from the edit's text for each step, so a step goes on from what
 * was typed.
 */
#include "UiSpinbox.h"

#include "UiNumberEdits.h"
#include "app/LocaleNumbers.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

UiSpinButton::UiSpinButton(QWidget *parent)
    : QLabel(parent)
{
}

UiSpinButton::~UiSpinButton() = default;

void UiSpinButton::setNormalImage(const QString &path)
{
    m_normalPixmap = QPixmap(path);
    setPixmap(m_normalPixmap);
}

void UiSpinButton::setOverImage(const QString &path)
{
    m_overPixmap = QPixmap(path);
}

void UiSpinButton::mousePressEvent(QMouseEvent *)
{
    setPixmap(m_overPixmap);
    // The step happens on the press; the release only restores the picture.
    emit onClickedSpinButton();
}

void UiSpinButton::mouseReleaseEvent(QMouseEvent *)
{
    setPixmap(m_normalPixmap);
}

void UiSpinButton::enterEvent(QEvent *)
{
    if (isEnabled())
        setPixmap(m_overPixmap);
}

void UiSpinButton::leaveEvent(QEvent *)
{
    setPixmap(m_normalPixmap);
}

static QString twoDigits(int value)
{
    // 7 gives "07", while -1 and 50 already fill two places.
    return QString::asprintf("%02d", value);
}

UiSpinbox::UiSpinbox(bool hourMode, QWidget *parent)
    : QWidget(parent)
{
    const QPixmap area(QStringLiteral(":/images/common/icon/spin_area.png"));
    setFixedSize(area.size());
    // The limits must be set before applyLook(true), which builds the validator from them. Both
    // ends are allowed values.
    m_minimum = hourMode ? -1 : 0;
    m_maximum = hourMode ? 13 : 50;
    m_step = hourMode ? 1 : 10;

    m_edit = new QLineEdit;
    m_edit->setFixedSize(width() - 10, height());
    m_edit->setReadOnly(true);
    applyLook(true);

    m_upButton = new UiSpinButton;
    m_upButton->setNormalImage(QStringLiteral(":/images/common/icon/spin_up_normal.png"));
    m_upButton->setOverImage(QStringLiteral(":/images/common/icon/spin_up_over.png"));
    m_upButton->setStyleSheet(QStringLiteral("border-image: transparent;"));
    m_downButton = new UiSpinButton;
    m_downButton->setNormalImage(QStringLiteral(":/images/common/icon/spin_down_normal.png"));
    m_downButton->setOverImage(QStringLiteral(":/images/common/icon/spin_down_over.png"));
    m_downButton->setStyleSheet(QStringLiteral("border-image: transparent;"));

    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_upButton);
    arrows->addWidget(m_downButton);

    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(10, 0, 5, 0);
    inner->setSpacing(0);
    inner->addWidget(m_edit);
    inner->addLayout(arrows);

    auto *background = new QWidget;
    background->setStyleSheet(
        QStringLiteral("border-image: url(:/images/common/icon/spin_area.png) 0 0 0 0 stretch stretch;"));
    background->setLayout(inner);

    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(background);
    setLayout(outer);

    connect(m_upButton, &UiSpinButton::onClickedSpinButton, this, &UiSpinbox::onClickedUpSpinButton);
    connect(m_downButton, &UiSpinButton::onClickedSpinButton, this, &UiSpinbox::onClickedDownSpinButton);
    connect(m_edit, &QLineEdit::textChanged, this, &UiSpinbox::onEditTextChanged);
    connect(m_edit, &QLineEdit::editingFinished, this, &UiSpinbox::padTypedText);
}

UiSpinbox::~UiSpinbox() = default;

void UiSpinbox::applyLook(bool enabled)
{
    m_edit->setStyleSheet(QStringLiteral("border-image: transparent;  background: transparent;  border: 0px;  "
                                         "color: %1;  font: 15 bold;")
                              .arg(enabled ? QStringLiteral("#501c3b") : QStringLiteral("#868787")));
    if (enabled) {
        // Enabling also opens the field for typing, so a field that should be enabled but
        // read-only needs setReadOnly(true) afterwards.
        m_edit->setReadOnly(false);
        m_edit->setValidator(new UiNumberValidator(m_minimum, m_maximum, 0, m_edit));
    } else {
        m_edit->setReadOnly(true);
    }
}

// A typed "7" reads "07" once the field is left, like a stepped or loaded value.
// The number stays the same, so no change is told: the field is also left when
// a save's waiting cover takes the keyboard, and a form must not count that as
// an edit made after the save.
void UiSpinbox::padTypedText()
{
    bool isNumber = false;
    const int typed = int(LocaleNumbers::toNumber(m_edit->text(), &isNumber));
    if (isNumber && twoDigits(typed) != m_edit->text()) {
        // This blocks the spin box and not the edit: onEditTextChanged still runs, but its
        // valueChanged reaches nobody.
        const QSignalBlocker sameValue(this);
        m_edit->setText(twoDigits(typed));
    }
}

void UiSpinbox::setValue(int value)
{
    // Text set by code is not held to the limits. When it differs from the old text, valueChanged
    // goes out before m_value is set.
    m_edit->setText(twoDigits(value));
    m_value = value;
}

// Digits typed in the locale's own script ("٠٧") read as the number they show.
QString UiSpinbox::valueText() const
{
    return LocaleNumbers::toStored(m_edit->text());
}

// Steps follow the new limits at once. Typing follows them when setReadOnly(false) or
// setEnabled(true) next builds a validator, so call this before those.
void UiSpinbox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void UiSpinbox::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    if (!readOnly)
        m_edit->setValidator(new UiNumberValidator(m_minimum, m_maximum, 0, m_edit));
}

// Only the parts change state: the edit turns read-only and grey, and the buttons stop taking
// presses. The spin box's own isEnabled() does not tell this state.
void UiSpinbox::setEnabled(bool enabled)
{
    applyLook(enabled);
    m_upButton->setEnabled(enabled);
    m_downButton->setEnabled(enabled);
}

bool UiSpinbox::isEmpty() const
{
    return m_edit->text().isEmpty();
}

void UiSpinbox::stepBy(int delta)
{
    const int current = int(LocaleNumbers::toNumber(m_edit->text()));
    int next = current + delta;
    // A step past a limit is dropped and not shortened: with a maximum of 50, 45 plus 10 stays 45.
    // Only the limit in the step's direction is checked, so a value set above the maximum can
    // still be stepped down.
    if (delta > 0 && next > m_maximum) {
        next = current;
    } else if (delta < 0 && next < m_minimum) {
        qDebug() << "below the minimum" << m_minimum;
        next = current;
    }
    m_edit->setText(twoDigits(next));
    m_value = next;
    // Sent even when a limit held the value, where an unchanged text gives no valueChanged.
    emit onClickedSpinButton(m_edit->text());
}

void UiSpinbox::onClickedUpSpinButton()
{
    stepBy(m_step);
}

void UiSpinbox::onClickedDownSpinButton()
{
    stepBy(-m_step);
}

void UiSpinbox::onEditTextChanged()
{
    // Runs for typed, stepped and set text alike, so valueChanged alone does not tell a user's
    // edit from a loaded value.
    emit valueChanged();
}
