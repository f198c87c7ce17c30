#pragma once
// A component of which one instance per type is kept: the first one created registers itself
// and survives scene loads; any later one destroys its own object. The registration lives in
// the Runtime, so every Runtime (and every test) starts with none.
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace skyshift {

template <class T>
class PersistentSingleton : public sky::Component {
public:
    // The registered instance, or nullptr.
    static T* Instance() { return sky::Runtime::Current().global<Slot>().instance.get(); }

    void Awake() override {
        sky::log::Debug("[Singleton] Awake Called of: {}", gameObject().name());
        Slot& slot = runtime().template global<Slot>();
        T* self = static_cast<T*>(this);
        if (!slot.instance) {
            sky::log::Debug("[Singleton] _instance == null: {}", gameObject().name());
            slot.instance = self;
            runtime().DontDestroyOnLoad(gameObject());
            Init();
        } else if (slot.instance.get() == self) {
            Init();
        } else {
            sky::log::Debug("[Singleton] _instance != this: {}",
                            slot.instance->gameObject().name());
            runtime().Destroy(gameObject());
        }
    }

    virtual void Init() { sky::log::Debug("[Singleton] Init Called of: {}", gameObject().name()); }

private:
    struct Slot {
        sky::Ref<T> instance;
    };
};

}  // namespace skyshift
