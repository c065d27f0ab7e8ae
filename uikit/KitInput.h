#pragma once

class QString;
class QWidget;

// How kit pages take input and show outside text.
namespace KitInput {

// A chooser inside a scrolled page changes only when the user opens it or
// gives it focus: the mouse wheel scrolls the page over it until then.
void ignoreWheelUnlessFocused(QWidget *widget);

// Tool-tip text that shows a user's or a file's text as it stands: tool
// tips guess rich text, so markup in a name would otherwise be rendered.
QString plainToolTip(const QString &text);

} // namespace KitInput
