#pragma once

#include <QLayout>
#include <QSize>
#include <QWidget>

// Label-based controls carry child widgets in a layout; a QLabel would size
// itself by its own (empty) text, so they take their size from the layout.
namespace KitLayoutSize {
inline QSize hint(const QWidget *w, const QSize &fallback)
{
    return w->layout() ? w->layout()->totalSizeHint() : fallback;
}
inline QSize minimum(const QWidget *w, const QSize &fallback)
{
    return w->layout() ? w->layout()->totalMinimumSize() : fallback;
}
} // namespace KitLayoutSize
