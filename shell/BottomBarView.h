#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

// A footer bar with the copyright logo centred on a repeated background.
class BottomBarView : public QWidget {
    Q_OBJECT

public:
    explicit BottomBarView(QWidget *parent = nullptr);
    ~BottomBarView() override;

public slots:
    void setImage(QImage img);
    QImage image() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<QImage> m_background;
};
