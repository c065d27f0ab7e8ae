#include "KitFont.h"

namespace KitFont {

QString family()
{
    return QStringLiteral("Arial Unicode MS");
}

}
