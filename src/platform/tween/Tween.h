#pragma once
// Move, scale and rotate objects to a target over time.
//
//   Tween::Scale(panel, {1, 1, 1}, 1.f).Delay(2).SetEase(Ease::OutBack).OnComplete(*this, [this] {
//   ... });
//
// A new tween of the same kind on an object replaces the running one; a looping tween never
// completes; time scale 0 freezes every tween.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Easing.h"

namespace sky {

class Object;
class Component;
class Runtime;

enum class TweenKind : int { Move, Scale, Rotate };
enum class Loop : int { None, Restart, PingPong };

using TweenId = std::uint64_t;

class TweenHandle {
public:
    TweenHandle(Runtime& rt, TweenId id) : rt_(&rt), id_(id) {}
    TweenHandle& Delay(float seconds);
    TweenHandle& SetEase(Ease e);
    TweenHandle& SetLoop(Loop loop);
    TweenHandle& Local(bool local = true);
    // `fn` runs on `owner`'s behalf when the tween ends (skipped when owner is gone).
    TweenHandle& OnComplete(Component& owner, std::function<void()> fn,
                            const char* name = "tween completion");
    TweenId id() const { return id_; }

private:
    Runtime* rt_;
    TweenId id_;
};

class Tween {
public:
    // Scale is always local; move and rotate are local unless .Local(false).
    static TweenHandle Scale(Object& target, const Vec3& to, float seconds);
    static TweenHandle Move(Object& target, const Vec3& to, float seconds);
    static TweenHandle Rotate(Object& target, const Vec3& toEulerDegrees, float seconds);
    // Stops every tween on the object (no completion runs).
    static void Cancel(Object& target);
    static bool IsTweening(const Object& target);
};

class TweenSystem {
public:
    explicit TweenSystem(Runtime& rt) : rt_(rt) {}
    struct Entry {
        TweenId id;
        Ref<Object> target;
        TweenKind kind;
        Vec3 to;
        Vec3 from{0, 0, 0};
        Quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
        float duration;
        float delay = 0;
        Ease ease = Ease::Linear;
        Loop loop = Loop::None;
        bool local = true;
        bool begun = false;
        std::int64_t elapsed = 0;  // ticks, so that a tween ends on the frame its time is up
        Ref<Component> owner;
        std::function<void()> onComplete;
        const char* completionName = "tween completion";
    };
    TweenId Add(Object& target, TweenKind kind, const Vec3& to, float seconds);
    Entry* Get(TweenId id);
    void Cancel(const Object& target);
    bool IsTweening(const Object& target) const;
    void Advance(std::int64_t scaledTicks);
    std::size_t size() const { return entries_.size(); }

private:
    void Apply(Entry& e, float k);
    Runtime& rt_;
    std::vector<Entry> entries_;
    TweenId next_ = 1;
};

}  // namespace sky
