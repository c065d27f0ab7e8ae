#pragma once

#include <QString>

// The lasting notice a page shows while what it exists to show could not be
// loaded, so that a page without its data never passes for an empty record.
// Its text is chosen here only.
namespace LoadNotice {

// What the page could not load.
enum class Subject {
    // A record the page would save back (owner, pet, health, schedule).
    Record,
    // Readings, or figures made from them (home, logbook, graphs, report).
    Readings,
    // The owner's pets that downloaded readings are stored for.
    Pets,
    // Nothing was to be loaded: the page would store what the user enters.
    Store,
};

enum class Stand {
    // The load ended without the data.
    Failed,
    // The load is still waiting past the bound; its answer may still come.
    NotYet,
};

// While a failure of the data service lasts, a failed load's notice says its
// reason and what helps (AgentTrouble), rather than to open the page again.
QString text(Subject subject, Stand stand);

} // namespace LoadNotice
