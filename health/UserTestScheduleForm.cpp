/*
 * Builds the fixed widget tree of the test schedule page and keeps pointers to the parts that are
 * filled or relabelled later. setupUi works top down: page, table grid, five slot rows in one
 * loop, button column, and finally retranslateUi for the texts. The helpers above it name, size
 * and style one cell each, and setupUi puts the cells into the grid. The lists are filled in slot
 * order, so an index from 0 to 4 means the same slot in each list and in kSlotKeys. The widgets
 * belong to the Qt parent tree, and the form only points at them.
 */
#include "UserTestScheduleForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Without a selector the rule also reaches child widgets, so a label inside a grey holder turns
// grey as well.
const char kGrey[] = "background-color: rgb(231, 231, 231);";
const char kGreyGroup[] = "background-color: rgb(231, 231, 231);\nborder: 0px;";
// The selector limits the rule to the group box, so a spin box placed inside it later does not
// inherit the grey or lose its border.
const char kSpinGroup[] = "QGroupBox{\n\tbackground-color: rgb(231, 231, 231);\n\tborder: 0px;\n}";
// Uses the same picture as frameImage(5), so the two header cells continue the top edge of the
// frame without a break.
const char kHeader[] = "QGroupBox {\n        background-image: url(:/images/users/testScheduleArea/bgarea_05.png);\n"
                       "\tborder: 0px;\n}";
const char kCaption[] = "QLabel {\n\tfont: 16px;\n\tcolor: #7d4a69;\n}\nQLabel::disabled {\n\tcolor: #868787;\n}";
const char kAmPm[] = "font: 15px;\ncolor: #868787;";

// The macro only marks the keys for the translation tools and leaves the strings as they are. The
// lookup happens in retranslateUi, which must use the same context. The order is the slot order.
const char *const kSlotKeys[5] = {
    QT_TRANSLATE_NOOP("UserTestSchedule", "TESTSCHEDULE_MORNING"),
    QT_TRANSLATE_NOOP("UserTestSchedule", "TESTSCHEDULE_NOON"),
    QT_TRANSLATE_NOOP("UserTestSchedule", "TESTSCHEDULE_AFTERNOON"),
    QT_TRANSLATE_NOOP("UserTestSchedule", "TESTSCHEDULE_EVENING"),
    QT_TRANSLATE_NOOP("UserTestSchedule", "TESTSCHEDULE_NIGHT"),
};
const char kAm[] = QT_TRANSLATE_NOOP("UserTestSchedule", "USER_TESTSCHEDULE_AM");
const char kPm[] = QT_TRANSLATE_NOOP("UserTestSchedule", "USER_TESTSCHEDULE_PM");

// Object names of one slot row, in the order of the row's cells.
struct RowNames {
    // Only names without a regular pattern are listed; the others are built from a prefix and the
    // slot number, such as "label1_1_" with "3". The digit in gap3, gap5 and gap9 is the grid
    // column of the cell.
    const char *leftMargin, *captionHolder, *captionLayout, *gap3, *beforeLayout, *gap5, *hourGroup, *hourLayout,
        *colon, *minuteGroup, *minuteLayout, *gap9, *afterLayout, *waveGroup, *waveLayout, *wave, *rightMargin;
};
// Filled by position with 17 strings per row. As all members have the same type, two swapped names
// would still compile and end up on the wrong widgets.
const RowNames kRows[5] = {
    { "widget_67", "widget_29", "verticalLayout_2", "groupBox_26", "verticalLayout_17", "groupBox_22", "groupBox_53",
        "horizontalLayout_19", "label", "groupBox_61", "horizontalLayout_27", "groupBox_32", "verticalLayout_33",
        "groupBox_109", "horizontalLayout_3", "label_22", "widget_59" },
    { "widget_68", "widget_30", "verticalLayout_8", "groupBox_27", "verticalLayout_26", "groupBox_21", "groupBox_54",
        "horizontalLayout_20", "label_2", "groupBox_62", "horizontalLayout_28", "groupBox_31", "verticalLayout_34",
        "groupBox_110", "horizontalLayout_51", "label_23", "widget_60" },
    { "widget_69", "widget_31", "verticalLayout_10", "groupBox_28", "verticalLayout_27", "groupBox_23", "groupBox_55",
        "horizontalLayout_21", "label_3", "groupBox_63", "horizontalLayout_29", "groupBox_33", "verticalLayout_35",
        "groupBox_111", "horizontalLayout_52", "label_26", "widget_61" },
    { "widget_70", "widget_32", "verticalLayout_11", "groupBox_29", "verticalLayout_28", "groupBox_24", "groupBox_56",
        "horizontalLayout_22", "label_4", "groupBox_64", "horizontalLayout_30", "groupBox_34", "verticalLayout_36",
        "groupBox_112", "horizontalLayout_53", "label_24", "widget_62" },
    { "widget_71", "widget_33", "verticalLayout_12", "groupBox_30", "verticalLayout_29", "groupBox_25", "groupBox_57",
        "horizontalLayout_23", "label_5", "groupBox_65", "horizontalLayout_31", "groupBox_35", "verticalLayout_37",
        "groupBox_113", "horizontalLayout_54", "label_28", "widget_63" },
};

