#pragma once

#include <QJsonObject>
#include <functional>

// Opens the reading edit dialog on a copy of a reading, modally. Views call
// it from a queued call, never from inside a row's own mouse handler, so a
// reload while the dialog is open cannot pull the row away underneath it.
void openReadingEditor(const QJsonObject &reading);

// When set, openReadingEditor calls this instead of running the dialog (tests).
std::function<void(const QJsonObject &)> &readingEditorStandIn();
