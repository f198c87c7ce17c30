#pragma once
// Handles to objects and components that read as empty once their target is destroyed.
// Nothing in the game keeps a raw pointer across frames; it keeps a Ref.
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Errors.h"

namespace sky {

namespace detail {
// Shared between an owner and its handles. The owner marks it dead when it goes away; the last
// holder frees it. Single-threaded by design (everything runs on the frame loop).
struct Life {
    int refs = 1;
    bool alive = true;
};
std::string Demangle(const char* name);

class Lifetime {
public:
    Lifetime() : life_(new Life) {}
    ~Lifetime() {
        life_->alive = false;
        if (--life_->refs == 0) delete life_;
    }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    Life* get() const { return life_; }

private:
    Life* life_;
};
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? LifeOf(p) : nullptr) { Retain(); }
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o)
        : ptr_(o.get()), life_(ptr_ ? LifeOf(ptr_) : nullptr) {
        Retain();
    }
    Ref(const Ref& o) : ptr_(o.ptr_), life_(o.life_) { Retain(); }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), life_(o.life_) {
        o.ptr_ = nullptr;
        o.life_ = nullptr;
    }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            Release();
            ptr_ = o.ptr_;
            life_ = o.life_;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Release();
            ptr_ = o.ptr_;
            life_ = o.life_;
            o.ptr_ = nullptr;
            o.life_ = nullptr;
        }
        return *this;
    }
    ~Ref() { Release(); }

    // The target, or nullptr when there is none or it was destroyed.
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    // The target; an empty handle throws MissingReference.
    T* operator->() const { return need(); }
    T& operator*() const { return *need(); }
    T* need(const char* what = nullptr) const {
        T* p = get();
        if (!p) throw MissingReference(what ? std::string(what) : EmptyText());
        return p;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        Release();
        ptr_ = nullptr;
        life_ = nullptr;
    }

private:
    template <class U>
    static detail::Life* LifeOf(U* p) {
        return p->life();
    }
    static std::string EmptyText() {
        return "empty reference to " + detail::Demangle(typeid(T).name());
    }
    void Retain() {
        if (life_) ++life_->refs;
    }
    void Release() {
        if (life_ && --life_->refs == 0) delete life_;
    }
    T* ptr_ = nullptr;
    detail::Life* life_ = nullptr;
};

}  // namespace sky
