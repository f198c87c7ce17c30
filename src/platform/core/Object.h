#pragma once
// Scene objects: name, tag, activation, a transform, components and children.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sky {

class Object;
class Scene;

enum class Space { Self, World };

// Position, rotation and scale of an object, local to its parent. The world values are kept
// once computed: a change marks the transform and everything below it stale, and the next read
// computes them again from the parent's, in the same order of operations as from scratch, so
// they are the same to the bit. Reading an unchanged object's world values is a read.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(&owner) {}

    Object& gameObject() const { return *owner_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        Changed();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Changed();
    }
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) {
        localRotation_ = math::Euler(e);
        Changed();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    // Both at once, as SetPosition then SetRotation would set them, marking the subtree stale
    // once (the physics write-back of every body, every step).
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::Forward; }
    Vec3 right() const { return rotation() * math::Right; }
    Vec3 up() const { return rotation() * math::Up; }

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::Up);
    void LookAt(const Transform& target, const Vec3& worldUp = math::Up) {
        LookAt(target.position(), worldUp);
    }

    Mat4 localToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

    // Checked children helpers (an out-of-range index throws MissingReference).
    int childCount() const;
    Transform& GetChild(int index) const;
    Transform* Find(std::string_view pathOfChildren) const;
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // A cache of the UI's layout reads this transform: from now on every change to it changes
    // Runtime::layoutStamp().
    void Watch() const { watched_ = true; }

private:
    friend class Object;
    // Which world values are up to date. A transform with none has none below it either (a
    // value is computed from the parent's), so marking a subtree stale stops where it already is.
    enum : std::uint8_t { kMatrix = 1, kPosition = 2, kRotation = 4, kScale = 8 };
    void Changed();
    void MarkChildrenStale() const;
    void NoteWatchedChange() const;
    void ComputePosition() const;
    void ComputeRotation() const;
    void ComputeScale() const;
    const Transform* parentTransform() const;

    Object* owner_;
    mutable std::uint8_t valid_ = 0;
    mutable bool watched_ = false;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Vec3 position_{0, 0, 0};
    mutable Vec3 scale_{1, 1, 1};
    mutable Quat rotation_{1, 0, 0, 0};
    mutable Mat4 world_{1.f};
};

class Object {
public:
    // Use Runtime::CreateObject / Instantiate; the constructor is for the host.
    Object(Runtime& rt, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& t);
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Object& GetChild(int index) const;               // checked
    Object* FindChild(std::string_view name) const;  // direct child by name
    Object* FindPath(std::string_view path) const;   // "A/B/C": direct children step by step
    void SetParent(Object* parent, bool worldPositionStays = true);

    // "/Root/Child/Name" within its scene.
    std::string path() const;
    Scene* scene() const { return scene_; }
    Runtime& runtime() const { return *runtime_; }
    bool destroyed() const { return destroyed_; }

    template <class T>
    T* GetComponent() const;
    // The component of type T that the operation cannot do without: a missing one stops the
    // operation (MissingReference naming the type, this object and `what`, the reference the
    // object was reached through).
    template <class T>
    T& Require(std::string_view what = {}) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds a component by its registered type name (scene loading, console).
    Component* AddComponentByName(std::string_view typeName);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    detail::Life* life() const { return lifetime_.get(); }

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class SceneLoader;
    friend class Cloner;
    friend class PrefabLibrary;
    Component& Attach(std::unique_ptr<Component> c, unsigned phases);
    void RecomputeActive(bool parentActive);

    Runtime* runtime_;
    Scene* scene_ = nullptr;
    Object* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when placed in a scene
    bool destroyed_ = false;
    bool tagCounted_ = false;       // in the Runtime's list of active objects with its tag
    std::uint32_t tagSlot_ = 0;     // where in that list
    std::uint32_t sceneIndex_ = 0;  // place in scene order when last numbered
    // The first and last of its running routines (indices into the Runtime's routine arrays).
    static constexpr std::uint32_t kNoIndex = ~std::uint32_t{0};
    std::uint32_t routineHead_ = kNoIndex;
    std::uint32_t routineTail_ = kNoIndex;
    std::uint32_t destroySlot_ = kNoIndex;  // its place in the end-of-frame destroy batch
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<Object>> children_;
    detail::Lifetime lifetime_;
};

inline const Transform* Transform::parentTransform() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}
inline Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}
inline Vec3 Transform::position() const {
    if (!owner_->parent_) return localPosition_;
    if (!(valid_ & kPosition)) ComputePosition();
    return position_;
}
inline Quat Transform::rotation() const {
    if (!owner_->parent_) return localRotation_;
    if (!(valid_ & kRotation)) ComputeRotation();
    return rotation_;
}
inline Vec3 Transform::lossyScale() const {
    if (!owner_->parent_) return localScale_;
    if (!(valid_ & kScale)) ComputeScale();
    return scale_;
}
inline void Transform::Changed() {
    valid_ = 0;
    if (!owner_->children_.empty()) MarkChildrenStale();
    if (watched_) NoteWatchedChange();
}

// --- templates -----------------------------------------------------------------------------

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

namespace detail {
[[noreturn]] void ThrowMissingComponent(const char* type, const Object& on, std::string_view what);
}

template <class T>
T& Object::Require(std::string_view what) const {
    if (T* t = GetComponent<T>()) return *t;
    detail::ThrowMissingComponent(T::kTypeName, *this, what);
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void Object::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T, class... Args>
T& Object::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(Attach(std::move(c), detail::PhasesOf<T>()));
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T& Component::Require(std::string_view what) const {
    return object_->Require<T>(what);
}
template <class T>
T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}

// --- reference fields ----------------------------------------------------------------------

template <class T>
RefField MakeObjectRefField(Ref<T>& ref) {
    RefField f;
    f.kind = RefField::Kind::Object;
    f.target = &typeid(Object);
    f.getObject = [&ref]() -> Object* { return ref.get(); };
    f.getComponent = []() -> Component* { return nullptr; };
    f.setObject = [&ref](Object* o) {
        ref = o;
        return true;
    };
    f.setComponent = [&ref](Component* c) {
        ref = c ? &c->gameObject() : nullptr;
        return true;
    };
    return f;
}

template <class T>
RefField MakeComponentRefField(Ref<T>& ref) {
    RefField f;
    f.kind = RefField::Kind::Component;
    f.target = &typeid(T);
    f.getObject = [&ref]() -> Object* { return ref ? &ref->gameObject() : nullptr; };
    f.getComponent = [&ref]() -> Component* { return ref.get(); };
    f.setObject = [&ref](Object* o) {
        if (!o) {
            ref = nullptr;
            return true;
        }
        T* t = o->GetComponent<T>();
        ref = t;
        return t != nullptr;
    };
    f.setComponent = [&ref](Component* c) {
        if (!c) {
            ref = nullptr;
            return true;
        }
        T* t = dynamic_cast<T*>(c);
        ref = t;
        return t != nullptr;
    };
    return f;
}

}  // namespace sky
