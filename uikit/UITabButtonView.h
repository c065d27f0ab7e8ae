/*
 * Declares a tab bar whose buttons are created, addressed and reported by position. A press is
 * announced through valueChanged, a call of setCurrentIndex is not.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

class QHBoxLayout;
class UIIconButton;

// A row of picture tabs; exactly one looks selected after a click and the
// bar reports the clicked tab's index.
class UITabButtonView : public QWidget {
    Q_OBJECT

public:
    explicit UITabButtonView(QWidget *parent = nullptr);
    ~UITabButtonView() override;

    void setNumberOfButtons(int count);
    void setCurrentIndex(int index);
    int count() const { return m_buttons.size(); }

    void setTitle(const QString &text, int index, int state);
    void setIcon(const QImage &image, int index, int state);
    void setImage(const QImage &image, int index, int state);
    void setEnabled(int index, bool enabled);
    using QWidget::setEnabled;
    void setSelectedTitleColor(int index, const QColor &color);
    void setButtonMinimumSize(int index, int width, int height);
    void setBottomLineVisible(bool visible);

    QSize sizeHint() const override;
    // Null when the index is out of range, unlike the setters above, which require a valid one.
    UIIconButton *button(int index) const { return m_buttons.value(index); }

signals:
    void valueChanged(int index);

public slots:
    void onClicked(UIIconButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Kept in layout order, so a position here is the tab's index.
    QList<UIIconButton *> m_buttons;
    bool m_bottomLine = false;
    QHBoxLayout *m_layout;
};
