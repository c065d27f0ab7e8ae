#include "ReportPage.h"

#include "app/Settings.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/TrendGraph.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const char kFooterStyle[] = "font: 13px; font-weight: demi-bold;";
const char kDetailStyle[] = "font: 12px; font-weight: demi-bold;";
} // namespace

ReportPage::ReportPage(QWidget *parent)
    : QWidget(parent)
{
}

void ReportPage::finishForm(const FormWidgets &widgets, const char *context)
{
    w = widgets;
    for (QLabel *l : { w.pageLabel, w.userLabel, w.printedLabel })
        l->setStyleSheet(QString::fromLatin1(kFooterStyle));
    w.logoLabel->setStyleSheet(
        QStringLiteral("font: 45px; font-family: \"Arial\"; font-style: italic; font-weight: bold; color: #501c3b;"));
    w.titleLabel->setStyleSheet(
        QStringLiteral("font: 17px; font-family: \"Arial\"; color: #501c3b; font-weight: demi-bold;"));
    w.categoryLabel->setStyleSheet(QStringLiteral("font: 20px; font-weight: demi-bold;"));
    w.durationLabel->setStyleSheet(QStringLiteral("font: 16px; font-weight: demi-bold;"));
    for (QLabel *l : { w.glucoseUnitLabel, w.nameTitle, w.birthTitle, w.genderTitle, w.insuranceTitle, w.nameLabel,
             w.birthLabel, w.genderLabel, w.insuranceLabel })
        l->setStyleSheet(QString::fromLatin1(kDetailStyle));
    // A pet's name comes from its owner and a file may bring any text:
    // markup in it must show as typed, not load images or change fonts.
    for (QLabel *l : { w.categoryLabel, w.glucoseUnitLabel, w.durationLabel, w.nameLabel, w.birthLabel, w.genderLabel,
             w.insuranceLabel, w.userLabel, w.pageLabel, w.printedLabel })
        l->setTextFormat(Qt::PlainText);

    // The footer's name and print time share the width beside the page
    // number equally, so the number stays in the middle and a long name is
    // cut with "…" at the middle instead of pushing the others aside.
    if (auto *footer = qobject_cast<QBoxLayout *>(w.userLabel->parentWidget()->layout())) {
        for (QLabel *l : { w.userLabel, w.printedLabel }) {
            QSizePolicy half = l->sizePolicy();
            half.setHorizontalPolicy(QSizePolicy::Ignored);
            l->setSizePolicy(half);
            footer->setStretchFactor(l, 1);
        }
    }

    contentLayout = new QVBoxLayout;
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Each page keeps the unit it was built with.
    w.glucoseUnitLabel->setText(QCoreApplication::translate(context, "LOG_BOOK_GLUCOSE_UNIT") + QStringLiteral(" (")
        + Settings::instance()->getGlucoseUnit() + QLatin1Char(')'));
    w.contentView->setLayout(contentLayout);
}

ReportPage::~ReportPage()
{
    qDebug() << "report page destroyed";
}

QLabel *ReportPage::label(const char *objectName) const
{
    return findChild<QLabel *>(QString::fromLatin1(objectName));
}

QSize ReportPage::contentSize() const
{
    return w.contentView->size();
}

QPoint ReportPage::contentPosition() const
{
    return w.contentView->pos();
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
    if (painter->device()->devType() != QInternal::Printer) {
        QWidget::render(painter, offset, region, flags);
        renderTargetLabel(painter, region, flags);
        return;
    }
    // Onto a printer Qt draws a widget through a pixmap of the whole page in
    // the printer's dots: over half a gigabyte at 1200 dpi, slow to make and
    // to print, and without text. Recorded into a picture, the page goes to
    // the printer as it goes into a PDF file: lines, text and the charts
    // from their scenes.
    QPicture picture;
    QPainter recorder(&picture);
    renderDrawingCharts(&recorder, offset, region, flags);
    renderTargetLabel(&recorder, region, flags);
    recorder.end();
    // A picture replays at its device's resolution over the screen's; the
    // painter's own scale already fits the page to the sheet.
    QPaintDevice *printer = painter->device();
    painter->save();
    painter->scale(
        qreal(picture.logicalDpiX()) / printer->logicalDpiX(), qreal(picture.logicalDpiY()) / printer->logicalDpiY());
    painter->drawPicture(0, 0, picture);
    painter->restore();
}

void ReportPage::renderDrawingCharts(
    QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    QList<QGraphicsView *> charts;
    for (QGraphicsView *chart : findChildren<QGraphicsView *>()) {
        if (!chart->isVisibleTo(this))
            continue;
        hideKeepingPlace(chart);
        charts << chart;
    }
    QWidget::render(painter, offset, region, flags);
    for (QGraphicsView *chart : qAsConst(charts)) {
        chart->render(painter, QRectF(offset + chart->mapTo(this, QPoint()), QSizeF(chart->size())), chart->rect(),
            Qt::KeepAspectRatio);
        chart->show();
    }
}

void ReportPage::hideKeepingPlace(QWidget *widget)
{
    QSizePolicy keepPlace = widget->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(keepPlace);
    widget->hide();
}

void ReportPage::renderTargetLabel(QPainter *painter, const QRegion &region, QWidget::RenderFlags flags)
{
    QWidget *content = firstContentWidget();
    if (auto *trend = qobject_cast<TrendGraph *>(content))
        trend->renderTargetLabel(painter, contentPosition(), region, flags);
    else if (auto *daily = qobject_cast<DailyTrendGraph *>(content))
        daily->renderTargetLabel(painter, contentPosition(), region, flags);
}

void ReportPage::setPageNumber(const QString &text)
{
    w.pageLabel->setText(text);
}

void ReportPage::setPrintTime(const QString &text)
{
    w.printedLabel->setText(text);
}

void ReportPage::setCategory(const QString &text)
{
    w.categoryLabel->setText(text);
}

void ReportPage::setDuration(const QString &from, const QString &to)
{
    w.durationLabel->setText(from + QLatin1Char('~') + to);
}

void ReportPage::setDurationText(const QString &text)
{
    w.durationLabel->setText(text);
}

void ReportPage::setPetName(const QString &name)
{
    // Both labels fit the name to the width the page leaves them, with "…"
    // where it is cut: a count of characters says nothing of the width.
    w.nameLabel->setText(name);
    w.userLabel->setText(name);
}

void ReportPage::setPetBirth(const QString &isoDate)
{
    w.birthLabel->setText(Settings::instance()->isoDateToDisplayText(isoDate));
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
    w.genderLabel->setText(QCoreApplication::translate("PDFPageRenderView", key));
}

void ReportPage::setPetSpecies(const QString &species)
{
    w.insuranceLabel->setText(QCoreApplication::translate(
        "PDFPageRenderView", species == QLatin1String("Dog") ? "PET_SPEICES_DOG" : "PET_SPEICES_CAT"));
}

void ReportPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 255));
}
