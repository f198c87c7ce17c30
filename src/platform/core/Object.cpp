/*
 * Keeps the object tree and its cached world transforms consistent, and passes changes of tag,
 * activation, components and order on to the Runtime. Each parent owns its children and a scene
 * owns its roots, so moving an object means moving its unique_ptr between those lists. World
 * values are computed lazily from the parent chain; a setter writes only local values and then
 * calls Changed, which drops the cached values of the transform and its subtree. Components reach
 * the Runtime through their object, so they must be attached first.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {

std::string detail::Demangle(const char* name) {
    int status = 0;
    // The returned buffer is malloc'd, so it is copied and then freed; on failure the raw name is
    // used.
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : name;
    std::free(d);
    if (out.rfind("sky::", 0) == 0) out = out.substr(5);
    return out;
}

// --- Transform ---------------------------------------------------------------------------

void Transform::NoteWatchedChange() const {
    owner_->runtime_->NoteLayoutChange();
}

// Changed calls this without testing the changed transform's own bits: a root answers rotation()
// from its local value and sets no bit, although a child may have cached a rotation computed from
// it.
void Transform::MarkChildrenStale() const {
    for (auto& c : owner_->children_) {
        const Transform& t = c->transform_;
        if (!t.valid_) continue;  // and so is everything below it
        t.valid_ = 0;
        if (!c->children_.empty()) t.MarkChildrenStale();
    }
}

Mat4 Transform::localToWorld() const {
    if (valid_ & kMatrix) return world_;
    // Scale applies first, then rotation, then translation, and the parent's matrix last. Roots
    // cache this matrix too, unlike their position, rotation and scale.
    Mat4 m = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.f), localScale_);
    if (auto* p = parentTransform()) m = p->localToWorld() * m;
    world_ = m;
    valid_ |= kMatrix;
    return m;
}

void Transform::ComputePosition() const {
    // Needs a parent; position() answers for roots before it gets here. The same holds for
    // ComputeRotation and ComputeScale.
    position_ = Vec3(parentTransform()->localToWorld() * Vec4(localPosition_, 1.f));
    valid_ |= kPosition;
}

void Transform::ComputeRotation() const {
    // Built from the rotations alone, so scale in the parent's matrix cannot distort it.
    rotation_ = glm::normalize(parentTransform()->rotation() * localRotation_);
    valid_ |= kRotation;
}

void Transform::ComputeScale() const {
    // A product per axis that ignores rotation between the levels: a child turned 90 degrees about
    // Z under a parent scaled (2, 1, 1) still reports (2, 1, 1).
    scale_ = parentTransform()->lossyScale() * localScale_;
    valid_ |= kScale;
}

// Stores the point in the parent's space, so the parent's matrix must be invertible (no zero scale
// above). Under an unrotated parent at the origin with scale 2, world (4, 0, 0) is stored as (2,
// 0, 0).
void Transform::SetPosition(const Vec3& pos) {
    if (auto* p = parentTransform())
        localPosition_ = Vec3(glm::inverse(p->localToWorld()) * Vec4(pos, 1.f));
    else
        localPosition_ = pos;
    Changed();
}

// World rotation is parent * local, so the local one is inverse(parent) * q; the order matters.
void Transform::SetRotation(const Quat& q) {
    if (auto* p = parentTransform())
        localRotation_ = glm::normalize(glm::inverse(p->rotation()) * q);
    else
        localRotation_ = glm::normalize(q);
    Changed();
}

void Transform::SetPositionAndRotation(const Vec3& pos, const Quat& q) {
    // Neither depends on this transform's world values, only on the parent's.
    if (auto* p = parentTransform()) {
        localPosition_ = Vec3(glm::inverse(p->localToWorld()) * Vec4(pos, 1.f));
        localRotation_ = glm::normalize(glm::inverse(p->rotation()) * q);
    } else {
        localPosition_ = pos;
        localRotation_ = glm::normalize(q);
    }
    Changed();
}

// Self moves along the object's own axes but in world units, since scale is not applied: with a
// yaw of 90 degrees, (0, 0, 1) moves it one unit along world X.
void Transform::Translate(const Vec3& d, Space space) {
    if (space == Space::Self)
        SetPosition(position() + rotation() * d);
    else
        SetPosition(position() + d);
}

void Transform::Rotate(const Vec3& e, Space space) {
    const Quat q = math::Euler(e);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the World case multiplies on
        // the left to turn about the world's.
        localRotation_ = glm::normalize(localRotation_ * q);
        Changed();
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::LookAt(const Vec3& point, const Vec3& up) {
    const Vec3 dir = point - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

int Transform::childCount() const {
    return owner_->childCount();
}
Transform& Transform::GetChild(int index) const {
    return owner_->GetChild(index).transform();
}
Transform* Transform::Find(std::string_view path) const {
    Object* o = owner_->FindPath(path);
    return o ? &o->transform() : nullptr;
}
void Transform::SetParent(Transform* p, bool stays) {
    owner_->SetParent(p ? &p->gameObject() : nullptr, stays);
}

// --- Object ------------------------------------------------------------------------------

Object::Object(Runtime& rt, std::string name) : runtime_(&rt), name_(std::move(name)) {}
// The body runs while tag_ is still alive, so an object still listed under its tag can leave that
// list before its memory goes.
Object::~Object() {
    if (tagCounted_) runtime_->TagLeave(*this, tag_);  // every way out tears down first
}

void Object::SetTag(const std::string& t) {
    if (t == tag_) return;
    // Copied before the overwrite because the Runtime needs both the old tag and the new one.
    std::string old = tag_;
    tag_ = t;
    runtime_->OnTagChanged(*this, old);
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    runtime_->OnActivationChanged(*this);
}

// The index counts destroyed children that are still in the list, while FindChild skips them.
Object& Object::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw MissingReference("child " + std::to_string(index) + " of " + path() + " (" +
                               std::to_string(childCount()) + " children)");
    return *children_[static_cast<std::size_t>(index)];
}

// With duplicate names the first child in order wins.
Object* Object::FindChild(std::string_view n) const {
    for (auto& c : children_)
        if (c->name_ == n && !c->destroyed_) return c.get();
    return nullptr;
}

// Empty parts are skipped, so "/A//B/" finds the same as "A/B", and an empty path returns this
// object. There is no backtracking: if two children are called A, only the first is searched for
// B.
Object* Object::FindPath(std::string_view p) const {
    const Object* cur = this;
    while (!p.empty()) {
        auto slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        if (!part.empty()) {
            cur = cur->FindChild(part);
            if (!cur) return nullptr;
        }
        if (slash == std::string_view::npos) break;
        p.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(cur);
}

std::string Object::path() const {
    std::string p = "/" + name_;
    for (const Object* o = parent_; o; o = o->parent_) p = "/" + o->name_ + p;
    return p;
}

void Object::SetParent(Object* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Starts at newParent itself, so parenting an object to itself is refused as well.
    for (Object* o = newParent; o; o = o->parent_)
        if (o == this) throw MissingReference("cannot parent " + path() + " under its own child");
    // Read before the links change, because afterwards these would be computed from the new
    // parent.
    const Vec3 wp = transform_.position();
    const Quat wr = transform_.rotation();
    const Vec3 ws = transform_.lossyScale();

    // Take ownership out of the old place.
    std::unique_ptr<Object> self;
    // An object without a parent is looked up in its scene's roots, so it must have a scene by
    // now.
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;  // a destroyed tree already taken out of the scene to be freed
    parent_ = newParent;
    transform_.Changed();  // its world values, and those below it, now follow the new parent
    if (newParent) {
        if (newParent->scene_ != scene_) {
            Scene* s = newParent->scene_;
            // The whole subtree changes scene, not just this object. When newParent is null the
            // object becomes a root of the scene it was already in.
            std::vector<Object*> stack{this};
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                o->scene_ = s;
                for (auto& c : o->children_) stack.push_back(c.get());
            }
        }
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        transform_.SetPosition(wp);
        transform_.SetRotation(wr);
        const Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3(1.f);
        // Divides out the new parent's scale per axis: world 6 under a parent of 2 gives local 3.
        // An axis where the parent's scale is 0 keeps the world value, avoiding a division by
        // zero.
        transform_.SetLocalScale(
            Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z));
    }
    runtime_->NoteReorder();
    // Comes after the links, scene and transform are final, as activity in the hierarchy can
    // differ under the new parent.
    runtime_->OnActivationChanged(*this);
}

Component* Object::AddComponentByName(std::string_view typeName) {
    const auto* e = ComponentRegistry::Instance().Find(typeName);
    // An unknown type name gives null and attaches nothing.
    if (!e) return nullptr;
    return &Attach(e->create(), e->phases);
}

Component& Object::Attach(std::unique_ptr<Component> c, unsigned phases) {
    // The owner and phases are set before the Runtime hears of the component, so it can already
    // use them. The reference stays valid when components_ grows, since only the pointers move.
    c->object_ = this;
    c->phases_ = phases;
    Component& ref = *c;
    components_.push_back(std::move(c));
    runtime_->OnComponentAttached(ref);
    return ref;
}

// --- Component ---------------------------------------------------------------------------

Transform& Component::transform() const {
    return object_->transform();
}
Runtime& Component::runtime() const {
    // object_ is set by Attach, after the component's constructor has run, so Invoke, StartRoutine
    // and the other calls below cannot be used in a constructor.
    return object_->runtime();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    object_->runtime().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    // A component or object marked destroyed counts as inactive even while its memory still
    // exists.
    return enabled_ && !destroyed_ && object_->activeInHierarchy() && !object_->destroyed();
}

InvokeId Component::Invoke(float seconds, std::function<void()> fn, const char* name) {
    return runtime().Invoke(*this, seconds, std::move(fn), name);
}
void Component::CancelInvoke(InvokeId id) {
    runtime().CancelInvoke(id);
}
void Component::CancelInvokes() {
    runtime().CancelInvokes(*this);
}
RoutineId Component::StartRoutine(Routine r, const char* name) {
    return runtime().StartRoutine(*this, std::move(r), name);
}
void Component::StopRoutine(RoutineId id) {
    runtime().StopRoutine(id);
}
void Component::StopRoutines() {
    runtime().StopRoutines(*this);
}

namespace detail {
void ThrowMissingComponent(const char* type, const Object& on, std::string_view what) {
    // Gives text such as "Door on /Root/Gate (target)"; the brackets are left out when `what` is
    // empty.
    std::string text = std::string(type) + " on " + on.path();
    if (!what.empty()) text += " (" + std::string(what) + ")";
    throw MissingReference(text);
}
}  // namespace detail

std::string Component::Describe() const {
    // Works before attachment too, with "?" in place of the path.
    return std::string(typeName()) + " on " + (object_ ? object_->path() : std::string("?"));
}

}  // namespace sky
