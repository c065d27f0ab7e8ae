#pragma once

#include <functional>

// Lets every answer the application waits for from its agent arrive and be
// handled, and every deferred deletion run. Returns once no more than
// `held()` requests are unanswered (those a test holds on purpose) and, for
// five rounds of 20 ms, none was unanswered beyond them and `traffic()` (a
// count of requests seen, when the test has one) stayed the same. Gives up
// after `capMs`, saying which requests are still unanswered. Waiting for the
// answers, not for a time, holds on a loaded machine.
void waitForAnswers(
    int capMs, const std::function<int()> &held = nullptr, const std::function<int()> &traffic = nullptr);
