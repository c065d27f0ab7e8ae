#pragma once

// What the report benchmarks share: the year of readings they make their
// reports of, the export dialog they time, and the spread of a figure over
// the rounds.
#include "AgentProcess.h"
#include "exchange/DataSendView.h"
#include "uikit/UiRadio4Group.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace reportbench {

// One value a round; a round whose run failed holds NaN and is left out.
struct Figure {
    std::vector<double> values;
    std::vector<double> counted() const
    {
        std::vector<double> v;
        for (double x : values) {
            if (!std::isnan(x))
                v.push_back(x);
        }
        std::sort(v.begin(), v.end());
        return v;
    }
    bool empty() const { return counted().empty(); }
    double median() const
    {
        const std::vector<double> v = counted();
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double low() const { return empty() ? 0 : counted().front(); }
    double high() const { return empty() ? 0 : counted().back(); }
};

// A dog named Rex with perDay readings on every day of 2024, each with a memo.
// Returns its pet_idx; readings, when given, gets how many were stored.
inline QString seedYear(AgentProcess &agent, int perDay, int *readings = nullptr)
{
    const QString owner = agent
                              .command(QStringLiteral("addOwnerinfo"),
                                  { { "owner_idx", "" }, { "owner_name", "Bench" }, { "owner_gender", "F" } })
                              .value("owner")
                              .toObject()
                              .value("owner_idx")
                              .toString();
    const QString pet = agent
                            .command(QStringLiteral("addPetinfo"),
                                { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", "Rex" },
                                    { "pet_species", "Dog" }, { "pet_sex", "M" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    QJsonArray year;
    const QDateTime first(QDate(2024, 1, 1), QTime(7, 0));
    for (int day = 0; day < 365; ++day) {
        for (int k = 0; k < perDay; ++k) {
            const QDateTime t = first.addDays(day).addSecs(k * 4 * 3600 + 60 * (day % 37));
            year.append(
                QJsonObject { { "pet_idx", pet }, { "glucose_data", QString::number(50 + (day * 37 + k * 53) % 350) },
                    { "glucose_unit", "mg/dL" }, { "time", t.toString(Qt::ISODate) }, { "dDate", "" },
                    { "manual", "Y" }, { "memo", QStringLiteral("day %1").arg(day) } });
        }
    }
    agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", year } }, 120000);
    if (readings)
        *readings = year.size();
    return pet;
}

// The value after name on the command line, else fallback.
inline QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// Runs events for ms.
inline void settle(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// The export dialog as the report screen opens it, all data as type (3 JPG,
// 4 PDF) into folder, shown and settled: the next step is its export button.
inline QPointer<DataSendView> openExportDialog(const QString &folder, int type)
{
    QPointer<DataSendView> dialog = new DataSendView(0, nullptr, nullptr, 7, nullptr);
    dialog->on_click_period_all();
    dialog->fileTypeWidget()->setChecked(type);
    dialog->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"))->setText(folder);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        std::fprintf(stderr, "the dialog is not shown\n");
    settle(100);
    return dialog;
}

} // namespace reportbench
