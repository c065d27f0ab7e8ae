/*
 * Groups of two, three or four picture radios in which a press leaves one choice. A press travels
 * from UiRadioButton::radioToggled to the group's slot for that radio, which asks
 * UiRadioSet::pressed to uncheck the others and then sends the group's own signal without
 * arguments. Setting the choice from code goes through UiRadioSet::setChecked and sends no signal.
 * The radios have to be added to the set before they are connected, and they get the group as
 * their parent when the layout is set.
 */
#include "UiRadioGroups.h"

#include "KitLayoutSize.h"
#include "UiRadioButton.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPixmap>

void UiRadioSet::setChecked(int index)
{
    for (int i = 1; i <= m_radios.size(); ++i)
        radio(i)->setChecked(i == index);
}

bool UiRadioSet::isChecked(int index) const
{
    const UiRadioButton *r = radio(index);
    // radio() gives null for an index outside the group, which reads as not checked.
    return r && r->isChecked();
}

void UiRadioSet::setEnabled(bool enabled)
{
    // Each radio is told by itself, because its own setEnabled also recolours the caption.
    for (UiRadioButton *r : qAsConst(m_radios))
        r->setEnabled(enabled);
}

void UiRadioSet::setImages(QWidget *group, const QStringList &paths)
{
    // Stops at the shorter list: paths left over are ignored, and radios left over keep their
    // captions.
    for (int i = 0; i < paths.size() && i < m_radios.size(); ++i)
        m_radios.at(i)->setTextImage(paths.at(i));
    // The first picture alone decides the height, and the group only grows: at 31 high, a picture
    // of 40 fixes it at 40, while one of 25 changes nothing. A picture that cannot be loaded
    // counts as 0.
    const int pictureHeight = paths.isEmpty() ? 0 : QPixmap(paths.first()).height();
    if (group->height() < pictureHeight)
        group->setFixedHeight(pictureHeight);
}

bool UiRadioSet::pressed(int index, bool checked)
{
    // A right click on an unchecked radio arrives here with false; the former choice then stays as
    // it is.
    if (!checked)
        return false;
    // With three radios, pressed(2, true) unchecks 1 and 3. Their setChecked sends nothing, so
    // this does not come back here.
    for (int i = 1; i <= m_radios.size(); ++i) {
        if (i != index)
            radio(i)->setChecked(false);
    }
    return true;
}

static void fillBox(QBoxLayout *layout, UiRadioSet &radios, const QStringList &texts)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (int i = 0; i < texts.size(); ++i) {
        // The first radio starts checked, so a new group already has a choice. It needs no parent
        // yet: the caller's setLayout hands it to the group.
        auto *radio = new UiRadioButton(i == 0, texts.at(i), nullptr);
        radios.add(radio);
        layout->addWidget(radio);
    }
}

static QBoxLayout *newBox(bool horizontal)
{
    if (horizontal)
        return new QHBoxLayout;
    return new QVBoxLayout;
}

// UiRadio2Group

UiRadio2Group::UiRadio2Group(const QString &text1, const QString &text2, bool horizontal, QWidget *parent)
    : QLabel(parent)
{
    QBoxLayout *layout = newBox(horizontal);
    fillBox(layout, m_radios, { text1, text2 });
    setLayout(layout);
    // Signal and slot share a name, and qOverload<bool> picks the slot. This must follow fillBox,
    // since radio(1) is null until the radios are added.
    connect(m_radios.radio(1), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio2Group::radio1Toggled));
    connect(m_radios.radio(2), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio2Group::radio2Toggled));
}

UiRadio2Group::~UiRadio2Group() = default;

void UiRadio2Group::setChecked(bool first)
{
    m_radios.setChecked(first ? 1 : 2);
}

bool UiRadio2Group::isChecked(bool first) const
{
    // isChecked(false) asks whether radio 2 is the choice, so both calls are false while neither
    // radio is checked.
    return m_radios.isChecked(first ? 1 : 2);
}

void UiRadio2Group::setEnabled(bool enabled)
{
    m_radios.setEnabled(enabled);
}

void UiRadio2Group::radio1Toggled(bool bToggled)
{
    // A press on the radio that is already the choice passes too, so the group's signal can come
    // without a change.
    if (m_radios.pressed(1, bToggled))
        emit radio1Toggled();
}

void UiRadio2Group::radio2Toggled(bool bToggled)
{
    if (m_radios.pressed(2, bToggled))
        emit radio2Toggled();
}

// UiRadio3Group

UiRadio3Group::UiRadio3Group(
    const QString &text1, const QString &text2, const QString &text3, bool horizontal, QWidget *parent)
    : QWidget(parent)
{
    QBoxLayout *layout = newBox(horizontal);
    fillBox(layout, m_radios, { text1, text2, text3 });
    setLayout(layout);
    connect(m_radios.radio(1), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio3Group::radio1Toggled));
    connect(m_radios.radio(2), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio3Group::radio2Toggled));
    connect(m_radios.radio(3), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio3Group::radio3Toggled));
}

