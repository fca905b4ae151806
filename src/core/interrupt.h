#pragma once

namespace tabrino {

// A stop asked for from outside a run's own loop: Ctrl-C on the command line,
// recorded by a signal handler. A read, an open or a write that waits for the
// outside world gives up when one has been asked for, so that one Ctrl-C always
// ends a run, with every converted record kept.
void request_interrupt() noexcept; // safe in a signal handler
// How many have been asked for: the first ends waiting reads and opens, a second
// also gives up a write that waits (for a pipe nobody reads).
int interrupt_requests() noexcept;
void reset_interrupts() noexcept;

} // namespace tabrino
