/*
 * Asks CUPS for the named queue and reduces its options to one state; a queue that both rejects
 * jobs and is stopped reports Refusing, because that test comes first.
 */
#include "PrintQueue.h"

#include <cstdlib>
#include <cstring>
#include <cups/cups.h>

namespace PrintQueue {

State state(const QString &name)
{
    const QByteArray queue = name.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return Missing;
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char *printerState = cupsGetOption("printer-state", dest->num_options, dest->options);
    // An option missing from the answer rules nothing out, so the result stays Ready.
    State result = Ready;
    if (accepting && std::strcmp(accepting, "false") == 0)
        result = Refusing;
    else if (printerState && std::atoi(printerState) == IPP_PSTATE_STOPPED)
        result = Stopped;
    cupsFreeDests(1, dest);
    return result;
}

} // namespace PrintQueue
