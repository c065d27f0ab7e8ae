#pragma once

#include <QJsonArray>
#include <functional>

class MeterSession;
class ProtocolMeter;

// A download against a meter with one planted fault, as rows of a data-driven
// test: request, occurrence, fault (a ProtocolMeter::Fault), argument, outcome.
namespace FaultRows {

void addColumns();

// Plants the current row's fault, connects, downloads and checks that the
// outcome is the one event reported. A completed download's list goes to
// checkList; after any other outcome the protocol must be idle again.
void run(MeterSession &session, ProtocolMeter &meter, const std::function<void(const QJsonArray &)> &checkList);

} // namespace FaultRows
