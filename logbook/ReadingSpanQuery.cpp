/*
 * Finds the span of the current pet's readings by requesting the statistics of all of them and
 * reading the reply's period. Each question takes a new number from m_request, which drop() also
 * raises, so a reply carrying an older number is ignored.
 */
#include "ReadingSpanQuery.h"

#include "ReadingRecords.h"
#include "app/SLObject.h"
#include "app/VetData.h"

ReadingSpanQuery::ReadingSpanQuery(QObject *parent)
    : QObject(parent)
{
}

void ReadingSpanQuery::ask()
{
    // Raised before the check for a pet, so asking without one still cancels the earlier question.
    const quint64 request = ++m_request;
    const QString pet = VetData::instance()->currentPetIdx();
    if (pet.isEmpty())
        return;
    auto *client = new SLObject();
    connect(client, &SLObject::executeCmd, this, [this, request, pet](QJsonObject *reply) {
        // An empty "from_time" has to stop here, since DataPeriod::fromReply would turn it into
        // today.
        if (request != m_request || !reply || pet != VetData::instance()->currentPetIdx()
            || replyText(reply->value(QLatin1String("period")).toObject(), QStringLiteral("from_time")).isEmpty())
            return;
        const DataPeriod span = DataPeriod::fromReply(*reply);
        if (span.from.isValid() && span.to.isValid())
            emit known(span.from, span.to);
    });
    client->setEndsAtBound(true);
    // The statistics of all readings are a short answer that carries their span.
    client->sendJsonCmd(buildReadingCommand(QStringLiteral("getLogbook2"), pet, nullptr, nullptr));
}
