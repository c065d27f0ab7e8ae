/*
 * Supplies the rows and header bars of the owner and pet tables and the texts for their coded
 * columns. The concrete classes set up their form and then pass its labels, in column order, to
 * setUpRow or setUpHeader; from then on the base classes address labels by column number. A row
 * keeps the full name of column 0 apart from its label, because a resize cuts the label's text
 * afresh from it. Rows and headers share one painting function.
 */
#include "UserManageTableCells.h"

#include "app/Settings.h"
#include "ui_PetManageTableViewCell.h"
#include "ui_PetManageTableViewHeader.h"
#include "ui_UserManageTableViewHeader.h"
#include "ui_UserManageTableviewCell.h"
#include "uikit/UIButton.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

QString labelStyle(const char *color)
{
    return QStringLiteral("QLabel {font: 15px ") + Settings::instance()->fontFamily() + QStringLiteral(";color: ")
        + QLatin1String(color) + QStringLiteral(";}");
}

// Lines along the bottom (and the top for headers) and one at the left edge
// of each label.
void paintManageRow(QWidget *row, const QList<QLabel *> &labels, bool header, bool selected)
{
    QPainter p(row);
    const int w = row->width();
    const int h = row->height();
    // The header colour goes before the selection colour. A row that is neither gets no fill, so
    // its background stays as it was.
    if (header)
        p.fillRect(row->rect(), QColor(212, 212, 212));
    else if (selected)
        p.fillRect(row->rect(), QColor(244, 196, 158));
    p.setPen(QPen(QColor(179, 179, 179), 1));
    if (header)
        p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, h - 1, w - 1, h - 1);
    for (const QLabel *label : labels) {
        // The geometry is in the coordinates of the label's parent, so the lines fall in the right
        // place only while the labels sit directly in the row.
        const QRect g = label->geometry();
        p.drawLine(g.left(), g.top(), g.left(), g.bottom());
    }
}

} // namespace

QString ownerGenderText(const QString &gender)
{
    // Only an exact "M" gives the male text; any other value, an empty one included, gives the
    // female one. The translation context is written out because a free function has no tr of its
    // own.
    return gender == QLatin1String("M") ? QCoreApplication::translate("Ownermanagement", "USER_INFO_MALE")
                                        : QCoreApplication::translate("Ownermanagement", "USER_INFO_FEMALE");
}

QString petSexText(const QString &sex)
{
    if (sex == QLatin1String("M"))
        return QCoreApplication::translate("Petmanagement", "PET_SEX_MALE");
    if (sex == QLatin1String("MN"))
        return QCoreApplication::translate("Petmanagement", "PET_SEX_MALE_M");
    if (sex == QLatin1String("F"))
        return QCoreApplication::translate("Petmanagement", "PET_SEX_FEMALE");
    // Any value other than the three above, an empty one too, ends here.
    return QCoreApplication::translate("Petmanagement", "PET_SEX_FEMALE_M");
}

QString petSpeciesText(const QString &species)
{
    if (species == QLatin1String("Dog"))
        return QCoreApplication::translate("Petmanagement", "PET_SPEICES_DOG");
    if (species == QLatin1String("Cat"))
        return QCoreApplication::translate("Petmanagement", "PET_SPEICES_CAT");
    return species;
}

QString shortenedRowName(const QString &fullName, int maxChars, int rowWidth)
{
    if (fullName.length() <= maxChars)
        return fullName;
    // The division drops the remainder: with a limit of 11, a name of 12 characters in a row 300
    // pixels wide becomes its first 5 characters and "...". Below 60 pixels only the dots remain.
    return fullName.left(rowWidth / 60) + QStringLiteral("...");
}

// ---- rows ----

ManageTableRow::ManageTableRow(int maxNameChars, QWidget *parent)
    : UITableViewCellAbstract(parent)
    , m_maxNameChars(maxNameChars)
{
}

// Has to run before the row's first resize or paint matters: resizeEvent reads label 0 without a
// check. The position in labels becomes the column number.
void ManageTableRow::setUpRow(const QList<QLabel *> &labels, QLayout *deleteLayout)
{
    m_labels = labels;
    setStyleSheet(labelStyle("#7d4a69"));
    // Names are shown as typed, never as markup.
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
    m_deleteButton = new UIButton(nullptr, false);
    m_deleteButton->setImage(QImage(QStringLiteral(":/images/common/button/delete_normal.png")), 0);
    m_deleteButton->setImage(QImage(QStringLiteral(":/images/common/button/delete_over.png")), 1);
    connect(m_deleteButton, &UIButton::onClicked, this, &ManageTableRow::on_deleteButton_clicked);
    deleteLayout->addWidget(m_deleteButton);
}

