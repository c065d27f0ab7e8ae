#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

// One reading while it is entered or edited by hand: the agent's reading keys
// as text (the meal amount kept as "mealAmount"), plus the current pet's
// insulin names, which only the owning view reads and writes.
class GlucoseDataModel : public QHash<QString, QString> {
public:
    GlucoseDataModel();
    ~GlucoseDataModel();

    // Replaces every reading key with the reply's text (empty when missing or
    // not a string); insulinsInDB stays.
    void setJson(QJsonObject json);
    void setValue(QString key, QString value);
    // The request form: idx, the current pet, then the chosen groups.
    QJsonObject toJson(bool withGlucose, bool withDateTime) const;
    // The whole record under the agent's names, for the log.
    QJsonObject toJson() const;

    // The pet's insulin names joined by "|", as the agent gave them.
    QString insulinsInDB;
};
