/*
 * Builds the health page's widgets in code, from the outer layout inwards, and keeps pointers to
 * the parts the page later fills or reads. Small helpers create named pieces, setupUi places them
 * in nested grids and rows, and the finished tree belongs to the page through Qt's parent links,
 * so the form deletes nothing itself. Captions take a side path: they are created without text and
 * noted in a list, from which retranslateUi writes their translations. setupUi must therefore run
 * before retranslateUi can have any effect on the captions, and it calls it once itself before
 * connecting the page's slots.
 */
#include "UserHealthForm.h"

#include "uikit/UiDoubleEdit.h"
#include "uikit/UiGlucoseEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The QGroupBox selector keeps the border and rounded corners on the panels. The label styles
// below have no selector, so they apply directly to the widget they are set on.
const char kPanelStyle[] = "QGroupBox{\n\tborder: 2px solid;\n\tborder-color: #ce93b1;\n\tborder-radius: 20px;\n"
                           "\tbackground-color: rgb(231, 231, 231);\n}";
const char kOrange[] = "color: #d45c1e;\nfont: 15px;";
const char kGrey[] = "color: #868787;\nfont: 15px;";
const char kDotLine[] = "background-image: url(:/images/common/icon/dotline.png);";

// Returns the pointer it was given, with its own type, so that an object can be created, named and
// stored in one expression. The names matter beyond debugging, since findChild and style sheet
// selectors look widgets up by them.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// A negative spacing or margin means "leave it to Qt". The distinction matters because 0 is a real
// value that closes the gap: box(name, 0, 0) packs its items edge to edge, while box(name, -1)
// keeps the spacing of the style. The layout has no parent yet, so the caller must set it on a
// widget or add it to another layout, which then takes ownership.
template <typename L> L *box(const char *name, int spacing, int margin = -1)
{
    auto *layout = named(new L, name);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    if (margin >= 0)
        layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

// The layout may still be empty here. Widgets added to it later become children of this container
// if they are not already, and the container owns the layout from setLayout on.
QWidget *container(QWidget *parent, const char *name, QLayout *layout)
{
    auto *widget = named(new QWidget(parent), name);
    widget->setLayout(layout);
    return widget;
}

// Equal minimum and maximum heights pin the rule to 2 pixels, while its width stays free to follow
// the panel.
QWidget *dottedRule(QWidget *parent, const char *name)
{
    auto *rule = named(new QWidget(parent), name);
    rule->setMinimumHeight(2);
    rule->setMaximumHeight(2);
    rule->setStyleSheet(QLatin1String(kDotLine));
    return rule;
}

// Used as an indent in a grid: the blank sits in one cell, but its fixed width sets the width of
// the whole column, so the rows below and above line up with it.
QWidget *fixedWidthBlank(QWidget *parent, const char *name, int width)
{
    auto *blank = named(new QWidget(parent), name);
    blank->setMinimumWidth(width);
    blank->setMaximumWidth(width);
    return blank;
}

// One piece of a stretchable picture frame. Corners are held at 20 by 20 so that their artwork
// keeps its shape; the sides are left free to stretch between them.
QWidget *frame(QWidget *parent, const char *name, const char *image, bool corner)
{
    auto *piece = named(new QWidget(parent), name);
    if (corner)
        piece->setFixedSize(20, 20);
    piece->setStyleSheet(QStringLiteral("border-image: url(:/images/common/area/%1);").arg(QLatin1String(image)));
    return piece;
}

} // namespace

// Creates the label without text and records it with its key, so that a change of language can
// reach it again. The key is kept as a bare pointer, not copied, so it must be a string literal or
// live as long as the form. A label that is made without this method is not touched by
// retranslateUi.
QLabel *UserHealthForm::caption(QWidget *parent, const char *name, const char *key)
{
    auto *label = named(new QLabel(parent), name);
    m_captions.append({ label, key });
    return label;
}