// Returns the pointer with its own type, so an object can be created, named and stored in one
// expression.
template <typename T> T *named(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}

// Tiles 1 to 4 are the corners: top left, top right, bottom left, bottom right. 5 is the top edge,
// 6 the left, 7 the bottom and 8 the right. The zero is part of the text, so n must be a single
// digit: 5 gives bgarea_05.png.
QString frameImage(int n)
{
    return QStringLiteral("background-image: url(:/images/users/testScheduleArea/bgarea_0%1.png);").arg(n);
}

// One plain cell of the table. A width or height of zero or more is pinned by setting minimum and
// maximum to the same value; -1 leaves that direction to the grid.
QWidget *piece(QWidget *parent, const char *name, const QString &style, int width = -1, int height = -1)
{
    auto *widget = named(new QWidget(parent), QLatin1String(name));
    if (width >= 0) {
        widget->setMinimumWidth(width);
        widget->setMaximumWidth(width);
    }
    if (height >= 0) {
        widget->setMinimumHeight(height);
        widget->setMaximumHeight(height);
    }
    widget->setStyleSheet(style);
    return widget;
}

// Used in the header row for columns 1 and 13. A grid column has one width for all its rows, so
// this cell's 20-pixel minimum and its wish for spare width also hold for the slot rows below.
QWidget *margin(QWidget *parent, const char *name, const QString &style)
{
    QWidget *widget = piece(parent, name, style);
    widget->setMinimumWidth(20);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}

QGroupBox *group(QWidget *parent, const QString &name, const char *style, int width = -1)
{
    auto *box = named(new QGroupBox(parent), name);
    if (width >= 0) {
        box->setMinimumWidth(width);
        box->setMaximumWidth(width);
    }
    box->setStyleSheet(QLatin1String(style));
    return box;
}

// A container whose vertical box (spacing 0, margins 0) holds one label.
QLabel *labelIn(QWidget *holder, const QString &layoutName, const QString &labelName)
{
    auto *layout = named(new QVBoxLayout, layoutName);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The holder owns both the layout and the label, so the returned pointer is valid only as long
    // as the holder lives.
    holder->setLayout(layout);
    auto *label = named(new QLabel(holder), labelName);
    layout->addWidget(label);
    return label;
}

// A negative spacing keeps the style's default. The margins are set to zero here, so a caller that
// wants some must set them afterwards, as setupUi does for the page layout.
QHBoxLayout *hbox(const QString &name, int spacing)
{
    auto *layout = named(new QHBoxLayout, name);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Returns the box for the grid and hands the label back through the last argument, because
// retranslateUi needs it to set the text.
QGroupBox *headerGroup(QWidget *parent, const char *name, const char *layoutName, const char *labelName, QLabel **label)
{
    QGroupBox *box = group(parent, QLatin1String(name), kHeader);
    // The same height as the 30-pixel corner tile that starts this row.
    box->setMinimumHeight(30);
    box->setMaximumHeight(30);
    QHBoxLayout *layout = hbox(QLatin1String(layoutName), 0);
    box->setLayout(layout);
    *label = named(new QLabel(box), QLatin1String(labelName));
    (*label)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setStyleSheet(QString());
    layout->addWidget(*label);
    return box;
}

} // namespace

