#pragma once
// The base of every behaviour. A component lives on one scene object; the Runtime calls its
// lifecycle in the order written in docs/architecture.md. Override what you need (publicly):
// the Runtime only dispatches the phases a type overrides.
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "platform/core/BlockPool.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sky {

class Object;
class Transform;
class Runtime;
class Routine;
struct Collision;
struct PointerEvent;

using InvokeId = std::uint64_t;
using RoutineId = std::uint64_t;

namespace phase {
enum : unsigned {
    Fixed = 1u << 0,
    Update = 1u << 1,
    Late = 1u << 2,
    Gui = 1u << 3,
    Pointer = 1u << 4,  // overrides a pointer event: the UI routes pointer events to it
};
}

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components come from a pool of their own, side by side in the order they are made (a
    // scene's is its file order, which is the frame's order), so the frame's pass over them reads
    // memory in order rather than hopping between objects, names and lists. The deleting
    // destructor passes the size of the whole component. Over-aligned types take the heap.
    static void* operator new(std::size_t size) { return detail::ComponentPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        detail::ComponentPool::Free(p, size);
    }
    static void* operator new(std::size_t size, std::align_val_t a) {
        return ::operator new(size, a);
    }
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
        ::operator delete(p, a);
    }

    // The registered type name, as scene files and logs write it.
    virtual const char* typeName() const = 0;
    // Every field of the component's data model (see Fields.h).
    virtual void fields(FieldVisitor&) {}

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, delivered after the physics step with the other object.
    virtual void OnTriggerEnter(Object& /*other*/) {}
    virtual void OnTriggerStay(Object& /*other*/) {}
    virtual void OnTriggerExit(Object& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Pointer events on the UI element this component sits on.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}

    Object& gameObject() const { return *object_; }
    bool attached() const { return object_ != nullptr; }  // to an object (always, once added)
    Transform& transform() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    unsigned phases() const { return phases_; }

    template <class T>
    T* GetComponent() const;
    // The component of type T on this component's object, which the operation needs (Object.h).
    template <class T>
    T& Require(std::string_view what = {}) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Delayed calls: `fn` runs after `seconds` of scaled time, unless cancelled or this
    // component is destroyed first. `name` is the operation, for the log.
    InvokeId Invoke(float seconds, std::function<void()> fn, const char* name = "delayed call");
    void CancelInvoke(InvokeId id);
    void CancelInvokes();

    // Routines: owned by this component, ended when its object is deactivated or destroyed.
    // The routine runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine, const char* name = "routine");
    void StopRoutine(RoutineId id);
    void StopRoutines();

    detail::Life* life() const { return lifetime_.get(); }
    // "Type on /Path/To/Object", for log lines.
    std::string Describe() const;

private:
    friend class Object;
    friend class Runtime;
    friend class Scene;
    friend class SceneLoader;
    friend class Cloner;
    Object* object_ = nullptr;
    detail::Lifetime lifetime_;
    unsigned phases_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable has run and OnDisable has not
    bool destroyed_ = false;
    bool startQueued_ = false;
    // Its object waits for the end-of-frame destroy. Kept here so that the frame's dispatch
    // loop reads only the component, not its object.
    bool doomed_ = false;
};

namespace detail {
template <class T>
constexpr unsigned PhasesOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
        m |= phase::Fixed;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>)
        m |= phase::Update;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
        m |= phase::Late;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), decltype(&Component::OnGUI)>)
        m |= phase::Gui;
    if constexpr (!std::is_same_v<decltype(&T::OnPointerDown),
                                  decltype(&Component::OnPointerDown)> ||
                  !std::is_same_v<decltype(&T::OnPointerUp), decltype(&Component::OnPointerUp)> ||
                  !std::is_same_v<decltype(&T::OnPointerClick),
                                  decltype(&Component::OnPointerClick)> ||
                  !std::is_same_v<decltype(&T::OnDrag), decltype(&Component::OnDrag)>)
        m |= phase::Pointer;
    return m;
}
}  // namespace detail

// Inside a component's class body: gives it its type name.
#define SKY_COMPONENT(Type)                         \
public:                                             \
    static constexpr const char* kTypeName = #Type; \
    const char* typeName() const override {         \
        return kTypeName;                           \
    }

}  // namespace sky
