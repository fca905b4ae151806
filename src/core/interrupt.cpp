#include "core/interrupt.h"

#include <csignal>

namespace tabrino {

namespace {
volatile std::sig_atomic_t g_requests = 0;
} // namespace

void request_interrupt() noexcept {
    // A signal handler and the one thread it interrupts: a plain update suffices.
    g_requests = g_requests + 1;
}

int interrupt_requests() noexcept { return static_cast<int>(g_requests); }

void reset_interrupts() noexcept { g_requests = 0; }

} // namespace tabrino
