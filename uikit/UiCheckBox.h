/*
 * Declares a check box whose mark is one of two pictures and whose state changes by a left press
 * or by setChecked().
 */
#pragma once

#include <QLabel>
#include <QPixmap>

class QHBoxLayout;

// A picture check box: a square mark and an optional caption.
class UiCheckBox : public QLabel {
    Q_OBJECT

public:
    UiCheckBox(const QString &text, bool checked, bool highlightCaption, int fixedWidth, QWidget *parent = nullptr);
    ~UiCheckBox() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Doesn't emit onChecked(), so it can be called from a slot of that signal.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setCheckedImage(const QString &path);
    void setBoxWidth(int width);

    QLabel *markLabel() const { return m_markLabel; }
    QLabel *captionLabel() const { return m_captionLabel; }

signals:
    // Carries no state; receivers ask isChecked().
    void onChecked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_normalPixmap;
    QPixmap m_checkedPixmap;
    QLabel *m_markLabel;
    QLabel *m_captionLabel;
    bool m_checked;
    bool m_highlightCaption = false;
};
