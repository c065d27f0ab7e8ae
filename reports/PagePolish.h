#pragma once

class QWidget;

// What the page maker does for the widgets it places on its hidden page, page
// after page without returning to the event loop, so that Qt's style sheet
// machinery and event queue do each piece of work once.
namespace PagePolish {

// Marks a widget, and its children, as polished once its reparenting onto the
// page has re-polished it there, so that showing the page does not polish it
// all once more with the same result. A widget without a style sheet of its
// own is left to the normal polish.
void markPolished(QWidget *widget);

// The page is never seen: showing it, and the widgets put on it, maps no
// window and queues no repaint.
void keepOffScreen(QWidget *widget);

// Drops the queued polish requests once a page is drawn. Every new widget
// queues one, and destroying a widget scans the whole queue for its own:
// the rows of a long table made that quadratic.
void dropPolishRequests();

} // namespace PagePolish
