/*
 * Runs the event loop in rounds of 20 ms until five in a row were quiet; a round with new traffic,
 * or with more requests unanswered than are held, sets the count back to 0.
 */
#include "AnswerWait.h"

#include "app/SLObject.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

void waitForAnswers(int capMs, const std::function<int()> &held, const std::function<int()> &traffic)
{
    const auto heldNow = [&held] { return held ? held() : 0; };
    const auto trafficNow = [&traffic] { return traffic ? traffic() : 0; };
    QDeadlineTimer deadline(capMs);
    int quiet = 0;
    while (quiet < 5) {
        const int before = trafficNow();
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool answered = SLObject::unansweredCount() <= heldNow();
        quiet = answered && trafficNow() == before ? quiet + 1 : 0;
        // Looked at after the round is counted, so a fifth quiet round that ends past the deadline
        // still counts as an orderly end.
        if (quiet < 5 && deadline.hasExpired()) {
            qWarning("gave up waiting after %d ms: %d requests unanswered, %d of them held", capMs,
                SLObject::unansweredCount(), heldNow());
            return;
        }
    }
}