UiRadio3Group::~UiRadio3Group() = default;

void UiRadio3Group::setChecked(int index)
{
    m_radios.setChecked(index);
}

bool UiRadio3Group::isChecked(int index) const
{
    return m_radios.isChecked(index);
}

void UiRadio3Group::setEnabled(bool enabled)
{
    m_radios.setEnabled(enabled);
}

void UiRadio3Group::setImages(const QString &path1, const QString &path2, const QString &path3)
{
    // The group passes itself because UiRadioSet is no widget and has to raise the height of the
    // one that shows the pictures.
    m_radios.setImages(this, { path1, path2, path3 });
}

void UiRadio3Group::radio1Toggled(bool bToggled)
{
    if (m_radios.pressed(1, bToggled))
        emit radio1Toggled();
}

void UiRadio3Group::radio2Toggled(bool bToggled)
{
    if (m_radios.pressed(2, bToggled))
        emit radio2Toggled();
}

void UiRadio3Group::radio3Toggled(bool bToggled)
{
    if (m_radios.pressed(3, bToggled))
        emit radio3Toggled();
}

// UiRadio4Choices

UiRadio4Choices::UiRadio4Choices(const QStringList &texts, QWidget *parent)
    : QWidget(parent)
{
    // Made without parent or layout: the derived constructor places the radios, and its setLayout
    // makes the group their parent.
    for (int i = 0; i < texts.size(); ++i)
        m_radios.add(new UiRadioButton(i == 0, texts.at(i), nullptr));
}

// Needs four radios in the set. The derived constructors call it once their layout is in place.
void UiRadio4Choices::connectRadios()
{
    connect(m_radios.radio(1), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio4Choices::radio1Toggled));
    connect(m_radios.radio(2), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio4Choices::radio2Toggled));
    connect(m_radios.radio(3), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio4Choices::radio3Toggled));
    connect(m_radios.radio(4), &UiRadioButton::radioToggled, this, qOverload<bool>(&UiRadio4Choices::radio4Toggled));
}

void UiRadio4Choices::setChecked(int index)
{
    m_radios.setChecked(index);
}

bool UiRadio4Choices::isChecked(int index) const
{
    return m_radios.isChecked(index);
}

void UiRadio4Choices::setEnabled(bool enabled)
{
    m_radios.setEnabled(enabled);
}

void UiRadio4Choices::setImages(const QString &path1, const QString &path2, const QString &path3, const QString &path4)
{
    m_radios.setImages(this, { path1, path2, path3, path4 });
}

void UiRadio4Choices::radio1Toggled(bool bToggled)
{
    if (m_radios.pressed(1, bToggled))
        emit radio1Toggled();
}

void UiRadio4Choices::radio2Toggled(bool bToggled)
{
    if (m_radios.pressed(2, bToggled))
        emit radio2Toggled();
}

void UiRadio4Choices::radio3Toggled(bool bToggled)
{
    if (m_radios.pressed(3, bToggled))
        emit radio3Toggled();
}

void UiRadio4Choices::radio4Toggled(bool bToggled)
{
    if (m_radios.pressed(4, bToggled))
        emit radio4Toggled();
}

// UiRadio4Group

UiRadio4Group::UiRadio4Group(
    const QString &text1, const QString &text2, const QString &text3, const QString &text4, QWidget *parent)
    : UiRadio4Choices({ text1, text2, text3, text4 }, parent)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (int i = 1; i <= 4; ++i)
        layout->addWidget(m_radios.radio(i));
    setLayout(layout);
    // setImages replaces this height when its first picture is taller.
    setFixedHeight(31);
    connectRadios();
}

UiRadio4Group::~UiRadio4Group() = default;

// UiRadio2by2Group

UiRadio2by2Group::UiRadio2by2Group(
    const QString &text1, const QString &text2, const QString &text3, const QString &text4, QWidget *parent)
    : UiRadio4Choices({ text1, text2, text3, text4 }, parent)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    for (int i = 0; i < 4; ++i) {
        // Radios count from 1 and cells from 0: i = 2 is radio 3, in row 1 and column 0.
        UiRadioButton *radio = m_radios.radio(i + 1);
        // One floor for all four keeps short captions from narrowing a column; a longer caption
        // still widens its own.
        radio->setFloorWidth(110);
        grid->addWidget(radio, i / 2, i % 2, Qt::AlignLeft);
    }
    setLayout(grid);
    connectRadios();
}

UiRadio2by2Group::~UiRadio2by2Group() = default;

// A QLabel's own hint measures its text or picture and not a layout inside it, so this group
// passes the hint through KitLayoutSize. The other groups are QWidgets, which take their hint from
// the layout.
QSize UiRadio2Group::sizeHint() const
{
    return KitLayoutSize::hint(this, QLabel::sizeHint());
}

QSize UiRadio2Group::minimumSizeHint() const
{
    return KitLayoutSize::minimum(this, QLabel::minimumSizeHint());
}