void ManageTableRow::setText(int column, const QString &text)
{
    if (column < 0 || column >= m_labels.size())
        return;
    m_labels.at(column)->setText(text);
    if (column == 0) {
        // The label gets the whole name here; the cutting is left to resizeEvent, which needs this
        // copy.
        m_fullName = text;
        // The tooltip is markup, unlike the label, so the name is escaped and a typed "<b>" shows
        // as those characters.
        m_labels.at(0)->setToolTip(QStringLiteral("<span style=\"background-color:white;\">") + text.toHtmlEscaped()
            + QStringLiteral("</span>"));
    }
}

QString ManageTableRow::text(int column) const
{
    // Returns what the label shows, so column 0 may give a shortened name. An unknown column gives
    // an empty string.
    return column >= 0 && column < m_labels.size() ? m_labels.at(column)->text() : QString();
}

void ManageTableRow::setDeleteButtonEnabled(bool enabled)
{
    m_deleteButton->setEnabled(enabled);
}

void ManageTableRow::on_deleteButton_clicked()
{
    // The inherited row is read at the moment of the click, so the signal carries the index the
    // row has then.
    emit onClickedDeleteButton(row);
}

void ManageTableRow::paintEvent(QPaintEvent *)
{
    paintManageRow(this, m_labels, false, selected);
}

void ManageTableRow::resizeEvent(QResizeEvent *event)
{
    UITableViewCellAbstract::resizeEvent(event);
    // Cutting from m_fullName and not from the label lets a widened row show more characters
    // again.
    m_labels.at(0)->setText(shortenedRowName(m_fullName, m_maxNameChars, width()));
}

// ---- headers ----

ManageTableHeader::ManageTableHeader(QWidget *parent)
    : UITableViewCellAbstract(parent)
{
}

void ManageTableHeader::setUpHeader(const QList<QLabel *> &labels)
{
    m_labels = labels;
    setStyleSheet(labelStyle("#501c3b"));
}

void ManageTableHeader::setText(int column, const QString &text)
{
    if (column >= 0 && column < m_labels.size())
        m_labels.at(column)->setText(text);
}

QString ManageTableHeader::text(int column) const
{
    return column >= 0 && column < m_labels.size() ? m_labels.at(column)->text() : QString();
}

void ManageTableHeader::paintEvent(QPaintEvent *)
{
    paintManageRow(this, m_labels, true, false);
}

// ---- the four forms ----

UserManageTableviewCell::UserManageTableviewCell(QWidget *parent)
    : ManageTableRow(11, parent)
    , ui(new Ui::UserManageTableviewCell)
{
    ui->setupUi(this);
    setUpRow({ ui->label0, ui->label1, ui->label2 }, ui->deleteLayout);
}

UserManageTableviewCell::~UserManageTableviewCell()
{
    // Frees only the struct of pointers; the widgets themselves are children of this row and Qt
    // deletes them.
    delete ui;
}

UserManageTableViewHeader::UserManageTableViewHeader(QWidget *parent)
    : ManageTableHeader(parent)
    , ui(new Ui::UserManageTableViewHeader)
{
    ui->setupUi(this);
    setUpHeader({ ui->label0, ui->label1, ui->label2 });
}

UserManageTableViewHeader::~UserManageTableViewHeader()
{
    delete ui;
}

PetManageTableViewCell::PetManageTableViewCell(QWidget *parent)
    : ManageTableRow(12, parent)
    , ui(new Ui::PetManageTableViewCell)
{
    ui->setupUi(this);
    setUpRow({ ui->label0, ui->label1, ui->label2, ui->label3 }, ui->deleteLayout);
}

PetManageTableViewCell::~PetManageTableViewCell()
{
    delete ui;
}

PetManageTableViewHeader::PetManageTableViewHeader(QWidget *parent)
    : ManageTableHeader(parent)
    , ui(new Ui::PetManageTableViewHeader)
{
    ui->setupUi(this);
    setUpHeader({ ui->label0, ui->label1, ui->label2, ui->label3 });
}

PetManageTableViewHeader::~PetManageTableViewHeader()
{
    delete ui;
}
