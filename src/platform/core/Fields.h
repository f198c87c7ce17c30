#pragma once
// A component lists its fields once, in fields(FieldVisitor&). That one list drives scene
// loading, cloning, printing (the console's inspect, the inspector) and the state digest.
//
//   void fields(FieldVisitor& v) override {
//       v.field("speed", speed);        // set by scene data (and printed)
//       v.state("levelStarted", levelStarted);  // set by code only (printed, cloned)
//   }
//
// Supported: bool, int, enums (as int), float, double, std::string, Vec2, Vec3, Vec4, Quat
// (Euler degrees in files), Color, Ref<Object>, Ref<AnyComponent>, std::shared_ptr<AnyAsset>,
// structs with a fields(FieldVisitor&) member, and std::vector of any of these.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace sky {

class Object;
class Component;
class Asset;
class FieldVisitor;

// A reference field of any target type, with what it takes to read and assign it.
struct RefField {
    enum class Kind { Object, Component, Asset };
    Kind kind;
    const std::type_info* target;              // component or asset type
    std::function<Object*()> getObject;        // Object refs and Component refs (its object)
    std::function<Component*()> getComponent;  // Component refs
    std::function<std::shared_ptr<Asset>()> getAsset;
    // Assign from a resolved object (Object and Component refs: the component of the field's
    // type on that object). Returns false when the object carries no such component.
    std::function<bool(Object*)> setObject;
    std::function<bool(Component*)> setComponent;
    std::function<bool(const std::shared_ptr<Asset>&)> setAsset;
};

struct ArrayField {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, FieldVisitor&, const char*, bool)> visitElement;
};

struct StructField {
    std::function<void(FieldVisitor&)> visit;
};

using FieldValue = std::variant<bool*, int*, float*, double*, std::string*, Vec2*, Vec3*, Vec4*,
                                Quat*, Color*, RefField, ArrayField, StructField>;

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.fields(v);
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using type = T;
};
}  // namespace detail

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // A field that scene data may set.
    template <class T>
    void field(const char* name, T& value) {
        Visit(name, value, true);
    }
    // State set only by code: printed and cloned, never read from a scene file.
    template <class T>
    void state(const char* name, T& value) {
        Visit(name, value, false);
    }

    // The one entry every visitor implements.
    virtual void Value(const char* name, FieldValue value, bool sceneSettable) = 0;

    template <class T>
    void Visit(const char* name, T& value, bool scene);
};

// Implemented in Object.h, where Object and Component are complete.
template <class T>
RefField MakeObjectRefField(Ref<T>& ref);
template <class T>
RefField MakeComponentRefField(Ref<T>& ref);
template <class T>
RefField MakeAssetRefField(std::shared_ptr<T>& ptr);

template <class T>
void FieldVisitor::Visit(const char* name, T& value, bool scene) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
                  std::is_same_v<T, Quat> || std::is_same_v<T, Color>) {
        Value(name, &value, scene);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == sizeof(int), "enums in fields must be int-sized");
        Value(name, reinterpret_cast<int*>(&value), scene);
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::type;
        if constexpr (std::is_same_v<Target, Object>)
            Value(name, MakeObjectRefField(value), scene);
        else
            Value(name, MakeComponentRefField(value), scene);
    } else if constexpr (detail::IsShared<T>::value) {
        Value(name, MakeAssetRefField(value), scene);
    } else if constexpr (detail::IsVector<T>::value) {
        using E = typename T::value_type;
        static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for flags");
        T* vec = &value;
        ArrayField a;
        a.size = [vec] { return vec->size(); };
        a.resize = [vec](std::size_t n) { vec->resize(n); };
        a.visitElement = [vec](std::size_t i, FieldVisitor& v, const char* n, bool s) {
            v.Visit(n, (*vec)[i], s);
        };
        Value(name, std::move(a), scene);
    } else if constexpr (HasFields<T>) {
        T* p = &value;
        Value(name, StructField{[p](FieldVisitor& v) { p->fields(v); }}, scene);
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by FieldVisitor");
    }
}

}  // namespace sky
