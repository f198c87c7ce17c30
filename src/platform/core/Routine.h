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
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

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

class Routine {
public:
    enum class Wait { None, Seconds, Realtime, NextFrame, EndOfFrame, Routine };

    struct promise_type {
        Wait wait = Wait::None;
        double seconds = 0;
        std::uint64_t routine = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            promise_type* p;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w) {
            wait = Wait::Seconds;
            seconds = w.seconds;
            return {this};
        }
        Awaiter await_transform(WaitForSecondsRealtime w) {
            wait = Wait::Realtime;
            seconds = w.seconds;
            return {this};
        }
        Awaiter await_transform(NextFrame) {
            wait = Wait::NextFrame;
            return {this};
        }
        Awaiter await_transform(EndOfFrame) {
            wait = Wait::EndOfFrame;
            return {this};
        }
        Awaiter await_transform(WaitForRoutine r) {
            wait = Wait::Routine;
            routine = r.id;
            return {this};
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
