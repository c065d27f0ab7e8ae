#include "meter/GlucoseDownloadProgress.h"

void GlucoseDownloadProgress::timerEvent(QTimerEvent *)
{
    emit downloadProgress(progress());
    if (total != 0 && double(received) / double(total) >= 0.999) {
        killTimer(timerId);
        timerId = 0;
    }
}
