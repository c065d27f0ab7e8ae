/*
 * Declares the button's per-state layers and the signals that report to its owner. A click or
 * hover changes the look, but the selected flag moves only through setSelected, so an owner
 * wanting a toggle calls that from its onClicked handler.
 */
#pragma once

#include "UIControlState.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

// A button painted from up to three layers per control state: background
// image, foreground image and title text.
class UIButton : public QWidget {
    Q_OBJECT

public:
    explicit UIButton(QWidget *parent = nullptr, bool stretchBackground = false);
    ~UIButton() override;

    void setImage(const QImage &image, int state);
    void setBackgroundImage(const QImage &image, int state);
    void setTitle(const QString &text, int state);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    void setOverState();
    void setNormalState();

    void setTitleIndent(int indent);
    int titleIndent() const { return m_titleIndent; }
    void setTitleFontPixelSize(int pixelSize);
    int titleFontPixelSize() const { return m_font.pixelSize(); }

    UIControlState state() const { return m_state; }

signals:
    void onClicked(UIButton *sender);
    void onOver(UIButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void repaintForState(int state);
    void updateFixedSize();

    // Indexed by control state. A null entry means nothing was set for that state, and painting
    // then uses entry 0.
    std::unique_ptr<QImage> m_images[3];
    std::unique_ptr<QImage> m_backgrounds[3];
    UIControlState m_state = UIControl::Normal;
    std::unique_ptr<QString> m_titles[3];
    // Chosen by the current state even when the text itself falls back to the Normal title.
    QColor m_titleColors[3];
    QFont m_font;
    bool m_selected = false;
    bool m_stretchBackground;
    int m_titleIndent = 0;
    // Read once, by the constructor body, when the font is set up.
    int m_titlePixelSize = 14;
};
