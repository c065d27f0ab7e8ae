#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

// Paints one image scaled to the whole widget.
class UIImageView : public QWidget {
    Q_OBJECT

public:
    explicit UIImageView(QWidget *parent = nullptr);
    ~UIImageView() override;

    // Shown at the next paint; no repaint is requested here.
    void setImage(const QImage &image);
    const QImage *image() const { return m_image.get(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<QImage> m_image;
};