// Meant to run once for a form object: a second run would append the captions again and replace
// the stored pointers. The pointers stay valid as long as the page's widgets do, so the form must
// not be used after the page has been destroyed.
void UserHealthForm::setupUi(QWidget *page)
{
    // A name the page already has is kept, so style rules or lookups that depend on it go on
    // working.
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("UserHealth"));
    page->resize(960, 500);
    auto *pageLayout = box<QHBoxLayout>("horizontalLayout_3", 0, 10);
    page->setLayout(pageLayout);

    auto *main = named(new QWidget(page), "userHealthWidget");
    // With the page margin of 10 on each side, the content stops growing once the page passes 1620
    // by 720; beyond that the extra space stays empty around it.
    main->setMaximumSize(1600, 700);
    auto *mainLayout = box<QVBoxLayout>("verticalLayout_3", 20, 0);
    main->setLayout(mainLayout);
    pageLayout->addWidget(main);

    // Top row: body and diagnosis beside the glucose targets.
    auto *topRow = box<QHBoxLayout>("horizontalLayout_28", 10, 0);
    QWidget *top = container(main, "widget_43", topRow);
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    mainLayout->addWidget(top);

    auto *bodyPanel = named(new QGroupBox(top), "groupBox");
    bodyPanel->setStyleSheet(QLatin1String(kPanelStyle));
    auto *bodyLayout = box<QVBoxLayout>("verticalLayout_14", 5, 10);
    bodyPanel->setLayout(bodyLayout);
    topRow->addWidget(bodyPanel);

    // Five columns: a 50 pixel indent, the caption, the edit, a gap and the unit radios. The
    // heading in row 0 spans the five of them, so its text does not widen the indent column.
    auto *bodyGrid = named(new QGridLayout, "gridLayout_4");
    bodyGrid->setHorizontalSpacing(0);
    bodyGrid->setVerticalSpacing(10);
    QLabel *bmi = caption(bodyPanel, "label_35", QT_TRANSLATE_NOOP("UserHealth", "BMI"));
    bmi->setFixedHeight(40);
    bodyGrid->addWidget(bmi, 0, 0, 1, 5);
    bodyGrid->addWidget(fixedWidthBlank(bodyPanel, "widget_13", 50), 1, 0);
    // The minimum and maximum width are both 100, which makes the caption column equally wide for
    // height and weight whatever the length of the translation.
    const auto bodyCaption = [&](const char *name, const char *key) {
        QLabel *label = caption(bodyPanel, name, key);
        label->setMinimumSize(100, 30);
        label->setMaximumWidth(100);
        label->setStyleSheet(QLatin1String(kOrange));
        return label;
    };
    // Returns two things because they go to different places: the holder is put in the grid, and
    // the edit is kept as a member for the page to read and write.
    const auto bodyEdit = [&](const char *holderName, const char *layoutName, const char *editName) {
        auto *layout = box<QHBoxLayout>(layoutName, 0, 0);
        QWidget *holder = container(bodyPanel, holderName, layout);
        auto *edit = named(new UiDoubleEdit(holder), editName);
        edit->setMaxLength(32767);
        layout->addWidget(edit);
        return std::make_pair(holder, edit);
    };
    // Leaves an empty inner layout for the page's radio buttons. The minimum of 150 on the holder
    // reserves their room in the grid even before they are added.
    const auto unitRadios = [&](const char *holderName, const char *layoutName, const char *radioName) {
        auto *layout = box<QHBoxLayout>(layoutName, 0, 0);
        QWidget *holder = container(bodyPanel, holderName, layout);
        holder->setMinimumWidth(150);
        auto *radios = box<QHBoxLayout>(radioName, 0);
        layout->addLayout(radios);
        return std::make_pair(holder, radios);
    };
    bodyGrid->addWidget(bodyCaption("label_27", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_HEIGHT")), 1, 1);
    auto height = bodyEdit("widget_10", "horizontalLayout_31", "userheightEdit");
    userheightEdit = height.second;
    bodyGrid->addWidget(height.first, 1, 2);
    auto heightRadios = unitRadios("widget_49", "horizontalLayout_29", "heightRadioLayout");
    heightRadioLayout = heightRadios.second;
    bodyGrid->addWidget(heightRadios.first, 1, 4);
    bodyGrid->addWidget(bodyCaption("label_28", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_WEIGHT")), 2, 1);
    auto weight = bodyEdit("widget_33", "horizontalLayout_32", "userweightEdit");
    userweightEdit = weight.second;
    bodyGrid->addWidget(weight.first, 2, 2);
    // Placed in the weight row alone, yet it opens the gap for the height row too, because a grid
    // column has one width for its rows: column 3 is 30 pixels in both.
    bodyGrid->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 3);
    auto weightRadios = unitRadios("widget_51", "horizontalLayout_30", "weightRadioLayout");
    weightRadioLayout = weightRadios.second;
    bodyGrid->addWidget(weightRadios.first, 2, 4);
    bodyLayout->addLayout(bodyGrid);
    bodyLayout->addWidget(dottedRule(bodyPanel, "widget_48"));

    // A separate grid, so that the diagnosis caption need not share column widths with the body
    // data above. The same 50 pixel indent in column 0 still lines the two blocks up on the left.
    auto *diagnosisGrid = named(new QGridLayout, "gridLayout_5");
    diagnosisGrid->setHorizontalSpacing(0);
    diagnosisGrid->setVerticalSpacing(5);
    QLabel *diabetes = caption(bodyPanel, "label_33", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_GLYCOSURIA_TYPE"));
    diabetes->setFixedHeight(40);
    diagnosisGrid->addWidget(diabetes, 0, 0, 1, 3);
    diagnosisGrid->addWidget(fixedWidthBlank(bodyPanel, "widget_5", 50), 1, 0);
    QLabel *diagnosis = caption(bodyPanel, "label_34", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_DIAGNOSIS_DATE"));
    diagnosis->setMinimumHeight(30);
    diagnosis->setStyleSheet(QLatin1String(kOrange));
    diagnosisGrid->addWidget(diagnosis, 1, 1);
    // The spacing of -1 keeps the style's default here. The layout is empty until the page puts
    // its date control in.
    diagnosisCalenderLayout = box<QHBoxLayout>("diagnosisCalenderLayout", -1);
    diagnosisGrid->addLayout(diagnosisCalenderLayout, 1, 2);
    bodyLayout->addLayout(diagnosisGrid);

    auto *targetPanel = named(new QGroupBox(top), "groupBox_2");
    targetPanel->setMinimumWidth(400);
    targetPanel->setStyleSheet(QLatin1String(kPanelStyle));
    auto *targetLayout = box<QVBoxLayout>("verticalLayout_15", -1, 10);
    targetPanel->setLayout(targetLayout);
    topRow->addWidget(targetPanel);
    // The one caption that is also a public member. Since it is in the caption list too, any text
    // the page sets on it is replaced the next time retranslateUi runs.
    targetLabel
        = caption(targetPanel, "targetLabel", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_BLOOD_SUGAR_TARGET"));
    targetLabel->setFixedHeight(30);
    targetLabel->setAlignment(Qt::AlignCenter);
    targetLayout->addWidget(targetLabel);
    targetLayout->addWidget(dottedRule(targetPanel, "widget_50"));

    // The columns are star, caption, first edit, wave mark, and second edit or note. At their
    // smallest they need 10 + 100 + 100 + 21 + 100 = 331 pixels, so the panel's minimum of 400
    // leaves the captions some room to grow.
    auto *targetGrid = named(new QGridLayout, "gridLayout_6");
    targetGrid->setHorizontalSpacing(0);
    targetGrid->setVerticalSpacing(5);
    // Even the star goes through caption(), so it is looked up under the same translation context
    // as the words and gets its text from retranslateUi.
    const auto star = [&](const char *name) {
        QLabel *label = caption(targetPanel, name, QT_TRANSLATE_NOOP("UserHealth", "*"));
        label->setFixedWidth(10);
        label->setStyleSheet(QLatin1String(kOrange));
        return label;
    };
    const auto targetCaption = [&](const char *name, const char *key) {
        QLabel *label = caption(targetPanel, name, key);
        label->setMinimumSize(100, 30);
        label->setStyleSheet(QLatin1String(kOrange));
        return label;
    };
    const auto glucoseEdit = [&](const char *name) {
        auto *edit = named(new UiGlucoseEdit(targetPanel), name);
        edit->setFixedWidth(100);
        return edit;
    };
    // Stands in column 4, where the row for the time before meals has its upper limit. The two
    // single limits have one edit each, and the note says on which side of it a value counts.
    const auto note = [&](const char *name, const char *key) {
        QLabel *label = caption(targetPanel, name, key);
        label->setFixedWidth(80);
        label->setStyleSheet(QLatin1String(kGrey));
        return label;
    };
    targetGrid->addWidget(star("label_36"), 0, 0);
    targetGrid->addWidget(targetCaption("label_37", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_BEFORE_MEAL")), 0, 1);
    beginPreMealLineEdit = glucoseEdit("beginPreMealLineEdit");
    targetGrid->addWidget(beginPreMealLineEdit, 0, 2);
    // Made without caption() because the mark is a background picture: it has no text to
    // translate.
    auto *wave = named(new QLabel(targetPanel), "label_42");
    // Wider than the mark itself, so the range reads "80 ~ 200", not "80~200".
    wave->setFixedSize(21, 8);
    wave->setAlignment(Qt::AlignCenter);
    wave->setStyleSheet(QStringLiteral("background-image: url(:/images/common/icon/wave.png);"
                                       " background-position: center; background-repeat: no-repeat;"));
    targetGrid->addWidget(wave, 0, 3);
    endPreMealLineEdit = glucoseEdit("endPreMealLineEdit");
    targetGrid->addWidget(endPreMealLineEdit, 0, 4);
    targetGrid->addWidget(star("label_59"), 1, 0);
    targetGrid->addWidget(targetCaption("label_39", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_HYPOGLYCEMIA")), 1, 1);
    hypoglycemiaLineEdit = glucoseEdit("hypoglycemiaLineEdit");
    targetGrid->addWidget(hypoglycemiaLineEdit, 1, 2);
    targetGrid->addWidget(note("label_44", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_BELOW")), 1, 4);
    targetGrid->addWidget(star("label_60"), 2, 0);
    targetGrid->addWidget(
        targetCaption("label_40", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_HYPERGLYCEMIA")), 2, 1);
    hyperglycemiaLineEdit = glucoseEdit("hyperglycemiaLineEdit");
    targetGrid->addWidget(hyperglycemiaLineEdit, 2, 2);
    targetGrid->addWidget(note("label_45", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_ABOVE")), 2, 4);
    targetLayout->addLayout(targetGrid);

    // Insulin panel: the choice on the left, the list of insulins on the right.
    auto *insulinPanel = named(new QGroupBox(main), "groupBox_3");
    insulinPanel->setStyleSheet(QLatin1String(kPanelStyle));
    auto *insulinPanelLayout = box<QHBoxLayout>("horizontalLayout_26", 15, 10);
    insulinPanel->setLayout(insulinPanelLayout);
    mainLayout->addWidget(insulinPanel);

    // The left half is one grid of six columns. Column 0 holds the insulin caption with blanks
    // below it, columns 1 and 3 the two combos, 2 and 4 gaps of 10, and 5 the add controls of both
    // rows.
    auto *choiceHolderLayout = box<QHBoxLayout>("horizontalLayout_40", 0, 0);
    QWidget *choiceHolder = container(insulinPanel, "widget_46", choiceHolderLayout);
    choiceHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    insulinPanelLayout->addWidget(choiceHolder);
    auto *choiceGrid = named(new QGridLayout, "gridLayout_8");
    choiceGrid->setSpacing(0);
    QLabel *insulinCaption = caption(choiceHolder, "label_61", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_INSULIN"));
    insulinCaption->setMinimumHeight(30);
    // Width 120 as both minimum and maximum fixes column 0, so the combos and the text edit below
    // start at the same left edge.
    insulinCaption->setMinimumWidth(120);
    insulinCaption->setMaximumWidth(120);
    choiceGrid->addWidget(insulinCaption, 0, 0);

    // Radios, start date caption and calendar share a row of their own inside one grid cell that
    // spans columns 1 to 5. Their widths therefore stay independent of the combo columns
    // underneath.
    auto *headerLayout = box<QHBoxLayout>("horizontalLayout_39", 0, 0);
    QWidget *header = container(choiceHolder, "widget_53", headerLayout);
    header->setMaximumHeight(40);
    header->setStyleSheet(QString());
    auto *radioHolderLayout = box<QHBoxLayout>("horizontalLayout_43", 0, 0);
    QWidget *radioHolder = container(header, "widget_59", radioHolderLayout);
    radioHolder->setMinimumWidth(130);
    radioHolder->setMaximumWidth(130);
    radioHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    insulinRadioLayout = box<QHBoxLayout>("insulinRadioLayout", 0);
    radioHolderLayout->addLayout(insulinRadioLayout);
    headerLayout->addWidget(radioHolder);
    // The two spacers work together: the fixed one guarantees 10 pixels between the radios and the
    // date caption, and the expanding one, which may shrink to 0, takes up spare width.
    headerLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    headerLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QLabel *startDate = caption(header, "label_62", QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_BEGIN_DATE"));
    startDate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    startDate->setMinimumWidth(70);
    startDate->setStyleSheet(QLatin1String(kOrange));
    startDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLayout->addWidget(startDate);
    headerLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *calendarHolderLayout = box<QHBoxLayout>("horizontalLayout_44", 0, 0);
    QWidget *calendarHolder = container(header, "widget_60", calendarHolderLayout);
    calendarHolder->setMinimumWidth(180);
    // Empty until the page adds its calendar. The holder's minimum width of 180 keeps the place
    // open, so the caption to its left is not squeezed against the edge.
    insulinCalendarLayout = box<QHBoxLayout>("insulinCalendarLayout", -1);
    calendarHolderLayout->addLayout(insulinCalendarLayout);
    headerLayout->addWidget(calendarHolder);
    choiceGrid->addWidget(header, 0, 1, 1, 5);

    // Keeps the grid row at least 30 pixels high even when the widgets beside it are shorter or
    // hidden.
    const auto rowBlank = [&](const char *name) {
        auto *blank = named(new QWidget(choiceHolder), name);
        blank->setMinimumHeight(30);
        return blank;
    };
    const auto combo = [&](const char *name) {
        auto *c = named(new QComboBox(choiceHolder), name);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Without a focus policy the combos are passed over by Tab and by clicks, which is why
        // they do not appear in the tab order set at the end.
        c->setFocusPolicy(Qt::NoFocus);
        return c;
    };
    choiceGrid->addWidget(rowBlank("widget_54"), 1, 0);
    insulinTypeCombo = combo("insulinTypeCombo");
    choiceGrid->addWidget(insulinTypeCombo, 1, 1);
    choiceGrid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    insulinCombo = combo("insulinCombo");
    choiceGrid->addWidget(insulinCombo, 1, 3);
    choiceGrid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 4);
    insulinAddLayout = box<QVBoxLayout>("insulinAddLayout", -1);
    choiceGrid->addLayout(insulinAddLayout, 1, 5);
    choiceGrid->addWidget(rowBlank("widget_55"), 2, 0);
    insulinDirectinputLineEdit = named(new QLineEdit(choiceHolder), "insulinDirectinputLineEdit");
    // Spans columns 1 to 3, so the edit is as wide as both combos and the gap between them; column
    // 5 stays free for the add control of this row.
    choiceGrid->addWidget(insulinDirectinputLineEdit, 2, 1, 1, 3);
    insulinTextAddLayout = box<QVBoxLayout>("insulinTextAddLayout", -1);
    choiceGrid->addLayout(insulinTextAddLayout, 2, 5);
    choiceHolderLayout->addLayout(choiceGrid);

    auto *listHolderLayout = box<QHBoxLayout>("horizontalLayout", 0, 0);
    QWidget *listHolder = container(insulinPanel, "widget", listHolderLayout);
    listHolder->setMaximumWidth(500);
    insulinPanelLayout->addWidget(listHolder);
    // A three by three frame around the list. The picture numbers run row by row and skip the
    // middle: 1 to 3 on top, 4 and 5 at the sides, 6 to 8 at the bottom. The widget names do not
    // follow that order, so go by the row and column when moving a piece.
    auto *listFrame = named(new QGridLayout, "gridLayout");
    listFrame->setSpacing(0);
    listFrame->addWidget(frame(listHolder, "widget_2", "textarea_insulin3_1.png", true), 0, 0);
    listFrame->addWidget(frame(listHolder, "widget_3", "textarea_insulin3_2.png", false), 0, 1);
    listFrame->addWidget(frame(listHolder, "widget_4", "textarea_insulin3_3.png", true), 0, 2);
    listFrame->addWidget(frame(listHolder, "widget_6", "textarea_insulin3_4.png", false), 1, 0);
    listFrame->addWidget(frame(listHolder, "widget_12", "textarea_insulin3_5.png", false), 1, 2);
    listFrame->addWidget(frame(listHolder, "widget_7", "textarea_insulin3_6.png", true), 2, 0);
    listFrame->addWidget(frame(listHolder, "widget_9", "textarea_insulin3_7.png", false), 2, 1);
    listFrame->addWidget(frame(listHolder, "widget_11", "textarea_insulin3_8.png", true), 2, 2);
    auto *centreLayout = box<QHBoxLayout>("horizontalLayout_2", 0, 0);
    QWidget *centre = container(listHolder, "widget_8", centreLayout);
    centre->setStyleSheet(QStringLiteral("background-color: rgb(220, 220, 220);\nborder: 0px;"));
    scrollArea = named(new QScrollArea(centre), "scrollArea");
    scrollArea->setFocusPolicy(Qt::NoFocus);
    // Lets the scroll area resize its contents to the visible width. The geometry given to the
    // contents below is therefore just a starting size.
    scrollArea->setWidgetResizable(true);
    scrollArea->setStyleSheet(QString());
    auto *contentsLayout = box<QVBoxLayout>("verticalLayout_13", 0, 0);
    // Created without a parent because setWidget hands it to the scroll area. The layout has to be
    // on it before that call; Qt does not show contents whose layout is added later.
    auto *contents = named(new QWidget, "scrollAreaWidgetContents_2");
    contents->setGeometry(0, 0, 217, 69);
    contents->setLayout(contentsLayout);
    insulinListLayout = box<QVBoxLayout>("insulinListLayout", -1);
    // This stretch has to remain the last item. Rows inserted before it stay packed at the top of
    // the list, for example with insertWidget at count() - 1; a row appended after it would be
    // pushed to the bottom.
    insulinListLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    contentsLayout->addLayout(insulinListLayout);
    scrollArea->setWidget(contents);
    centreLayout->addWidget(scrollArea);
    listFrame->addWidget(centre, 1, 1);
    listHolderLayout->addLayout(listFrame);

    // Button row.
    auto *buttonRow = box<QHBoxLayout>("horizontalLayout_27", 20);
    // The margins differ by side, so they are set here and not through box(). Of the fixed height
    // of 62, the top margin takes 10 and leaves 52 for the buttons.
    buttonRow->setContentsMargins(0, 10, 20, 0);
    QWidget *buttons = container(main, "widget_41", buttonRow);
    buttons->setFixedHeight(62);
    // Takes the spare width on the left and so pushes the save and cancel layouts to the right
    // edge.
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    saveBtnLayout = box<QVBoxLayout>("saveBtnLayout", 0);
    buttonRow->addLayout(saveBtnLayout);
    cancelBtnLayout = box<QVBoxLayout>("cancelBtnLayout", -1);
    buttonRow->addLayout(cancelBtnLayout);
    mainLayout->addWidget(buttons);

    // Each call puts its second widget directly behind its first, so the chain has to be built
    // from front to back. A new edit needs two links: one from its predecessor and one to its
    // successor.
    QWidget::setTabOrder(userheightEdit, userweightEdit);
    QWidget::setTabOrder(userweightEdit, beginPreMealLineEdit);
    QWidget::setTabOrder(beginPreMealLineEdit, endPreMealLineEdit);
    QWidget::setTabOrder(endPreMealLineEdit, hypoglycemiaLineEdit);
    QWidget::setTabOrder(hypoglycemiaLineEdit, hyperglycemiaLineEdit);
    QWidget::setTabOrder(hyperglycemiaLineEdit, insulinDirectinputLineEdit);

    // Runs after the whole tree exists, because it works on the captions and group boxes found at
    // that moment, and before the connections, so no slot of the page can run during the setup.
    retranslateUi(page);

    // The page's slots, by the names of the widgets they serve.
    QObject::connect(userheightEdit, SIGNAL(textEdited(QString)), page, SLOT(on_userheightEdit_textEdited(QString)));
    QObject::connect(userheightEdit, SIGNAL(selectionChanged()), page, SLOT(on_userheightEdit_selectionChanged()));
    QObject::connect(userweightEdit, SIGNAL(textEdited(QString)), page, SLOT(on_userweightEdit_textEdited(QString)));
    QObject::connect(
        beginPreMealLineEdit, SIGNAL(textEdited(QString)), page, SLOT(on_beginPreMealLineEdit_textEdited(QString)));
    QObject::connect(
        endPreMealLineEdit, SIGNAL(textEdited(QString)), page, SLOT(on_endPreMealLineEdit_textEdited(QString)));
    QObject::connect(
        hypoglycemiaLineEdit, SIGNAL(textEdited(QString)), page, SLOT(on_hypoglycemiaLineEdit_textEdited(QString)));
    QObject::connect(
        hyperglycemiaLineEdit, SIGNAL(textEdited(QString)), page, SLOT(on_hyperglycemiaLineEdit_textEdited(QString)));
    // QLineEdit sends textEdited for typing and not for setText, so the page can fill this edit
    // without setting off its own slot.
    QObject::connect(insulinDirectinputLineEdit, SIGNAL(textEdited(QString)), page,
        SLOT(on_insulinDirectinputLineEdit_textEdited(QString)));
    // The type combo has two signals connected because they differ: currentIndexChanged also comes
    // when code changes the index, while activated comes when the user picks an entry, even the
    // one already chosen.
    QObject::connect(
        insulinTypeCombo, SIGNAL(currentIndexChanged(int)), page, SLOT(on_insulinTypeCombo_currentIndexChanged(int)));
    QObject::connect(insulinTypeCombo, SIGNAL(activated(int)), page, SLOT(on_insulinTypeCombo_activated(int)));
    QObject::connect(insulinCombo, SIGNAL(activated(int)), page, SLOT(on_insulinCombo_activated(int)));
}

// May be called again after a change of language. The context "UserHealth" has to match the one
// given in the QT_TRANSLATE_NOOP marks, or the lookup fails and the bare key is shown.
void UserHealthForm::retranslateUi(QWidget *page)
{
    page->setWindowTitle(QCoreApplication::translate("UserHealth", "Form"));
    // The search is recursive, so it also empties the title of any group box the page has added
    // below itself. The panels carry their headings as labels instead.
    for (QGroupBox *panel : page->findChildren<QGroupBox *>())
        panel->setTitle(QString());
    for (const Caption &c : m_captions)
        c.label->setText(QCoreApplication::translate("UserHealth", c.key));
}
