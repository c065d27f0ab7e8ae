#pragma once

#include <QLabel>
#include <QPixmap>

// A picture radio button: a round mark and a caption (text or picture).
class UiRadioButton : public QLabel {
    Q_OBJECT

public:
    UiRadioButton(bool checked, const QString &text, QWidget *parent = nullptr);
    ~UiRadioButton() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setEnabled(bool enabled);
    void setTextImage(const QString &path);
    // At least this wide; wider, with a few pixels to spare, when the caption
    // needs more (fonts differ between systems, Korean texts run longer).
    void setFloorWidth(int width);

    QLabel *captionLabel() const { return m_captionLabel; }

signals:
    void radioToggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refreshCaptionStyle();

    bool m_disabled = false;
    int m_floorWidth = 0;
    bool m_checked;
    QPixmap m_normalPixmap;
    QPixmap m_checkedPixmap;
    QLabel *m_markLabel;
    QLabel *m_captionLabel;
};
