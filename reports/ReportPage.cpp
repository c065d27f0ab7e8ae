#include "ReportPage.h"

#include "app/Settings.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/TrendGraph.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const char kCaption[] = "font: 16px; font-weight: demi-bold;";
const char kFooter[] = "font: 13px; font-weight: demi-bold;";
} // namespace

ReportPage::ReportPage(const Form &form, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(form.name));
    resize(form.size);
    setMinimumSize(form.size);
    if (form.fixedSize)
        setMaximumSize(form.size);
    auto *page = new QVBoxLayout(this);
    page->setSpacing(form.spacing);
    page->setContentsMargins(form.margins);

    auto *brand = new QHBoxLayout;
    QLabel *logo = addLabel("logoLabel",
        QStringLiteral("font-family: Arial; font-size: 45px; font-style: italic; font-weight: bold; color: #501c3b;"),
        QStringLiteral("Kanoro"));
    logo->setMinimumHeight(form.logoMinHeight);
    logo->setMaximumHeight(form.logoMaxHeight);
    logo->setAlignment(form.logoAlignment);
    logo->setIndent(form.indent);
    brand->addWidget(logo);
    brand->addSpacing(16);
    QLabel *title = addLabel("titleLabel",
        QStringLiteral("font-family: Arial; font-size: 17px; font-weight: 600; color: #501c3b;"),
        QStringLiteral("Diabetes Management Software"));
    title->setIndent(form.indent);
    brand->addWidget(title, 0, Qt::AlignBottom);
    brand->addStretch();
    page->addLayout(brand);
    page->addSpacing(10);

    auto *category = new QHBoxLayout;
    QLabel *categoryLabel = addLabel("categoryLabel", QStringLiteral("font: 28px; font-weight: demi-bold;"));
    categoryLabel->setIndent(form.indent);
    category->addWidget(categoryLabel);
    category->addStretch();
    category->addWidget(addLabel("glucoseUnitLabel", QString::fromLatin1(kCaption)), 0, Qt::AlignBottom);
    page->addLayout(category);
    QLabel *durationLabel = addLabel("durationLabel", QStringLiteral("font: 20px; font-weight: demi-bold;"));
    durationLabel->setIndent(form.indent);
    page->addWidget(durationLabel);
    page->addSpacing(6);

    auto *pet = new QGridLayout;
    pet->setHorizontalSpacing(12);
    const char *const titles[] = { "nameTitle", "birthTitle", "genderTitle", "insuranceTitle" };
    const char *const values[] = { "nameLabel", "birthLabel", "genderLabel", "insuranceLabel" };
    const char *const captions[] = { "PDF_EXPORT_NAME", "PDF_EXPORT_BIRTH", "PDF_EXPORT_GENDER", "PET_SPEICES" };
    for (int i = 0; i < 4; ++i) {
        pet->addWidget(
            addLabel(titles[i], QString::fromLatin1(kCaption), QCoreApplication::translate(form.name, captions[i])),
            i / 2, (i % 2) * 2);
        pet->addWidget(addLabel(values[i], QString::fromLatin1(kCaption)), i / 2, (i % 2) * 2 + 1);
    }
    pet->setColumnStretch(1, 1);
    pet->setColumnStretch(3, 1);
    page->addLayout(pet);
    page->addSpacing(form.gapAboveContent);

    contentView = new QWidget(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    contentView->setMinimumSize(form.contentMinimum);
    contentView->setMaximumSize(form.contentMaximum);
    contentLayout = new QVBoxLayout(contentView);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    page->addWidget(contentView);
    page->addSpacing(form.gapBelowContent);
    page->addStretch();

    auto *footer = new QHBoxLayout;
    footer->addWidget(addLabel("userLabel", QString::fromLatin1(kFooter)));
    footer->addStretch();
    footer->addWidget(addLabel("pageLabel", QString::fromLatin1(kFooter)));
    footer->addStretch();
    footer->addWidget(addLabel("printedLabel", QString::fromLatin1(kFooter)));
    page->addLayout(footer);

    // Each page keeps the unit it was built with.
    label("glucoseUnitLabel")
        ->setText(QCoreApplication::translate(form.name, "LOG_BOOK_GLUCOSE_UNIT") + QStringLiteral(" (")
            + Settings::instance()->getGlucoseUnit() + QLatin1Char(')'));
}

