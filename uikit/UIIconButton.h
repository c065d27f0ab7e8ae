#pragma once

#include "UIControlState.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

// The tab button of the tab bar: per-state background, icon, title and title
// colour, with a small selection arrow under the title of the selected tab.
class UIIconButton : public QWidget {
    Q_OBJECT

public:
    explicit UIIconButton(QWidget *parent = nullptr);
    ~UIIconButton() override;

    void setImage(const QImage &image, int state);
    void setIcon(const QImage &image, int state);
    void setTitle(const QString &text, int state);
    void setTitleColor(const QColor &color, int state);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    void setEnabled(bool enabled);

    void setContentIndent(int indent);
    int contentIndent() const { return m_contentIndent; }
    void setTitleFontPixelSize(int pixelSize);
    int titleFontPixelSize() const { return m_font.pixelSize(); }
    void setArrowVisible(bool visible);

    UIControlState state() const { return m_state; }
    bool hasArrow() const { return bool(m_arrow); }
    // Width of the icon-and-title block of the current state.
    int contentWidth() const;
    // Room for that block with a little air on either side; a tab whose size
    // no image fixes asks its bar for this much.
    QSize sizeHint() const override;

signals:
    void onClicked(UIIconButton *sender);
    void onOver(UIIconButton *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void repaintForState(int state);
    QSize titleBox(const QString &title, const QFont &font) const;
    int contentWidth(const QFont &font, int state) const;

    std::unique_ptr<QImage> m_icons[3];
    std::unique_ptr<QImage> m_backgrounds[3];
    std::unique_ptr<QImage> m_arrow;
    UIControlState m_state = UIControl::Normal;
    std::unique_ptr<QString> m_titles[3];
    QColor m_titleColors[3];
    QFont m_font;
    bool m_selected = false;
    bool m_arrowFlag = true;
    int m_contentIndent = 0;
    int m_titlePixelSize = 18;
    int m_arrowHeight = 0;
    int m_arrowWidth = 0;
};
