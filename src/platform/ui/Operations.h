#pragma once
// Operations that buttons bind to by name, "Type.Operation", taking no argument or one integer.
// Each game component registers its button operations once:
//   SKY_OPERATION(PT07GamePlay, Pause);
//   SKY_OPERATION_INT(LevelController, LevelSelect);
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Object.h"

namespace sky {

class Operations {
public:
    struct Entry {
        std::string name;  // "Type.Operation"
        std::string type;
        bool takesInt = false;
        std::function<Component*(Object&)> find;  // the component of the type on an object
        std::function<void(Component&, int)> call;
    };
    static Operations& Instance();
    template <class T>
    bool Add(const char* type, const char* op, void (T::*m)()) {
        Put(
            type, op, false, [m](Component& c, int) { (static_cast<T&>(c).*m)(); }, Finder<T>());
        return true;
    }
    template <class T>
    bool Add(const char* type, const char* op, void (T::*m)(int)) {
        Put(
            type, op, true, [m](Component& c, int a) { (static_cast<T&>(c).*m)(a); }, Finder<T>());
        return true;
    }
    const Entry* Find(std::string_view name) const;

private:
    template <class T>
    static std::function<Component*(Object&)> Finder() {
        return [](Object& o) -> Component* { return o.GetComponent<T>(); };
    }
    void Put(const char* type, const char* op, bool takesInt,
             std::function<void(Component&, int)> call, std::function<Component*(Object&)> find);
    std::map<std::string, Entry, std::less<>> entries_;
};

#define SKY_OPERATION(Type, Op)              \
    static const bool sky_op_##Type##_##Op = \
        ::sky::Operations::Instance().Add<Type>(#Type, #Op, &Type::Op)
#define SKY_OPERATION_INT(Type, Op) SKY_OPERATION(Type, Op)

}  // namespace sky