ReportPage::~ReportPage()
{
    qDebug() << "report page destroyed";
}

QLabel *ReportPage::addLabel(const char *objectName, const QString &style, const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(objectName));
    l->setStyleSheet(style);
    return l;
}

QLabel *ReportPage::label(const char *objectName) const
{
    return findChild<QLabel *>(QString::fromLatin1(objectName));
}

QSize ReportPage::contentSize() const
{
    return contentView->size();
}

QPoint ReportPage::contentPosition() const
{
    return contentView->pos();
}

void ReportPage::clearContent()
{
    while (QLayoutItem *item = contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ReportPage::setContentWidget(QWidget *widget)
{
    clearContent();
    contentLayout->addWidget(widget);
    contentLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Fixed, QSizePolicy::Fixed));
    contentLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

void ReportPage::addRowWidget(QWidget *widget)
{
    if (contentLayout->count() == 0)
        contentLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));
    contentLayout->insertWidget(contentLayout->count() - 1, widget);
}

void ReportPage::insertSpacer(int height)
{
    if (contentLayout->count() == 0)
        contentLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Expanding));
    contentLayout->insertItem(
        contentLayout->count() - 1, new QSpacerItem(20, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

QWidget *ReportPage::firstContentWidget() const
{
    QLayoutItem *first = contentLayout->itemAt(0);
    return first ? first->widget() : nullptr;
}

void ReportPage::render(QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    QWidget::render(device, offset, region, flags);
    QWidget *content = firstContentWidget();
    if (!content)
        return;
    qDebug() << "report page content" << content->metaObject()->className();
    if (auto *trend = qobject_cast<TrendGraph *>(content))
        trend->renderTargetLabel(device, contentPosition(), region, flags);
}

void ReportPage::render(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    QWidget::render(painter, offset, region, flags);
    QWidget *content = firstContentWidget();
    if (auto *trend = qobject_cast<TrendGraph *>(content))
        trend->renderTargetLabel(painter, contentPosition(), region, flags);
    else if (auto *daily = qobject_cast<DailyTrendGraph *>(content))
        daily->renderTargetLabel(painter, contentPosition(), region, flags);
}

void ReportPage::setPageNumber(const QString &text)
{
    label("pageLabel")->setText(text);
}

void ReportPage::setPrintTime(const QString &text)
{
    label("printedLabel")->setText(text);
}

void ReportPage::setCategory(const QString &text)
{
    label("categoryLabel")->setText(text);
}

void ReportPage::setDuration(const QString &from, const QString &to)
{
    label("durationLabel")->setText(from + QLatin1Char('~') + to);
}

void ReportPage::setDurationText(const QString &text)
{
    label("durationLabel")->setText(text);
}

void ReportPage::setPetName(const QString &name)
{
    const QString shown = name.size() > 65 ? name.left(65) + QStringLiteral("...") : name;
    label("nameLabel")->setText(shown);
    label("userLabel")->setText(shown);
}

void ReportPage::setPetBirth(const QString &isoDate)
{
    label("birthLabel")->setText(Settings::instance()->isoDateToDisplayText(isoDate));
}

void ReportPage::setPetSex(const QString &code)
{
    const char *key = "PET_SEX_MALE";
    if (code == QLatin1String("F"))
        key = "PET_SEX_FEMALE";
    else if (code == QLatin1String("MN"))
        key = "PET_SEX_MALE_M";
    else if (code == QLatin1String("FS"))
        key = "PET_SEX_FEMALE_M";
    label("genderLabel")->setText(QCoreApplication::translate("PDFPageRenderView", key));
}

void ReportPage::setPetSpecies(const QString &species)
{
    label("insuranceLabel")
        ->setText(QCoreApplication::translate(
            "PDFPageRenderView", species == QLatin1String("Dog") ? "PET_SPEICES_DOG" : "PET_SPEICES_CAT"));
}

void ReportPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 255));
}
