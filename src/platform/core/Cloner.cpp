// Runtime::Instantiate: a copy of an object tree with its components and every field; references
// that point inside the copied tree are remapped to the copy.
#include <unordered_map>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {

// Works in two passes: Shell builds the objects and components and records each original with its
// copy, then CopyFields fills the components. A field may point at something later in the tree, so
// no reference can be remapped before both maps are complete. The records are not reset, so each
// Instantiate makes a fresh Cloner.
class Cloner {
public:
    explicit Cloner(Runtime& rt) : rt_(rt) {}

    Object& Copy(const Object& src, Object* parent, Scene& scene) {
        Object& dst = Shell(src, parent, scene);
        for (auto& [from, to] : comps_) CopyFields(*from, *to);
        return dst;
    }

private:
    // A copy under a parent joins its children once it is whole: the parent may lie inside the
    // tree being copied (a copy of an object under itself), which is copied as it was.
    Object& Shell(const Object& src, Object* parent, Scene& scene) {
        auto own = std::make_unique<Object>(rt_, src.name_);
        Object& dst = *own;
        dst.scene_ = &scene;
        dst.parent_ = parent;
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        // Local values are copied, so a source at local (1, 0, 0) sits at local (1, 0, 0) under
        // the new parent too, wherever that parent stands.
        dst.transform_.SetLocalPosition(src.transform_.localPosition());
        dst.transform_.SetLocalRotation(src.transform_.localRotation());
        dst.transform_.SetLocalScale(src.transform_.localScale());
        if (!parent) {
            scene.roots_.push_back(std::move(own));
            if (&scene == rt_.active_.get()) rt_.NoteAppended(dst);
        }
        objs_[&src] = &dst;
        for (auto& c : src.components_) {
            // A destroyed component gets no entry in compMap_, so a reference to it from inside
            // the tree keeps pointing at the original.
            if (c->destroyed_) continue;
            const auto* e = ComponentRegistry::Instance().Find(c->typeName());
            if (!e)
                throw MissingReference(std::string("component type ") + c->typeName() +
                                       " is not registered, so it cannot be cloned");
            Component& copy = dst.Attach(e->create(), e->phases);
            // Only the enabled flag is carried over; awoken_, started_ and live_ are not, as the
            // copy has its own lifecycle to go through.
            copy.enabled_ = c->enabled_;
            comps_.emplace_back(c.get(), &copy);
            compMap_[c.get()] = &copy;
        }
        for (auto& ch : src.children_)
            if (!ch->destroyed_) Shell(*ch, &dst, scene);
        // Joining before the loop above could grow the very children_ list being walked, when the
        // parent is the source itself.
        if (parent) parent->children_.push_back(std::move(own));
        return dst;
    }

    // Gathers handles, not values: each entry points or refers back into the visited component, so
    // it must be used while that component lives. Ignoring the flag means fields and state are
    // both copied.
    struct Collect : FieldVisitor {
        std::vector<FieldValue> values;
        void Value(const char*, FieldValue v, bool) override { values.push_back(std::move(v)); }
    };

    void CopyFields(Component& from, Component& to) {
        Collect a, b;
        from.fields(a);
        to.fields(b);
        CopyLists(a.values, b.values);
    }

    // Pairs entries by position, which relies on both sides listing their fields in the same
    // order. If the lengths differ, the extra entries are left alone.
    void CopyLists(std::vector<FieldValue>& a, std::vector<FieldValue>& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) CopyValue(a[i], b[i]);
    }

    // Both values must hold the same alternative, or std::get throws.
    void CopyValue(FieldValue& a, FieldValue& b) {
        if (auto* ra = std::get_if<RefField>(&a)) {
            auto& rb = std::get<RefField>(b);
            if (ra->kind == RefField::Kind::Asset) {
                rb.setAsset(ra->getAsset());
            } else if (ra->kind == RefField::Kind::Component) {
                Component* c = ra->getComponent();
                // A target inside the copied tree becomes its copy; one outside, or null, is not
                // in the map and is passed on as it is.
                auto it = compMap_.find(c);
                rb.setComponent(it != compMap_.end() ? it->second : c);
            } else {
                Object* o = ra->getObject();
                auto it = objs_.find(o);
                rb.setObject(it != objs_.end() ? it->second : o);
            }
        } else if (auto* aa = std::get_if<ArrayField>(&a)) {
            auto& ab = std::get<ArrayField>(b);
            // Resized before any element is visited, since growing the vector later would leave
            // the collected pointers dangling. With 3 source elements and an empty target, the
            // target first gets 3 default ones.
            ab.resize(aa->size());
            for (std::size_t i = 0; i < aa->size(); ++i) {
                Collect ea, eb;
                aa->visitElement(i, ea, "", true);
                ab.visitElement(i, eb, "", true);
                CopyLists(ea.values, eb.values);
            }
        } else if (auto* sa = std::get_if<StructField>(&a)) {
            Collect ea, eb;
            sa->visit(ea);
            std::get<StructField>(b).visit(eb);
            CopyLists(ea.values, eb.values);
        } else {
            std::visit(
                [&](auto&& pa) {
                    using P = std::decay_t<decltype(pa)>;
                    // The lambda is instantiated for the three struct alternatives too, which
                    // cannot be dereferenced; they were handled above.
                    if constexpr (std::is_pointer_v<P>) *std::get<P>(b) = *pa;
                },
                a);
        }
    }

    Runtime& rt_;
    std::unordered_map<const Object*, Object*> objs_;
    std::unordered_map<const Component*, Component*> compMap_;
    std::vector<std::pair<Component*, Component*>> comps_;
};

Object& Runtime::Instantiate(const Object& original, Object* parent) {
    Object* copy = nullptr;
    {
        BuildScope building(*this);
        Scene& scene = parent ? *parent->scene_ : *active_;
        copy = &Cloner(*this).Copy(original, parent, scene);
        NoteAdded(*copy);
    }
    // Checked after the scope above has closed, so this call's own BuildScope has ended before the
    // copy is activated.
    if (!building()) ActivateTrees({copy});
    return *copy;
}

Object& Runtime::Instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                             Object* parent) {
    Object* copy = nullptr;
    {
        BuildScope building(*this);
        Scene& scene = parent ? *parent->scene_ : *active_;
        copy = &Cloner(*this).Copy(original, parent, scene);
        // Set after the copy, replacing the position and rotation taken from the original, and
        // before activation, so callbacks run then find the final pose. The scale stays as copied.
        copy->transform().SetPosition(position);
        copy->transform().SetRotation(rotation);
        NoteAdded(*copy);
    }
    if (!building()) ActivateTrees({copy});
    return *copy;
}

}  // namespace sky
