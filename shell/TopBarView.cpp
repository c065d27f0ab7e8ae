/*
 * Builds the top row and keeps its two combo boxes in step with VetData in both directions. A pick
 * in a box goes to VetData as an index; notifications come back to slots that refill the boxes or
 * only move their selection. Those slots block the box's signals first, which is what keeps the
 * two directions from chasing each other. The observers registered in the constructor are taken
 * off again in the destructor.
 */
#include "TopBarView.h"

#include "app/NotificationCenter.h"
#include "app/VetData.h"
#include "uikit/ElidingComboBox.h"
#include "uikit/KitInput.h"
#include "uikit/UIButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QSignalBlocker>

namespace {
// The constructor pairs these names with slots by position, so the order matters. A new name needs
// its own addObserver line there; the destructor's loop picks it up by itself.
const char *const observed[] = { "NOTI_OWNERS_LIST_RELOADED", "NOTI_PETS_LIST_RELOADED",
    "NOTI_UPDATE_CURRENT_OWNER_INDEX_CHANGED", "NOTI_UPDATE_CURRENT_PET_INDEX_CHANGED", "NOTI_NO_OWNER" };

// A plain QWidget paints a style sheet background without help; a subclass would need its own
// paintEvent for that. The widget has no parent until its layout is installed.
QWidget *iconWidget(const char *image)
{
    auto *icon = new QWidget;
    icon->setFixedSize(48, 44);
    icon->setStyleSheet(QStringLiteral("background-image: url(%1);").arg(QLatin1String(image)));
    return icon;
}

QComboBox *chooser()
{
    // A long name shows its start and "…" in the box, its whole in the list.
    auto *combo = new ElidingComboBox;
    combo->setCurrentIndex(0);
    combo->setMinimumWidth(200);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps a click or the Tab key from moving the keyboard focus to the box.
    combo->setFocusPolicy(Qt::NoFocus);
    return combo;
}

// Appends one entry per record, named prefix + row, with its name as text and tool tip.
void fill(QComboBox *combo, const QJsonObject &records, int count, const QString &prefix, const QString &nameKey)
{
    // The count comes from the caller, not from the records. With prefix "pet" and count 2 this
    // reads "pet0" and "pet1"; a missing record still adds an entry with an empty name, so rows
    // stay equal to VetData's indexes.
    for (int i = 0; i < count; ++i) {
        const QString name = records.value(prefix + QString::number(i)).toObject().value(nameKey).toString();
        combo->addItem(name);
        combo->setItemData(combo->count() - 1, KitInput::plainToolTip(name), Qt::ToolTipRole);
    }
}
} // namespace

