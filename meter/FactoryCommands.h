#pragma once

#include "meter/ProtocolCommand.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

// The unframed factory requests of protocol 3. Their parameters come from
// the protocol's settings table; a missing key sends 0 where its byte goes.
namespace FactoryCommands {

using Table = QHash<QString, QVariant>;

bool isRaw(Sp::ProtocolCommand command);
// The bytes of a raw request; empty for a command that is not one.
QByteArray request(Sp::ProtocolCommand command, const Table &table, quint16 readoutAddress);

int tableInt(const Table &table, const QString &key);
// The character a table value stands for, UTF-8 encoded.
QByteArray tableCharacter(const Table &table, const QString &key);

} // namespace FactoryCommands
