#pragma once

// Small helpers the kit's tests share: pointer events sent straight to a
// widget, images of a size, and a place for pictures.

#include "TestPaths.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace KitTest {

inline QImage image(int w, int h, const QColor &color = Qt::red)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

inline void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

inline void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

inline void press(QWidget *w, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::NoButton)
{
    const QPoint pos = w->rect().center();
    QMouseEvent e(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), button, held == Qt::NoButton ? button : held,
        Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void release(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint pos = w->rect().center();
    QMouseEvent e(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Renders a widget on a light page and writes it under the artifact folder.
inline QString savePicture(QWidget *w, const QString &name)
{
    w->ensurePolished();
    QImage picture(w->size(), QImage::Format_ARGB32);
    picture.fill(QColor(0xfa, 0xf7, 0xf9));
    w->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString path = TestPaths::artifactDir() + QLatin1Char('/') + name;
    picture.save(path);
    return path;
}

} // namespace KitTest
