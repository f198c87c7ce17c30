#pragma once
// The host: owns the scenes, steps the frame in a fixed order (docs/architecture.md), keeps time,
// delayed calls, routines and tweens, and holds the service table.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace sky {

class TweenSystem;
class PrefabLibrary;

struct Collision {
    Ref<Object> other;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec3 relativeVelocity{0, 0, 0};
    Object& gameObject() const { return *other; }
};

struct PointerEvent {
    Vec2 position{0, 0};  // screen pixels
    Vec2 delta{0, 0};     // drag movement since the last event, screen pixels
    int pointerId = 0;    // 0 = primary
};

// A host module that takes part in the frame (input, physics, UI, audio...).
class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame() {}  // 1: latch input
    virtual void FixedStep(float /*dt*/) {
    }                               // 2: after the fixed-step callbacks: physics and contacts
    virtual void Gui() {}           // 7: after every OnGUI
    virtual void EndFrame() {}      // 8: after destroys
    virtual void SceneChanged() {}  // a new scene became active
    virtual void ObjectDestroyed(Object&) {}  // about to be freed
};

class Scene {
public:
    Scene(Runtime& rt, std::string name, int buildIndex, bool hidden = false)
        : rt_(&rt), name_(std::move(name)), buildIndex_(buildIndex), hidden_(hidden) {}
    // Objects of a hidden scene (prefab templates) are never active.
    bool hidden() const { return hidden_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    // "/A/B/C" or "A/B/C" from the roots.
    Object* FindPath(std::string_view path) const;
    // Depth-first by name; activeOnly skips inactive objects.
    Object* FindByName(std::string_view name, bool activeOnly) const;
    template <class F>
    void ForEach(F&& f) const {
        for (auto& r : roots_) Walk(*r, f);
    }

private:
    friend class Runtime;
    friend class Object;
    friend class SceneLoader;
    friend class PrefabLibrary;
    friend class Cloner;
    template <class F>
    static void Walk(Object& o, F& f) {
        f(o);
        for (std::size_t i = 0; i < o.children().size(); ++i) Walk(*o.children()[i], f);
    }
    Runtime* rt_;
    std::string name_;
    int buildIndex_;
    bool hidden_;
    std::vector<std::unique_ptr<Object>> roots_;
};

struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    std::string scene;
};

struct RuntimeOptions {
    std::filesystem::path assetsDir;  // empty: $SKYSHIFT_ASSETS, else found beside the program
    std::uint64_t seed = 1;
    int asyncLoadFrames = 3;  // an asynchronous load completes this many frames later
    // Build the components only drawing needs (models): a front-end that draws sets it; the
    // headless console leaves them out of every scene it loads.
    bool looks = false;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The Runtime of this thread (the one constructed last and still alive).
    static Runtime& Current();
    static bool HasCurrent();

