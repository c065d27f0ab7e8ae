#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// An A4-shaped report page that is never shown: a header with the pet and
// the period, a fixed content area and a footer, rendered onto a printer, a
// PDF file or a JPG pixmap. It owns whatever sits in its content area. The
// page classes differ only in their form; each builds its own and hands the
// widgets it names to finishForm.
class ReportPage : public QWidget {
    Q_OBJECT

public:
    ~ReportPage() override;

    QSize contentSize() const;
    QPoint contentPosition() const;
    void clearContent();
    void setContentWidget(QWidget *widget);
    void addRowWidget(QWidget *widget);
    void insertSpacer(int height);
    QWidget *firstContentWidget() const;

    void render(QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void render(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    // The page with every chart drawn from its scene: drawn inside the widget
    // tree through a scaled or recording painter, a chart loses all but the
    // first of its bar values to the clip of the one before.
    void renderDrawingCharts(
        QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    // Hides a widget of a page with its place kept, so the widgets beside it
    // stay where they were.
    static void hideKeepingPlace(QWidget *widget);

    void setPageNumber(const QString &text);
    void setPrintTime(const QString &text);
    void setCategory(const QString &text);
    void setDuration(const QString &from, const QString &to);
    void setDurationText(const QString &text);
    void setPetName(const QString &name);
    void setPetBirth(const QString &isoDate);
    void setPetSex(const QString &code);
    void setPetSpecies(const QString &species);

    QLabel *label(const char *objectName) const;

protected:
    // The widgets of a page form that the page styles and fills.
    struct FormWidgets {
        QLabel *logoLabel;
        QLabel *titleLabel;
        QLabel *categoryLabel;
        QLabel *glucoseUnitLabel;
        QLabel *durationLabel;
        QLabel *nameTitle;
        QLabel *birthTitle;
        QLabel *genderTitle;
        QLabel *insuranceTitle;
        QLabel *nameLabel;
        QLabel *birthLabel;
        QLabel *genderLabel;
        QLabel *insuranceLabel;
        QLabel *userLabel;
        QLabel *pageLabel;
        QLabel *printedLabel;
        QWidget *contentView;
    };

    template <typename Form> static FormWidgets widgetsOf(const Form &form)
    {
        return { form.logoLabel, form.titleLabel, form.categoryLabel, form.glucoseUnitLabel, form.durationLabel,
            form.nameTitle, form.birthTitle, form.genderTitle, form.insuranceTitle, form.nameLabel, form.birthLabel,
            form.genderLabel, form.insuranceLabel, form.userLabel, form.pageLabel, form.printedLabel,
            form.contentView };
    }

    explicit ReportPage(QWidget *parent);
    // The constructor's steps after the form: style sheets, the content
    // layout and the unit line, its key looked up in the given context.
    void finishForm(const FormWidgets &widgets, const char *context);
    void paintEvent(QPaintEvent *event) override;

private:
    // The trend graphs' upper target-limit label, which floats in the chart's
    // scene, drawn once more at its place.
    void renderTargetLabel(QPainter *painter, const QRegion &region, QWidget::RenderFlags flags);

    FormWidgets w {};
    QVBoxLayout *contentLayout = nullptr;
};
