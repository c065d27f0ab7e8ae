#pragma once

#include <QString>

// The font family of the user interface, by the configured language.
namespace KitFont {
QString family();
}