    const RuntimeOptions& options() const { return options_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

    // --- objects
    Object& CreateObject(std::string name, Object* parent = nullptr);
    // A copy of an object tree (an object or a prefab), references inside it remapped.
    Object& Instantiate(const Object& original, Object* parent = nullptr);
    Object& Instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                        Object* parent = nullptr);
    void Destroy(Object& object);        // at the end of the frame
    void Destroy(Component& component);  // at the end of the frame
    void DontDestroyOnLoad(Object& object);
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }

    Object* Find(std::string_view name) const;  // an active object by name
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindObjectsWithTag(std::string_view tag) const;
    int CountWithTag(std::string_view tag) const;  // active objects with the tag, O(1)
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <class F>
    void ForEachObject(F&& f) const {
        active_->ForEach(f);
        persistent_->ForEach(f);
    }

    // --- scenes: build index = order of registration
    void AddScene(std::string name, std::filesystem::path file);
    void AddSceneText(std::string name, std::string json);
    // Registers every scene listed in <assets>/scenes/index.json.
    bool AddScenesFromIndex(std::string* error = nullptr);
    int sceneCountInBuild() const { return static_cast<int>(sceneList_.size()); }
    std::string sceneNameAt(int buildIndex) const;
    int buildIndexOf(std::string_view name) const;
    void LoadScene(std::string_view name);  // at the end of this frame
    void LoadScene(int buildIndex);
    AsyncOperation& LoadSceneAsync(std::string_view name);  // completes a few frames later
    // Loads now, outside the frame (start-up, tests). False with a message when it fails.
    bool LoadSceneNow(std::string_view name, std::string* error = nullptr);
    PrefabLibrary& prefabs();

    // --- frame
    void Frame(double seconds);
    GameClock& clock() { return clock_; }
    void Quit() { quit_ = true; }
    // UI input from a front-end (a press, a pointer event): delivered in the next frame after
    // that frame's starts and before its frame steps, as a player's touch would be, so a button
    // pressed on a scene's first frame reaches a started controller.
    void PostInput(std::function<void()> action);
    bool quitRequested() const { return quit_; }

    // --- scheduling (Component::Invoke and StartRoutine forward here)
    InvokeId Invoke(Component& owner, float seconds, std::function<void()> fn, const char* name);
    void CancelInvoke(InvokeId id);
    void CancelInvokes(const Component& owner);
    int pendingInvokes() const { return static_cast<int>(invokes_.size()); }
    RoutineId StartRoutine(Component& owner, Routine routine, const char* name);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner);
    int runningRoutines() const;
    TweenSystem& tweens() { return *tweens_; }

    // --- services
    template <class T>
    void Provide(std::shared_ptr<T> service) {
        services_[typeid(T)] = std::static_pointer_cast<void>(service);
    }
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // A game-wide object created on first use, living as long as this Runtime.
    template <class T>
    T& global() {
        auto& slot = services_[typeid(T)];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    AssetCatalog& assets() { return assets_; }
    Random& random() { return random_; }
    void AddSystem(System* system) { systems_.push_back(system); }
    void RemoveSystem(System* system);

    // Runs f; a MissingReference (or any other error) stops f alone, with one log line naming
    // the component, the operation and the reference. Returns false when f was stopped.
    template <class F>
    bool Guard(const Component* who, std::string_view operation, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            ReportStopped(who, operation, e);
            return false;
        }
    }
    void ReportStopped(const Component* who, std::string_view operation, const std::exception& e);

    // Brings the phase lists (components in scene order: depth first, file order) up to date.
    void ordered();

    // Changes whenever something may have changed what a UI element covers or whether it is
    // there: objects created, destroyed, moved in the hierarchy or (de)activated, components
    // added, removed, enabled or disabled, a watched transform moved (Transform::Watch), a
    // RectTransform's layout set. Caches of the UI's layout compare it (UISystem).
    std::uint64_t layoutStamp() const { return layoutStamp_; }
    void NoteLayoutChange() { ++layoutStamp_; }

