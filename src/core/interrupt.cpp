#include "core/interrupt.h"

namespace tabrino {

namespace detail {
volatile std::sig_atomic_t interrupt_requests = 0;
} // namespace detail

void request_interrupt() noexcept {
    // A signal handler and the one thread it interrupts: a plain update suffices.
    detail::interrupt_requests = detail::interrupt_requests + 1;
}

void reset_interrupts() noexcept { detail::interrupt_requests = 0; }

} // namespace tabrino
