/*
 * Moves, scales and rotates objects over time. The static calls add an entry to the runtime's
 * TweenSystem and return a handle, which sets further options by finding the entry again through
 * its id. Advance steps the entries by the ticks that passed and writes the eased values to the
 * targets' transforms. Completions run last, when the finished entries have left the list.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/core/Runtime.h"

namespace sky {

TweenHandle& TweenHandle::Delay(float s) {
    // The entry is looked up by id on each call, as entries move when the list changes; once the
    // tween has ended or been replaced, the setters do nothing.
    if (auto* e = rt_->tweens().Get(id_)) e->delay = std::max(0.f, s);
    return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* e = rt_->tweens().Get(id_)) e->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetLoop(Loop loop) {
    if (auto* e = rt_->tweens().Get(id_)) e->loop = loop;
    return *this;
}
TweenHandle& TweenHandle::Local(bool local) {
    // Choose the space before the tween begins: Advance reads the start value once, in the space
    // set at that moment.
    if (auto* e = rt_->tweens().Get(id_); e && e->kind != TweenKind::Scale) e->local = local;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(Component& owner, std::function<void()> fn, const char* name) {
    if (auto* e = rt_->tweens().Get(id_)) {
        e->owner = Ref<Component>(&owner);
        e->onComplete = std::move(fn);
        // Only the pointer is kept, so the name must live as long as the tween, as a string
        // literal does.
        e->completionName = name;
    }
    return *this;
}

TweenHandle Tween::Scale(Object& t, const Vec3& to, float s) {
    Runtime& rt = t.runtime();
    return {rt, rt.tweens().Add(t, TweenKind::Scale, to, s)};
}
TweenHandle Tween::Move(Object& t, const Vec3& to, float s) {
    Runtime& rt = t.runtime();
    return {rt, rt.tweens().Add(t, TweenKind::Move, to, s)};
}
TweenHandle Tween::Rotate(Object& t, const Vec3& to, float s) {
    Runtime& rt = t.runtime();
    return {rt, rt.tweens().Add(t, TweenKind::Rotate, to, s)};
}
void Tween::Cancel(Object& t) {
    t.runtime().tweens().Cancel(t);
}
bool Tween::IsTweening(const Object& t) {
    return t.runtime().tweens().IsTweening(t);
}

TweenId TweenSystem::Add(Object& target, TweenKind kind, const Vec3& to, float seconds) {
    // Tweens of other kinds on the object go on; the replaced one is dropped without its
    // completion.
    std::erase_if(entries_,
                  [&](const Entry& e) { return e.target.get() == &target && e.kind == kind; });
    Entry e;
    e.id = next_++;
    e.target = Ref<Object>(&target);
    e.kind = kind;
    e.to = to;
    e.duration = std::max(0.f, seconds);
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

TweenSystem::Entry* TweenSystem::Get(TweenId id) {
    for (auto& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

void TweenSystem::Cancel(const Object& target) {
    std::erase_if(entries_, [&](const Entry& e) { return e.target.get() == &target; });
}

bool TweenSystem::IsTweening(const Object& target) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.target.get() == &target; });
}

void TweenSystem::Apply(Entry& e, float k) {
    Transform& t = e.target->transform();
    switch (e.kind) {
        case TweenKind::Scale:
            t.SetLocalScale(e.from + (e.to - e.from) * k);
            break;
        case TweenKind::Move: {
            const Vec3 p = e.from + (e.to - e.from) * k;
            if (e.local)
                t.SetLocalPosition(p);
            else
                t.SetPosition(p);
            break;
        }
        case TweenKind::Rotate: {
            // Euler angles interpolated, so a turn of more than 180 degrees goes the long way as
            // asked.
            const Vec3 r = e.from + (e.to - e.from) * k;
            if (e.local)
                t.SetLocalEulerAngles(r);
            else
                t.SetEulerAngles(r);
            break;
        }
    }
}

void TweenSystem::Advance(std::int64_t ticks) {
    if (ticks <= 0 || entries_.empty()) return;
    std::vector<Entry> finished;
    // Completions may start tweens; work on ids so that the list can grow meanwhile.
    std::vector<TweenId> ids;
    ids.reserve(entries_.size());
    for (auto& e : entries_) ids.push_back(e.id);
    for (TweenId id : ids) {
        Entry* e = Get(id);
        if (!e) continue;
        if (!e->target) {
            // Id 0, which Add does not give out, marks an entry for the removal below. A lost
            // target ends the tween without its completion.
            e->id = 0;
            continue;
        }
        e->elapsed += ticks;
        const std::int64_t delay = GameClock::Duration(e->delay);
        if (e->elapsed < delay) continue;
        Transform& t = e->target->transform();
        if (!e->begun) {
            // The start value is read after the delay, not in Add, so the tween starts from
            // wherever the object is by then.
            e->begun = true;
            switch (e->kind) {
                case TweenKind::Scale:
                    e->from = t.localScale();
                    break;
                case TweenKind::Move:
                    e->from = e->local ? t.localPosition() : t.position();
                    break;
                case TweenKind::Rotate:
                    e->from = e->local ? t.localEulerAngles() : t.eulerAngles();
                    break;
            }
        }
        const std::int64_t run = e->elapsed - delay;
        const std::int64_t duration = GameClock::Duration(e->duration);
        // No duration means a jump to the target and avoids dividing by zero below; a looping
        // tween stays and sets the value again on each step.
        if (duration <= 0) {
            Apply(*e, 1.f);
            if (e->loop == Loop::None) finished.push_back(std::move(*e)), e->id = 0;
            continue;
        }
        const double cycles = static_cast<double>(run) / static_cast<double>(duration);
        if (e->loop == Loop::None) {
            if (cycles >= 1) {
                Apply(*e, Evaluate(e->ease, 1.f));
                finished.push_back(std::move(*e));
                e->id = 0;
            } else {
                Apply(*e, Evaluate(e->ease, static_cast<float>(cycles)));
            }
            continue;
        }
        // n counts the whole cycles done, frac the way into the current one. At 1.25 cycles
        // Restart uses 0.25, while PingPong runs back on odd cycles and uses 0.75.
        const long long n = static_cast<long long>(cycles);
        float frac = static_cast<float>(cycles - static_cast<double>(n));
        if (e->loop == Loop::PingPong && (n % 2) == 1) frac = 1.f - frac;
        Apply(*e, Evaluate(e->ease, frac));
    }
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    // The list is no longer being walked here, so a completion may add or cancel tweens.
    for (auto& f : finished)
        if (f.onComplete)
            if (Component* c = f.owner.get()) rt_.Guard(c, f.completionName, f.onComplete);
}

}  // namespace sky
