#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// An A4-shaped report page that is never shown: a header with the pet and
// the period, a fixed content area and a footer, rendered onto a printer, a
// PDF file or a JPG pixmap. It owns whatever sits in its content area. The
// page classes differ only in their form, handed in as a ReportPage::Form.
class ReportPage : public QWidget {
    Q_OBJECT

public:
    struct Form {
        // Object name, and the translation context of the form texts and the unit line.
        const char *name;
        QSize size;
        bool fixedSize;
        int spacing;
        QMargins margins;
        int logoMinHeight;
        int logoMaxHeight;
        Qt::Alignment logoAlignment;
        int indent;
        int gapAboveContent;
        int gapBelowContent;
        QSize contentMinimum;
        QSize contentMaximum;
    };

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
    ReportPage(const Form &form, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *addLabel(const char *objectName, const QString &style, const QString &text = QString());

    QWidget *contentView = nullptr;
    QVBoxLayout *contentLayout = nullptr;
};
