/*
 * Holds, per thread, the exception that ended a routine until the Runtime takes it, which empties
 * the slot.
 */
#include "platform/core/Routine.h"

#include <utility>

namespace sky::detail {

namespace {
thread_local std::exception_ptr gError;
}  // namespace

void SetRoutineError(std::exception_ptr e) noexcept {
    gError = std::move(e);
}
std::exception_ptr TakeRoutineError() noexcept {
    return std::exchange(gError, nullptr);
}

}  // namespace sky::detail
