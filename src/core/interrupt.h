#pragma once

#include <csignal>

namespace tabrino {

namespace detail {
extern volatile std::sig_atomic_t interrupt_requests;
} // namespace detail

// A stop asked for from outside a run's own loop: Ctrl-C on the command line,
// recorded by a signal handler. A read, an open or a write that waits for the
// outside world gives up when one has been asked for, so that one Ctrl-C always
// ends a run, with every converted record kept.
void request_interrupt() noexcept; // safe in a signal handler
// How many have been asked for: the first ends waiting reads and opens, a second
// also gives up a write that waits (for a pipe nobody reads).
// Inline: the command line's stop poll reads it after every record.
inline int interrupt_requests() noexcept { return static_cast<int>(detail::interrupt_requests); }
void reset_interrupts() noexcept;

} // namespace tabrino
