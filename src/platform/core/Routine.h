#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the Runtime.
//
//   Routine Blink() {
//       while (true) {
//           co_await WaitForSeconds{0.5f};   // scaled time: frozen at time scale 0
//           co_await NextFrame{};
//           co_await EndOfFrame{};
//           co_await WaitForRoutine{StartRoutine(Other())};  // until the other routine ends
//       }
//   }
//
// A routine's coroutine frame comes from a pool of this thread (detail::FramePool): frames of
// routines started one after another sit side by side, so the Runtime's pass over them walks
// memory in order, and starting and ending routines in a steady game allocates nothing.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/BlockPool.h"

namespace sky {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
// Waits for the routine with this id (from Component::StartRoutine) to end.
struct WaitForRoutine {
    std::uint64_t id;
};

namespace detail {
// Done: at its end (returned, or stopped by an error).
enum class RoutineWait : std::uint8_t {
    None,
    Seconds,
    Realtime,
    NextFrame,
    EndOfFrame,
    Routine,
    Done
};

// What the routine resumed last on this thread stopped for. A routine writes it as it suspends
// and the Runtime reads it as soon as that resume returns, before any other routine runs, so the
// coroutine frames carry none of it and stay small (48 bytes for a member routine with no
// locals). The same goes for the error that ended one.
struct Suspension {
    RoutineWait wait = RoutineWait::None;
    float seconds = 0;          // Seconds, Realtime
    std::uint64_t routine = 0;  // Routine: the id waited for
};
inline constinit thread_local Suspension gSuspension{};
void SetRoutineError(std::exception_ptr e) noexcept;
std::exception_ptr TakeRoutineError() noexcept;  // taking it clears it
}  // namespace detail

class Routine {
public:
    using Wait = detail::RoutineWait;

    struct promise_type {
        static void* operator new(std::size_t size) { return detail::FramePool::Allocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept {
            detail::FramePool::Free(p, size);
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            detail::gSuspension.wait = Wait::Done;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { detail::SetRoutineError(std::current_exception()); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w) {
            detail::gSuspension.wait = Wait::Seconds;
            detail::gSuspension.seconds = w.seconds;
            return {};
        }
        Awaiter await_transform(WaitForSecondsRealtime w) {
            detail::gSuspension.wait = Wait::Realtime;
            detail::gSuspension.seconds = w.seconds;
            return {};
        }
        Awaiter await_transform(NextFrame) {
            detail::gSuspension.wait = Wait::NextFrame;
            return {};
        }
        Awaiter await_transform(EndOfFrame) {
            detail::gSuspension.wait = Wait::EndOfFrame;
            return {};
        }
        Awaiter await_transform(WaitForRoutine r) {
            detail::gSuspension.wait = Wait::Routine;
            detail::gSuspension.routine = r.id;
            return {};
        }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    std::coroutine_handle<promise_type> release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    std::coroutine_handle<promise_type> h_;
};

}  // namespace sky
