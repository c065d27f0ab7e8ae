/*
 * Builds the header and the rows of an account settings table from a list of column descriptions,
 * so the same list gives both the same kinds of widget and the same widths. Columns are addressed
 * by their position in that list when a font or text is set. The header arranges its widgets in a
 * layout, while a cell passes them to its base class. Both paint their separators from the
 * widgets' actual positions. A plain view widget and a wrapper around the CheckList form complete
 * the set.
 */
#include "UserAccountSettings.h"

#include "ui_CheckList.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

namespace {

// The widget comes back without a parent, so the caller must hand it to a layout or a view. A kind
// that is neither check box nor radio button becomes a label.
QWidget *makeColumnWidget(const AccountSettingColumn &column)
{
    QWidget *widget = nullptr;
    switch (column.kind) {
    case AccountSettingColumn::CheckBox:
        widget = new QCheckBox(nullptr);
        break;
    case AccountSettingColumn::RadioButton:
        widget = new QRadioButton(nullptr);
        break;
    default: {
        auto *label = new QLabel(nullptr);
        QFont font(QStringLiteral("NanumGothic"));
        font.setPixelSize(13);
        label->setFont(font);
        label->setContentsMargins(6, 0, 6, 0);
        label->resize(column.minimumWidth, 30);
        label->setAlignment(Qt::Alignment(column.alignment));
        widget = label;
        break;
    }
    }
    // Equal minimum and maximum widths fix the column; otherwise it can stretch between the two.
    widget->setMinimumWidth(column.minimumWidth);
    widget->setMaximumWidth(column.maximumWidth);
    return widget;
}

void setFontOf(const QList<QWidget *> &widgets, int column, const QFont &font)
{
    // value() gives null for a column outside the list, so a wrong index does nothing, where at()
    // would fail.
    if (QWidget *widget = widgets.value(column))
        widget->setFont(font);
}

void setTextOf(const QList<QWidget *> &widgets, int column, const QString &text)
{
    // The cast is null for a check box or radio button as well as for a missing column, so text
    // set on those is dropped.
    if (auto *label = qobject_cast<QLabel *>(widgets.value(column)))
        label->setText(text);
}

// Vertical separators at the left edge of every column but the first.
void addSeparators(QPainterPath &path, const QList<QWidget *> &widgets, qreal dx, qreal top, qreal bottom)
{
    // Starts at 1 because the first column has no separator. With a column's left edge at 100, a
    // dx of 0 draws at 100 and a dx of 1 draws right beside it at 101.
    for (int i = 1; i < widgets.size(); ++i) {
        const qreal x = widgets.at(i)->geometry().left() + dx;
        path.moveTo(x, top);
        path.lineTo(x, bottom);
    }
}

} // namespace

UserAccountSettingHeaderView::UserAccountSettingHeaderView(const QList<AccountSettingColumn> &columns, QWidget *parent)
    : QWidget(parent)
    , m_columns(columns)
    , m_layout(new QHBoxLayout)
{
    setMinimumHeight(30);
    setMaximumHeight(30);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Without gaps or margins the columns touch, so a column's left edge is also the border where
    // its separator belongs.
    m_layout->setSpacing(0);
    setLayout(m_layout);
    for (const AccountSettingColumn &column : m_columns) {
        QWidget *widget = makeColumnWidget(column);
        if (auto *check = qobject_cast<QCheckBox *>(widget))
            connect(check, &QCheckBox::stateChanged, this, &UserAccountSettingHeaderView::checkBoxChanged);
        // Appended in column order, because the setters use the column number as the index into
        // this list.
        m_columnWidgets.append(widget);
        m_layout->addWidget(widget);
    }
}

UserAccountSettingHeaderView::~UserAccountSettingHeaderView() = default;

void UserAccountSettingHeaderView::setColumnFont(int column, const QFont &font)
{
    setFontOf(m_columnWidgets, column, font);
}

