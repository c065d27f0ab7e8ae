#pragma once

#include <QLabel>

// A one-line label for a name or a file's text. Where its row has room it
// takes its whole text's width, as a label does; where the row has less it
// shrinks with the row and draws the start of the text followed by "…",
// instead of running past its edges. text() stays the whole text.
class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    // What the label draws at its present width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment drawnAlignment() const;
    QRect textRect() const;
};
