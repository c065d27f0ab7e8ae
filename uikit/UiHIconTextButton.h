#pragma once

#include <QLabel>
#include <QSize>

class QHBoxLayout;
class QVBoxLayout;

// The push button of nearly every view: a background picture with an optional
// icon and caption side by side, an over look, a selectable toggle mode and a
// disabled look.
class UiHIconTextButton : public QLabel {
    Q_OBJECT

public:
    UiHIconTextButton(
        const QString &normalImage, const QString &overImage, bool hasIcon, bool hasText, QWidget *parent = nullptr);
    ~UiHIconTextButton() override;

    void setText(const QString &text, int alignment);
    void setTextStyleSheet(const QString &style);
    void setOverTextStyleSheet(const QString &style);
    void setDisabledTextStyleSheet(const QString &style);
    void setIcon(const QString &imagePath);
    void setIcon(const QString &normalPath, const QString &overPath);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setEnabled(bool enabled);
    void setButtonSize(QSize size);

    QLabel *iconLabel() const { return m_iconLabel; }
    QLabel *textLabel() const { return m_textLabel; }
    QHBoxLayout *buttonLayout() const { return m_layout; }

    // Background picture of the disabled look; views may assign another.
    QString disabledImage;
    // Icon of the disabled look; empty keeps the icon as it is.
    QString disabledIconImage;

signals:
    void onClickedButton();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setBackground(const QString &path);
    void setCaptionStyle(const QString &style);
    void showOverLook();
    void showNormalLook();
    void showSelectedLook();

    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QHBoxLayout *m_layout;
    QString m_normalImage;
    QString m_overImage;
    QString m_iconNormal;
    QString m_iconOver;
    QString m_normalTextStyle;
    QString m_overTextStyle;
    QString m_disabledTextStyle;
    bool m_hasIcon;
    bool m_hasText;
    bool m_selected = false;
    bool m_selectionMode = false;
};

// A vertical variant: icon above caption, with a simpler look.
class UiVIconTextButton : public QLabel {
    Q_OBJECT

public:
    UiVIconTextButton(const QString &normalImage, const QString &overImage, QWidget *parent = nullptr);
    ~UiVIconTextButton() override;

    void setText(const QString &text);
    void setIcon(const QString &imagePath);
    void setButtonSize(QSize size);

signals:
    void onClickedButton();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QVBoxLayout *m_layout;
    QString m_normalImage;
    QString m_overImage;
};