void UserAccountSettingHeaderView::setColumnText(int column, const QString &text)
{
    setTextOf(m_columnWidgets, column, text);
}

void UserAccountSettingHeaderView::setColumnsFont(const QFont &font)
{
    // qAsConst keeps the loop from detaching the shared list, which would copy it.
    for (QWidget *widget : qAsConst(m_columnWidgets))
        widget->setFont(font);
}

void UserAccountSettingHeaderView::checkBoxChanged(int)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const int column = box ? box->objectName().toInt() : 0;
    emit checkBoxStateChanged(0, column, box);
}

void UserAccountSettingHeaderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal w = width() - 1;
    // The header is fixed at 30 pixels, so h is 29: the lower grey line lies at 26, the white one
    // at 27, and the separators run from 3 to 23.
    const qreal h = height() - 1;
    QPainterPath grey;
    grey.moveTo(0, 0);
    grey.lineTo(w, 0);
    grey.moveTo(0, h - 3);
    grey.lineTo(w, h - 3);
    addSeparators(grey, m_columnWidgets, 0, 3, h - 6);
    QPainterPath white;
    white.moveTo(0, 1);
    white.lineTo(w, 1);
    white.moveTo(0, h - 2);
    white.lineTo(w, h - 2);
    // Each white line sits one pixel beside its grey one, which makes the pair look engraved.
    addSeparators(white, m_columnWidgets, 1, 3, h - 6);
    p.strokePath(grey, QPen(QColor(180, 180, 180)));
    p.strokePath(white, QPen(Qt::white));
}

UserAccountSettingTableViewCell::UserAccountSettingTableViewCell(
    const QList<AccountSettingColumn> &columns, QWidget *parent)
    : UITableViewCellAbstract(parent)
    , m_columns(columns)
{
    setMinimumHeight(30);
    setMaximumHeight(30);
    for (const AccountSettingColumn &column : m_columns) {
        QWidget *widget = makeColumnWidget(column);
        m_columnWidgets.append(widget);
        addSubview(widget);
    }
}

UserAccountSettingTableViewCell::~UserAccountSettingTableViewCell() = default;

void UserAccountSettingTableViewCell::setColumnFont(int column, const QFont &font)
{
    setFontOf(m_columnWidgets, column, font);
}

void UserAccountSettingTableViewCell::setColumnText(int column, const QString &text)
{
    setTextOf(m_columnWidgets, column, text);
}

void UserAccountSettingTableViewCell::setColumnsFont(const QFont &font)
{
    for (QWidget *widget : qAsConst(m_columnWidgets))
        widget->setFont(font);
}

void UserAccountSettingTableViewCell::checkBoxChanged(int)
{
    emit checkBoxStateChanged(row, 0, qobject_cast<QCheckBox *>(sender()));
}

void UserAccountSettingTableViewCell::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints, since Qt allows only one
        // active painter on a widget at a time.
        QPainter p(this);
        const qreal h = height() - 1;
        QPainterPath grey;
        // With a height of 30 the separators run from 0 to 28, nearly the full row, so they look
        // continuous from one row to the next.
        addSeparators(grey, m_columnWidgets, 0, 0, h - 1);
        QPainterPath white;
        addSeparators(white, m_columnWidgets, 1, 0, h - 1);
        p.strokePath(grey, QPen(QColor(180, 180, 180)));
        p.strokePath(white, QPen(Qt::white));
    }
    // Called last, so whatever the base class paints lies over the separators.
    UITableViewCellAbstract::paintEvent(event);
}

UserAccountSettingsView::UserAccountSettingsView(QWidget *parent)
    : QWidget(parent)
{
}

UserAccountSettingsView::~UserAccountSettingsView() = default;

CheckList::CheckList(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CheckList)
{
    ui->setupUi(this);
}

CheckList::~CheckList()
{
    // The form object is no QObject and has no parent to delete it; the widgets it set up are
    // children of this one and go with it.
    delete ui;
}