TopBarView::TopBarView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QImage background(QStringLiteral(":/images/topbar/title.png"));
    setImage(background);
    // With the minimum set next, this fixes the height at the image's own, while the width may
    // grow from 1000 upwards.
    setMaximumHeight(background.height());
    setMinimumSize(1000, background.height());

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto *logo = new UIButton(nullptr, false);
    logo->setImage(QImage(QStringLiteral(":/images/topbar/kanoro.png")), 0);
    layout->addWidget(logo);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(iconWidget(":/images/topbar/icon_user.png"));
    m_ownerCombo = chooser();
    // The overload is named because currentIndexChanged also has a QString form in Qt 5.
    // Connecting after chooser() returns keeps the box's setup from reaching VetData.
    connect(m_ownerCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TopBarView::currentOwnerIndexChanged);
    layout->addWidget(m_ownerCombo);
    layout->addItem(new QSpacerItem(15, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(iconWidget(":/images/topbar/icon_pet.png"));
    m_petCombo = chooser();
    connect(m_petCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &TopBarView::currentPetIndexChanged);
    layout->addWidget(m_petCombo);
    layout->addItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_searchButton = new UIButton(nullptr, false);
    m_searchButton->setImage(QImage(QStringLiteral(":/images/topbar/search_normal.png")), 0);
    m_searchButton->setImage(QImage(QStringLiteral(":/images/topbar/search_over.png")), 1);
    connect(m_searchButton, &UIButton::onClicked, this, &TopBarView::onSearchClicked);
    layout->addWidget(m_searchButton);
    layout->addItem(new QSpacerItem(85, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // Installing the layout makes this widget the parent of everything added above, which then is
    // deleted with it.
    setLayout(layout);

    // The slots are given as text, so the compiler does not notice when one is renamed.
    NotificationCenter::addObserver(this, QLatin1String(observed[0]), "setAllUi()");
    NotificationCenter::addObserver(this, QLatin1String(observed[1]), "setPetUi()");
    NotificationCenter::addObserver(this, QLatin1String(observed[2]), "setOwnerIndex()");
    NotificationCenter::addObserver(this, QLatin1String(observed[3]), "setPetIndex()");
    NotificationCenter::addObserver(this, QLatin1String(observed[4]), "setAllUi()");
}

TopBarView::~TopBarView()
{
    for (const char *name : observed)
        NotificationCenter::removeObserver(this, QLatin1String(name));
}

void TopBarView::setImage(QImage img)
{
    m_background = std::make_unique<QImage>(img);
}

QImage TopBarView::image() const
{
    return m_background ? *m_background : QImage();
}

void TopBarView::paintEvent(QPaintEvent *)
{
    if (!m_background)
        return;
    QPainter painter(this);
    // Stretches the image over the whole widget; at the height set in the constructor only its
    // width is scaled.
    painter.drawImage(rect(), *m_background);
}

// Does not run while setUi or setOwnerIndex changes the box, since both block its signals.
void TopBarView::currentOwnerIndexChanged(int index)
{
    VetData::instance()->setCurrentOwnerIndex(index);
}

void TopBarView::currentPetIndexChanged(int index)
{
    VetData::instance()->setCurrentPetIndex(index);
}

void TopBarView::setAllUi()
{
    setUi(true);
}

void TopBarView::setPetUi()
{
    setUi(false);
}

// The boxes are rebuilt with their signals blocked, so a rebuild never feeds
// back into VetData.
void TopBarView::setUi(bool isAll)
{
    VetData *data = VetData::instance();
    if (isAll) {
        // Lives only to the end of this if block, so the owner box signals again before the pets
        // are refilled.
        const QSignalBlocker ownerBlock(m_ownerCombo);
        m_ownerCombo->clear();
        const int owners = data->ownerCount();
        // Without owners there can be no pets to show, so both boxes are left empty and the pet
        // data is not read.
        if (owners == 0) {
            const QSignalBlocker petBlock(m_petCombo);
            m_petCombo->clear();
            return;
        }
        fill(m_ownerCombo, data->ownersList(), owners, QStringLiteral("owner"), QStringLiteral("owner_name"));
        // Comes after the filling because QComboBox selects row 0 itself when the first entry
        // arrives, and a row that does not exist yet cannot be selected.
        m_ownerCombo->setCurrentIndex(data->currentOwnerIndex());
    }
    const QSignalBlocker petBlock(m_petCombo);
    m_petCombo->clear();
    const int pets = data->petCount();
    fill(m_petCombo, data->petsList(), pets, QStringLiteral("pet"), QStringLiteral("pet_name"));
    // Without pets the cleared box keeps index -1, no selection.
    if (pets > 0)
        m_petCombo->setCurrentIndex(data->currentPetIndex());
}

void TopBarView::onSearchClicked()
{
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_SEARCH_VETDATA"), Qt::AutoConnection);
}

// Moves the selection without refilling, so the box must already hold the current owners.
// Unblocked, the change would call currentOwnerIndexChanged and write the index back to VetData.
void TopBarView::setOwnerIndex()
{
    const QSignalBlocker block(m_ownerCombo);
    m_ownerCombo->setCurrentIndex(VetData::instance()->currentOwnerIndex());
}

void TopBarView::setPetIndex()
{
    const QSignalBlocker block(m_petCombo);
    m_petCombo->setCurrentIndex(VetData::instance()->currentPetIndex());
}