// Call it once for each form, on a page that has no layout yet. The lists are appended to and not
// cleared, so a second call would leave ten entries, of which retranslateUi would reach only the
// first five.
void UserTestScheduleForm::setupUi(QWidget *page)
{
    // A name already given by the caller is kept.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("UserTestSchedule"));
    page->resize(1106, 521);
    auto *pageLayout = hbox(QStringLiteral("horizontalLayout_6"), 0);
    pageLayout->setContentsMargins(50, 20, 30, 20);
    page->setLayout(pageLayout);

    auto *main = named(new QWidget(page), QStringLiteral("widget_3"));
    // Caps table and buttons together, so on a very large window the surplus becomes empty space
    // around them.
    main->setMaximumSize(1300, 700);
    auto *mainLayout = hbox(QStringLiteral("horizontalLayout_4"), 50);
    main->setLayout(mainLayout);
    pageLayout->addWidget(main);

    auto *tableHolder = named(new QWidget(main), QStringLiteral("widget"));
    auto *tableHolderLayout = hbox(QStringLiteral("horizontalLayout"), 0);
    tableHolder->setLayout(tableHolderLayout);
    mainLayout->addWidget(tableHolder);
    auto *grid = named(new QGridLayout, QStringLiteral("gridLayout_2"));
    grid->setSpacing(0);
    // -1 leaves that margin to Qt's default; only the left one is fixed at zero.
    grid->setContentsMargins(0, -1, -1, -1);
    tableHolderLayout->addLayout(grid);
    // A layout cannot be a parent widget, so the cells are created as children of the widget that
    // holds the grid.
    QWidget *t = tableHolder;

    const QString grey = QLatin1String(kGrey);
    // Row 0: header and top edge of the frame.
    grid->addWidget(piece(t, "widget_11", frameImage(1), 30, 30), 0, 0);
    grid->addWidget(margin(t, "widget_65", frameImage(5)), 0, 1);
    grid->addWidget(headerGroup(t, "groupBox", "horizontalLayout_7", "label_6", &m_slotHeader), 0, 2);
    grid->addWidget(piece(t, "widget_73", frameImage(5), 30), 0, 3);
    grid->addWidget(piece(t, "topWidget1_3", frameImage(5)), 0, 4);
    // Spans columns 5 to 9: gap, hour, colon, minute, gap. Column 10 holds nothing and, with
    // spacing 0, takes no width, so the row goes on at column 11.
    grid->addWidget(headerGroup(t, "groupBox_5", "horizontalLayout_16", "label_25", &m_timeHeader), 0, 5, 1, 5);
    grid->addWidget(piece(t, "topWidget1_2", frameImage(5)), 0, 11);
    grid->addWidget(piece(t, "widget_54", frameImage(5), 15), 0, 12);
    grid->addWidget(margin(t, "widget_58", frameImage(5)), 0, 13);
    grid->addWidget(piece(t, "widget_52", frameImage(2), 30), 0, 14);

    // Row 1: a grey strip between the header and the slots; the side edges
    // run down to the last slot.
    grid->addWidget(piece(t, "widget_18", frameImage(6)), 1, 0, 6, 1);
    grid->addWidget(piece(t, "widget_66", grey, -1, 20), 1, 1);
    grid->addWidget(piece(t, "widget_46", grey, -1, 20), 1, 2);
    grid->addWidget(piece(t, "widget_75", grey, 30, 20), 1, 3);
    grid->addWidget(piece(t, "spaceWidget1_3", grey, -1, 20), 1, 4);
    grid->addWidget(piece(t, "widget_22", grey, -1, 20), 1, 5, 1, 5);
    grid->addWidget(piece(t, "spaceWidget1_2", grey, -1, 20), 1, 11);
    grid->addWidget(piece(t, "widget_55", grey, 15, 20), 1, 12);
    grid->addWidget(piece(t, "widget_57", grey, -1, 20), 1, 13);
    // Six rows from row 1 reach row 6: the strip and the slots in rows 2 to 6. A further slot
    // would need a longer span here and for the left edge.
    grid->addWidget(piece(t, "widget_51", frameImage(8)), 1, 14, 6, 1);

    // Loaded once before the loop; the labels of the five rows share the pixel data.
    const QPixmap colon(QStringLiteral(":/images/common/icon/dotdot.png"));
    const QPixmap wave(QStringLiteral(":/images/common/icon/wave.png"));
    for (int i = 0; i < 5; ++i) {
        const RowNames &n = kRows[i];
        // Slot 0 stands in row 2 and slot 4 in row 6. Row 7 stays empty and takes no height, as
        // the spacing is 0.
        const int row = i + 2;
        // Object names count the slots from 1, the lists from 0.
        const QString k = QString::number(i + 1);
        grid->addWidget(piece(t, n.leftMargin, grey), row, 1);

        QWidget *captionHolder = piece(t, n.captionHolder, grey);
        QLabel *caption = labelIn(captionHolder, QLatin1String(n.captionLayout), QStringLiteral("label1_1_") + k);
        caption->setStyleSheet(QLatin1String(kCaption));
        caption->setAlignment(Qt::AlignCenter);
        // One expanding cell is enough to let the whole column take spare width, so the other rows
        // need no such policy.
        if (i == 0)
            caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Appended once per pass, which keeps the list index equal to the slot index that
        // retranslateUi relies on.
        slotCaptions << caption;
        grid->addWidget(captionHolder, row, 2);

        grid->addWidget(group(t, QLatin1String(n.gap3), kGreyGroup, 30), row, 3);
        // piece takes a plain C string, while this name is put together at run time, so it is set
        // in the next step.
        QWidget *beforeHolder = piece(t, "", grey);
        beforeHolder->setObjectName(QStringLiteral("widget1_3_") + k);
        QLabel *before = labelIn(beforeHolder, QLatin1String(n.beforeLayout), QStringLiteral("label1_3_") + k);
        before->setStyleSheet(QLatin1String(kAmPm));
        // Right-aligned, so that the text stands close to the hour box and not in the middle of
        // its column.
        before->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        beforeTimeLabels << before;
        grid->addWidget(beforeHolder, row, 4);
        grid->addWidget(group(t, QLatin1String(n.gap5), kGreyGroup, 30), row, 5);

        // Makes a 65-pixel box with an empty layout inside and returns both: the box goes into the
        // grid, the layout into a list for the page to fill. A widget added to that layout becomes
        // a child of the box.
        const auto spinGroup = [&](const char *name, const char *layoutName, const QString &placeholder) {
            QGroupBox *box = group(t, QLatin1String(name), kSpinGroup, 65);
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            box->setMinimumHeight(30);
            QHBoxLayout *layout = hbox(QLatin1String(layoutName), 0);
            box->setLayout(layout);
            auto *spin = named(new QVBoxLayout, placeholder);
            layout->addLayout(spin);
            return std::make_pair(box, spin);
        };
        auto hour = spinGroup(n.hourGroup, n.hourLayout, QStringLiteral("spinLayout1_1_") + k);
        hourLayouts << hour.second;
        grid->addWidget(hour.first, row, 6);

        auto *colonLabel = named(new QLabel(t), QLatin1String(n.colon));
        colonLabel->setStyleSheet(grey);
        colonLabel->setPixmap(colon);
        colonLabel->setAlignment(Qt::AlignCenter);
        // The 20-pixel minimum set for the first colon holds for the whole column, since all rows
        // share its width.
        if (i == 0) {
            colonLabel->setMinimumWidth(20);
            colonLabel->setMaximumWidth(20);
            colonLabel->setScaledContents(false);
            colonLabel->setMargin(0);
        }
        grid->addWidget(colonLabel, row, 7);

        auto minute = spinGroup(n.minuteGroup, n.minuteLayout, QStringLiteral("spinLayout2_1_") + k);
        minuteLayouts << minute.second;
        grid->addWidget(minute.first, row, 8);
        grid->addWidget(group(t, QLatin1String(n.gap9), kGreyGroup, 30), row, 9);

        QWidget *afterHolder = piece(t, "", grey);
        afterHolder->setObjectName(QStringLiteral("widget1_2_") + k);
        QLabel *after = labelIn(afterHolder, QLatin1String(n.afterLayout), QStringLiteral("label1_2_") + k);
        after->setStyleSheet(QLatin1String(kAmPm));
        // Centred in what the right margin below leaves: in a label 40 pixels wide the middle of
        // the text lies at 17 instead of 20.
        after->setAlignment(Qt::AlignCenter);
        // Keeps "AM"/"PM" off the wave that follows it.
        after->setContentsMargins(0, 0, 6, 0);
        afterTimeLabels << after;
        grid->addWidget(afterHolder, row, 11);

        // 15 pixels wide, like the pieces above and below it in column 12.
        QGroupBox *waveGroup = group(t, QLatin1String(n.waveGroup), kGreyGroup, 15);
        waveGroup->setAlignment(Qt::AlignHCenter);
        auto *waveLayout = named(new QHBoxLayout, QLatin1String(n.waveLayout));
        // Spacing counts only between items, and this layout holds a single one, so the rows look
        // alike with or without it.
        if (i == 0)
            waveLayout->setSpacing(0);
        // The default margins would eat into the 15 pixels that the wave has.
        waveLayout->setContentsMargins(0, 0, 0, 0);
        waveGroup->setLayout(waveLayout);
        auto *waveLabel = named(new QLabel(waveGroup), QLatin1String(n.wave));
        waveLabel->setPixmap(wave);
        waveLabel->setAlignment(Qt::AlignCenter);
        waveLayout->addWidget(waveLabel);
        grid->addWidget(waveGroup, row, 12);
        grid->addWidget(piece(t, n.rightMargin, grey), row, 13);
    }

    // Row 8: bottom edge of the frame.
    grid->addWidget(piece(t, "widget_19", frameImage(3), 30, 21), 8, 0);
    // Tiles without a height of their own stretch to the row, whose height comes from the 21-pixel
    // ones.
    grid->addWidget(piece(t, "widget_72", frameImage(7)), 8, 1);
    grid->addWidget(piece(t, "widget_47", frameImage(7), -1, 21), 8, 2);
    grid->addWidget(piece(t, "widget_74", frameImage(7), 30), 8, 3);
    grid->addWidget(piece(t, "bottomWidget1_3", frameImage(7), -1, 21), 8, 4);
    // Covers the same five columns as the time header in row 0.
    grid->addWidget(piece(t, "widget_16", frameImage(7), -1, 21), 8, 5, 1, 5);
    grid->addWidget(piece(t, "bottomWidget1_2", frameImage(7), -1, 21), 8, 11);
    grid->addWidget(piece(t, "widget_56", frameImage(7), 15), 8, 12);
    grid->addWidget(piece(t, "widget_64", frameImage(7)), 8, 13);
    grid->addWidget(piece(t, "widget_53", frameImage(4), 30), 8, 14);

    // The button column: the three buttons stand at its bottom.
    auto *buttonHolder = named(new QWidget(main), QStringLiteral("widget_2"));
    auto *buttonHolderLayout = hbox(QStringLiteral("horizontalLayout_2"), 0);
    buttonHolder->setLayout(buttonHolderLayout);
    mainLayout->addWidget(buttonHolder);
    auto *column = named(new QWidget(buttonHolder), QStringLiteral("widget_9"));
    // The column keeps the width its contents ask for, however wide its holder becomes.
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *columnLayout = named(new QVBoxLayout, QStringLiteral("verticalLayout_5"));
    columnLayout->setSpacing(0);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    column->setLayout(columnLayout);
    buttonHolderLayout->addWidget(column);
    auto *buttons = named(new QVBoxLayout, QStringLiteral("verticalLayout_3"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, -1, -1, -1);
    // Together with the 20-pixel spacer after the loop these ask for 11 * 40 + 20 = 460 pixels.
    // They expand, so they take the spare height and push the buttons down, and they shrink when
    // the window is low.
    for (int i = 0; i < 11; ++i)
        buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // This and the two other button layouts stay empty here. The spacers between them are fixed,
    // so the gaps stay at 8 pixels at any window height.
    initializeLayout = named(new QVBoxLayout, QStringLiteral("initializeLayout"));
    buttons->addLayout(initializeLayout);
    buttons->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
    saveBtnLayout = named(new QVBoxLayout, QStringLiteral("saveBtnLayout"));
    buttons->addLayout(saveBtnLayout);
    buttons->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
    cancelBtnLayout = named(new QVBoxLayout, QStringLiteral("cancelBtnLayout"));
    buttons->addLayout(cancelBtnLayout);
    buttons->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // From here on a button added to one of the three layouts becomes a child of the column
    // widget.
    columnLayout->addLayout(buttons);

    // Must come last: it reads the header labels and all five entries of the label lists.
    retranslateUi(page);
}

// Sets every text of the form and can be called again after a language change. It also puts the AM
// and PM labels back to their starting values, so a page that shows other times must set its
// labels again afterwards.
void UserTestScheduleForm::retranslateUi(QWidget *page)
{
    page->setWindowTitle(QCoreApplication::translate("UserTestSchedule", "Form"));
    // The search goes through all levels below the page, so it also blanks the title of a group
    // box inside a widget that was added later.
    for (QGroupBox *box : page->findChildren<QGroupBox *>())
        box->setTitle(QString());
    m_slotHeader->setText(QCoreApplication::translate("UserTestSchedule", "USER_TESTSCHEDULE_SLOT"));
    m_timeHeader->setText(QCoreApplication::translate("UserTestSchedule", "USER_TESTSCHEDULE_TIME"));
    for (int i = 0; i < 5; ++i) {
        slotCaptions.at(i)->setText(QCoreApplication::translate("UserTestSchedule", kSlotKeys[i]));
        // Starting values by position and not by the schedule: slots 0 to 2 get AM, slots 3 and 4
        // get PM. The labels before and after the time receive the same text.
        const char *key = i < 3 ? kAm : kPm;
        beforeTimeLabels.at(i)->setText(QCoreApplication::translate("UserTestSchedule", key));
        afterTimeLabels.at(i)->setText(QCoreApplication::translate("UserTestSchedule", key));
    }
}