private:
    // The host's own pieces that keep the Runtime's books as objects and components change.
    friend class Object;
    friend class Component;
    friend class SceneLoader;
    friend class PrefabLibrary;
    friend class Cloner;

    void OnComponentAttached(Component& c);
    void OnActivationChanged(Object& root);
    void OnComponentEnabledChanged(Component& c);
    void OnTagChanged(Object& o, const std::string& oldTag);
    // The scene's structure changed: what follows from it is made again (the phase lists from a
    // walk of both scenes, the objects' numbers, the UI's layout).
    void MarkDirty() {
        dirty_ = true;
        NoteStructure();
    }
    // The same where the phase lists are kept up to date without a walk.
    void NoteStructure() {
        numbersDirty_ = true;
        ++layoutStamp_;
    }
    // The phase lists without a walk of the scene, for the two common changes. A tree added at
    // the end of the active scene (a new root object, a copy of a prefab) is walked alone when
    // the lists are next read, and goes where the active scene's part of them ends; until then
    // objects and components may be added to it. Components freed are taken out of the lists at
    // once, before their memory can be handed out again. Anything else walks the whole scene.
    void NoteAppended(Object& root);
    bool InAppendedTree(const Object& o) const;  // also when the lists are to be made again
    void NoteAdded(const Object& o) {
        if (InAppendedTree(o))
            NoteStructure();
        else
            MarkDirty();
    }
    void CollectFreed(const Object& tree);  // its components, to be dropped from the lists
    void DropFreed();
    // An object tree moved to another place in scene order (a new parent, the persistent scene).
    void NoteReorder() {
        MarkDirty();
        ++reorders_;
    }
    // While a scene or clone is being built, lifecycle callbacks wait; then the whole tree is
    // activated at once.
    struct BuildScope {
        explicit BuildScope(Runtime& r) : rt(r) { ++rt.building_; }
        ~BuildScope() { --rt.building_; }
        Runtime& rt;
    };
    bool building() const { return building_ > 0; }
    // Activation of whole trees (scene load, clones): every Awake, then every OnEnable.
    void ActivateTrees(const std::vector<Object*>& roots);
    // Active objects by tag, kept where tags and activity change, so a lookup never walks the
    // scene. Joining appends and leaving leaves a hole (both O(1)); a lookup puts the list in
    // scene order when something joined out of order or moved since it was last sorted.
    struct TagList {
        std::vector<Object*> members;  // nullptr: left since the last compaction
        std::size_t live = 0;
        bool sorted = true;
        std::uint64_t sortedAt = 0;  // reorders_ when it was last known in order
    };
    void TagJoin(Object& o);
    void TagLeave(Object& o, std::string_view tag);
    TagList* SortedTag(std::string_view tag) const;
    static void CompactTag(TagList& l);
    void NumberObjects() const;  // scene order of every object, for sorting the tag lists

    struct InvokeEntry {
        InvokeId id;
        Ref<Component> owner;
        std::function<void()> fn;
        const char* name;
    };
    // Routines are kept in the order they were started, in two arrays side by side: what the
    // frame's pass reads for every routine (its frame, what it waits for, until when), and the
    // rest. The pass reads nothing else until a routine is due, not even its owner: every way a
    // component goes (its own destroy, its object's teardown or deactivation) ends its routines
    // first, so Wait::Done in the record is the liveness check.
    struct RoutineSlot {
        std::coroutine_handle<Routine::promise_type> h;
        // Seconds: scaled ticks; Realtime: unscaled ticks; NextFrame: a frame it may not resume in
        // (the one it began waiting in, or an earlier one); Routine: the id waited for.
        std::int64_t due = 0;
        Routine::Wait wait = Routine::Wait::None;  // Done: ended, or to end as soon as it stops
        bool running = false;  // being run by StartRoutine (the pass's own is passResuming_)
    };
    static constexpr std::uint32_t kNoLink = Object::kNoIndex;
    struct RoutineInfo {
        RoutineId id;         // ids grow with the start order, so this array is sorted by id
        Object* ownerObject;  // nullptr once it ended (out of its object's list)
        Ref<Component> owner;
        const char* name;
        // The running routines of one object, in start order, linked by index, so that ending
        // an object's routines does not walk every routine (indices move only in a sweep).
        std::uint32_t prevOfObject = kNoLink;
        std::uint32_t nextOfObject = kNoLink;
    };
    void LinkRoutine(std::size_t i);
    void UnlinkRoutine(std::size_t i);
    struct SceneSource {
        std::string name;
        std::filesystem::path file;
        std::string text;
    };

    void RunFixedSteps();
    void RunPostedInput();
    void RunStarts();
    void RunPhase(unsigned phaseBit, void (Component::*fn)(), const char* opName);
    void RunInvokes();
    void RunRoutines(bool endOfFrame);
    void AfterResume(std::size_t i);
    bool RoutineReady(const RoutineSlot& r) const;
    void FinishRoutine(std::size_t i);
    void EndRoutine(std::size_t i);  // ended now, or as soon as it is suspended if it is running
    std::size_t FindRoutine(RoutineId id) const;  // index, or the count when none has the id
    void SweepRoutines();
    void FlushDestroys();
    void DestroyBatch(std::vector<Ref<Object>>& objects);
    void FlushSceneChange();
    void SwitchTo(std::unique_ptr<Scene> scene);
    void TearDown(Object& o);
    void CollectOrder(Object& o, std::vector<Component*> (&into)[4]);
    void QueueStart(Component& c);
    void KillRoutinesOf(Object& o);
    void Wake(const std::vector<Object*>& turnedOn);
    void CollectActivation(Object& root, std::vector<Object*>& turnedOn,
                           std::vector<Object*>* turnedOff);
    std::unique_ptr<Scene> BuildScene(int buildIndex, std::string* error);

    RuntimeOptions options_;
    std::filesystem::path assetsDir_;
    Runtime* previous_ = nullptr;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<SceneSource> sceneList_;
    std::unique_ptr<PrefabLibrary> prefabs_;
    GameClock clock_;
    bool quit_ = false;

    std::vector<Component*> phaseLists_[4];
    std::size_t activeEnd_[4] = {};  // where each list's part for the active scene ends
    bool dirty_ = true;
    std::vector<Ref<Object>> appended_;  // trees added since the lists were brought up to date
    std::vector<Component*> freed_;
    unsigned freedPhases_ = 0;
    std::vector<Component*> scratch_[4];
    std::uint64_t layoutStamp_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Object>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    mutable std::map<std::string, TagList, std::less<>> tags_;
    mutable bool numbersDirty_ = true;
    std::uint64_t reorders_ = 0;

    std::map<std::pair<std::int64_t, InvokeId>, InvokeEntry> invokes_;
    std::unordered_map<InvokeId, std::int64_t> invokeDue_;
    InvokeId nextInvoke_ = 1;
    std::vector<RoutineSlot> routineSlots_;
    std::vector<RoutineInfo> routineInfo_;
    std::vector<std::uint32_t> sweepMoves_;  // a sweep's old index to new, kept for its capacity
    RoutineId nextRoutine_ = 1;
    // The routine the frame's pass is resuming, and how many passes and starts are resuming
    // routines: the arrays are compacted only when none is.
    static constexpr std::size_t kNoRoutine = ~std::size_t{0};
    std::size_t passResuming_ = kNoRoutine;
    int routineBusy_ = 0;
    // So that the end-of-frame pass and the clean-up run only when there is work for them.
    bool endOfFrameWaiting_ = false;
    std::size_t routinesEnded_ = 0;  // ended routines still in the arrays

    std::unique_ptr<TweenSystem> tweens_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    AssetCatalog assets_;
    Random random_;
    std::vector<System*> systems_;

    int pendingLoad_ = -1;
    int asyncLoad_ = -1;
    int asyncFramesLeft_ = 0;
    std::unique_ptr<AsyncOperation> asyncOp_;
    int depth_ = 0;  // inside Frame()
    int building_ = 0;
    std::vector<std::function<void()>> postedInput_;
};

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    auto visit = [&](Object& o) {
        if (found || o.destroyed()) return;
        if (!includeInactive && !o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && (includeInactive || c->enabled())) {
                found = t;
                return;
            }
    };
    ForEachObject(visit);
    return found;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](Object& o) {
        if (o.destroyed()) return;
        if (!includeInactive && !o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && (includeInactive || c->enabled()))
                out.push_back(t);
    };
    ForEachObject(visit);
    return out;
}

// Shorthands for the game: the current Runtime's services.
inline Object* Find(std::string_view name) {
    return Runtime::Current().Find(name);
}

}  // namespace sky
