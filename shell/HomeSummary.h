#pragma once

#include <QJsonObject>
#include <QString>

// The home screen's reading of a "getPetsummary" reply and its gauge rule.
namespace HomeSummary {

extern const char *const noValue; // "---"

// The texts the home screen keeps of one reply.
struct PetSummary {
    QString average;
    QString count;
    QString unit;
    QString beginTarget;
    QString endTarget;
    QString lowLimit;
    QString highLimit;
    // The average and the four targets in mg/dL, the unit the ring compares
    // in whatever unit is shown; empty when the reply has none of them.
    QString averageMgdl;
    QString beginTargetMgdl;
    QString endTargetMgdl;
    QString lowLimitMgdl;
    QString highLimitMgdl;
};

// The texts of a reply. A null reply, one carrying an error code and one
// without a "summary" object give the no-data state: "---" for the average and
// the count, no targets.
PetSummary readReply(const QJsonObject *reply);
// The no-data state.
PetSummary noData();

// The average as shown: "---" unchanged, else one decimal in mmol/L and none
// otherwise (a text that is not a number shows 0).
QString averageText(const QString &average, const QString &unit);

// The ring image for an average against the targets; see the table of frames.
QString circleFrameImage(double average, double beginTarget, double endTarget, double lowLimit, double highLimit);
// "border-image: url(<image>);" for the summary: the plain circle for the
// no-data state and for an average that is not a number.
QString circleFrameStyleSheet(double average, double beginTarget, double endTarget, double lowLimit, double highLimit);
// The ring of a summary, compared in mg/dL when the reply gives every value
// in mg/dL, else in the texts as shown.
QString summaryStyleSheet(const PetSummary &summary);

} // namespace HomeSummary
