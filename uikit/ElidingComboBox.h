#pragma once

#include <QComboBox>

// A chooser of names whose box draws the chosen name's start followed by
// "…" when the name is wider than the box; a plain box cuts it at its edge
// without a sign. The list keeps the whole names.
class ElidingComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // What the box draws for the chosen entry at its present width.
    QString shownText() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textWidth(const QStyleOptionComboBox &option) const;
};
