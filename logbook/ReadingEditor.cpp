#include "ReadingEditor.h"

#include "manualentry/ManualinputDialog.h"

#include <QDebug>
#include <QJsonDocument>

std::function<void(const QJsonObject &)> &readingEditorStandIn()
{
    static std::function<void(const QJsonObject &)> standIn;
    return standIn;
}

// The one place that opens the reading edit dialog of the manual entry.
void openReadingEditor(const QJsonObject &reading)
{
    qDebug().noquote() << QJsonDocument(reading).toJson(QJsonDocument::Compact);
    if (readingEditorStandIn()) {
        readingEditorStandIn()(reading);
        return;
    }
    // The dialog deletes itself when it closes.
    auto *dialog = new ManualinputDialog(reading, nullptr);
    dialog->exec();
}
