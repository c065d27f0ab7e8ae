#pragma once

#include <QString>

// What the print system says of one of its queues.
namespace PrintQueue {

enum State {
    Missing, // no such queue, or no print system to ask
    Refusing, // the queue rejects new jobs
    Stopped, // the queue takes jobs but holds them until it is started again
    Ready,
};

// The queue's state now. Qt hands a job to a queue that is gone, or that
// refuses jobs, without a word and takes it for printed; a stopped queue
// keeps the job out of sight.
State state(const QString &name);

} // namespace PrintQueue
