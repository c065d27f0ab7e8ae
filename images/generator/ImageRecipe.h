#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

// One embedded image: its resource name under ":/images/", its size in pixels
// and the code that paints it onto a transparent canvas of that size.
struct ImageRecipe
{
    QString name;
    int width;
    int height;
    std::function<void(QPainter &, const QRectF &)> paint;
};

std::vector<ImageRecipe> &imageRecipes();

struct ImageRecipeRegistrar
{
    explicit ImageRecipeRegistrar(ImageRecipe recipe) { imageRecipes().push_back(std::move(recipe)); }
};

#define KANORO_IMAGE_CAT2(a, b) a##b
#define KANORO_IMAGE_CAT(a, b) KANORO_IMAGE_CAT2(a, b)
// KANORO_IMAGE("name.png", width, height, [](QPainter &p, const QRectF &r) { ... });
#define KANORO_IMAGE(name, w, h, ...) \
    static ImageRecipeRegistrar KANORO_IMAGE_CAT(kanoroImage_, __LINE__)(ImageRecipe{name, w, h, __VA_ARGS__})

// The palette every drawing uses.
namespace Palette {
const QColor textDark(0x50, 0x1c, 0x3b);   // #501c3b
const QColor textLight(0x7d, 0x4a, 0x69);  // #7d4a69
const QColor border(0xce, 0x93, 0xb1);     // #ce93b1
const QColor fill(0xfb, 0xee, 0xf4);
const QColor accent(0xb8, 0x4d, 0x86);
const QColor white(0xff, 0xff, 0xff);
}

// Drawing helpers shared by the recipes.
namespace Draw {
// A rounded button face with a border, in the given state colours.
void buttonFace(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, qreal radius = 6.0);
// Centred text in the given pixel size and colour.
void centredText(QPainter &p, const QRectF &r, const QString &text, const QColor &color, int pixelSize,
                 bool bold = true);
}
