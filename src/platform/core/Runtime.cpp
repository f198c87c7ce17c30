/*
 * Owns the scenes, clock and queues of a running game, and in Frame drives phases, delayed calls,
 * routines and tweens in a fixed order. Changes to the object tree set flags and notes at once,
 * while ordering and freeing wait for a known point: ordered() turns the notes into phase lists
 * before a phase, and FlushDestroys and FlushSceneChange run near the frame's end. awoken_, live_
 * and started_ change before the callback they stand for, so a callback that re-enters the Runtime
 * is not run twice.
 */
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/JsonText.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TextFile.h"
#include "platform/tween/Tween.h"

namespace sky {

namespace {
// One per thread. The constructor saves the value it replaces and the destructor puts it back, so
// Runtimes on one thread must end in the reverse order of their making.
thread_local Runtime* gCurrent = nullptr;

// $SKYSHIFT_ASSETS, else the folder found beside the program: the installed layout
// (bin/skyshift and share/skyshift/) or the build tree (the program and assets/ side by side).
std::filesystem::path DefaultAssets() {
    if (const char* a = std::getenv("SKYSHIFT_ASSETS"); a && *a) return a;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    const auto bin = exe.parent_path();
    const std::filesystem::path installed = (bin / SKYSHIFT_ASSETS_FROM_BIN).lexically_normal();
    for (const auto& dir : {installed, bin / "assets"})
        if (std::filesystem::is_regular_file(dir / "catalog.json", ec)) return dir;
    return installed;  // what is missing is then named where it is looked for
}
}  // namespace

// random_ reads the seed from options_, not from the parameter just moved from, so options_ has to
// be declared before it in the class. The scenes and services are made after gCurrent is set, so
// code they run can already call Current().
Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)), random_(options_.seed) {
    assetsDir_ = options_.assetsDir.empty() ? DefaultAssets() : options_.assetsDir;
    previous_ = gCurrent;
    gCurrent = this;
    active_ = std::make_unique<Scene>(*this, "Untitled", -1);
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    tweens_ = std::make_unique<TweenSystem>(*this);
    prefabs_ = std::make_unique<PrefabLibrary>(*this);
}

Runtime::~Runtime() {
    // Objects go first (their components may still reach services while being destroyed).
    for (Scene* s : {active_.get(), persistent_.get()}) {
        // Each scene is torn down whole before its objects are freed, so an OnDestroy can still
        // look at the other roots of its scene.
        for (auto& r : s->roots_) TearDown(*r);
        s->roots_.clear();
    }
    for (auto& r : routineSlots_)
        if (r.h) std::exchange(r.h, {}).destroy();
    routineSlots_.clear();
    routineInfo_.clear();
    invokes_.clear();
    prefabs_.reset();
    tweens_.reset();
    services_.clear();
    gCurrent = previous_;
}

Runtime& Runtime::Current() {
    if (!gCurrent) throw std::logic_error("no Runtime exists");
    return *gCurrent;
}
bool Runtime::HasCurrent() {
    return gCurrent != nullptr;
}

// --- objects -----------------------------------------------------------------------------

Object& Runtime::CreateObject(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object& ref = *o;
    if (parent) {
        o->scene_ = parent->scene_;
        o->parent_ = parent;
        parent->children_.push_back(std::move(o));
    } else {
        o->scene_ = active_.get();
        active_->roots_.push_back(std::move(o));
    }
    if (parent)
        NoteAdded(*parent);
    else
        NoteAppended(ref);
    ref.activeSelf_ = true;
    OnActivationChanged(ref);
    return ref;
}

// Marks the whole tree now and leaves the freeing to FlushDestroys. doomed_ keeps its components
// out of further phases this frame, while their destroyed_ stays false so that TearDown still
// calls OnDestroy. A call for an object inside a tree already marked does nothing.
void Runtime::Destroy(Object& o) {
    if (o.destroyed_) return;
    NoteLayoutChange();
    std::vector<Object*> stack{&o};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->destroyed_ = true;
        for (auto& c : x->components_) c->doomed_ = true;
        if (x->tagCounted_) TagLeave(*x, x->tag_);
        for (auto& c : x->children_) stack.push_back(c.get());
    }
    destroyObjects_.emplace_back(&o);
}

// The component keeps running until the flush. Queued twice, it is freed on the first entry, and
// the second entry's Ref reads as empty.
void Runtime::Destroy(Component& c) {
    if (c.destroyed_) return;
    destroyComponents_.emplace_back(&c);
}

// Only roots sit in a scene's list, so the object's whole tree moves, its ancestors included. Each
// object's scene_ has to follow, and the loop returns after the move because the erase has made
// its iterator invalid.
void Runtime::DontDestroyOnLoad(Object& o) {
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistent_.get()) return;
    auto& from = root->scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == root) {
            std::unique_ptr<Object> own = std::move(*it);
            from.erase(it);
            std::vector<Object*> stack{root};
            while (!stack.empty()) {
                Object* x = stack.back();
                stack.pop_back();
                x->scene_ = persistent_.get();
                for (auto& c : x->children_) stack.push_back(c.get());
            }
            persistent_->roots_.push_back(std::move(own));
            NoteReorder();
            return;
        }
}

Object* Runtime::Find(std::string_view name) const {
    if (auto* o = active_->FindByName(name, true)) return o;
    return persistent_->FindByName(name, true);
}

Object* Runtime::FindWithTag(std::string_view tag) const {
    const TagList* l = SortedTag(tag);
    return l ? l->members.front() : nullptr;
}

std::vector<Object*> Runtime::FindObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    if (const TagList* l = SortedTag(tag)) {
        out.reserve(l->live);
        for (Object* o : l->members)
            if (o) out.push_back(o);
    }
    return out;
}

int Runtime::CountWithTag(std::string_view tag) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? 0 : static_cast<int>(it->second.live);
}

// Adds the object at the end of its tag's list. The list stays marked sorted only when the numbers
// are current and the new object's is not below the last one's; an emptied last slot gives nothing
// to compare with. With the last at 12, an object numbered 20 keeps the order, and one numbered 5
// leaves the sorting to the next SortedTag.
void Runtime::TagJoin(Object& o) {
    auto it = tags_.find(o.tag_);
    if (it == tags_.end()) it = tags_.emplace(o.tag_, TagList{}).first;
    TagList& l = it->second;
    if (l.live == 0) {
        l.members.clear();
        l.sorted = true;
        l.sortedAt = reorders_;
    } else if (l.sorted) {
        // Still in order only if it provably comes after the last member.
        const Object* last = l.members.back();
        if (numbersDirty_ || !last || last->sceneIndex_ > o.sceneIndex_) l.sorted = false;
    }
    o.tagSlot_ = static_cast<std::uint32_t>(l.members.size());
    l.members.push_back(&o);
    ++l.live;
    o.tagCounted_ = true;
}

// Empties the slot instead of closing the gap, so the other objects' tagSlot_ stays right. From 16
// slots up, the list is compacted once fewer than half are filled: with 16 slots that happens when
// live falls to 7. The tag is a parameter because OnTagChanged calls this when tag_ already holds
// the new one.
void Runtime::TagLeave(Object& o, std::string_view tag) {
    o.tagCounted_ = false;
    auto it = tags_.find(tag);
    assert(it != tags_.end() && it->second.members[o.tagSlot_] == &o);
    if (it == tags_.end()) return;
    TagList& l = it->second;
    l.members[o.tagSlot_] = nullptr;
    if (--l.live == 0)
        l.members.clear();
    else if (l.live * 2 < l.members.size() && l.members.size() >= 16)
        CompactTag(l);  // paid for by the leaves before it
}

void Runtime::CompactTag(TagList& l) {
    std::size_t kept = 0;
    for (Object* o : l.members)
        if (o) {
            o->tagSlot_ = static_cast<std::uint32_t>(kept);
            l.members[kept++] = o;
        }
    l.members.resize(kept);
}

// Puts a list into scene order only when somebody reads it. sortedAt is compared with reorders_,
// so one counter can make the order of all lists stale at once. A list still in order may keep
// holes further in; only an empty front has to be closed, since FindWithTag takes the front
// unchecked.
Runtime::TagList* Runtime::SortedTag(std::string_view tag) const {
    auto it = tags_.find(tag);
    if (it == tags_.end() || it->second.live == 0) return nullptr;
    TagList& l = it->second;
    if (!l.sorted || l.sortedAt != reorders_) {
        CompactTag(l);
        if (l.members.size() > 1) {
            NumberObjects();
            std::sort(l.members.begin(), l.members.end(), [](const Object* a, const Object* b) {
                return a->sceneIndex_ < b->sceneIndex_;
            });
            for (std::size_t i = 0; i < l.members.size(); ++i)
                l.members[i]->tagSlot_ = static_cast<std::uint32_t>(i);
        }
        l.sorted = true;
        l.sortedAt = reorders_;
    } else if (!l.members.front()) {
        CompactTag(l);
    }
    return &l;
}

void Runtime::NumberObjects() const {
    if (!numbersDirty_) return;
    std::uint32_t n = 0;
    ForEachObject([&](Object& o) { o.sceneIndex_ = n++; });
    numbersDirty_ = false;
}

// For "/A/B" this takes the roots named A and asks each for B. Root names may repeat: when one has
// no B the next is tried, so the first full match wins.
Object* Scene::FindPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name() == first && !r->destroyed()) {
            if (slash == std::string_view::npos) return r.get();
            if (Object* o = r->FindPath(path.substr(slash + 1))) return o;
        }
    return nullptr;
}

Object* Scene::FindByName(std::string_view name, bool activeOnly) const {
    Object* found = nullptr;
    ForEach([&](Object& o) {
        if (found || o.destroyed()) return;
        if (activeOnly && !o.activeInHierarchy()) return;
        if (o.name() == name) found = &o;
    });
    return found;
}

// --- lifecycle ---------------------------------------------------------------------------

void Runtime::OnComponentAttached(Component& c) {
    NoteAdded(c.gameObject());
    if (building_ > 0) return;
    Object& o = c.gameObject();
    if (!o.activeInHierarchy() || o.destroyed()) return;
    // The flag goes up first, so Awake is not run again if it causes another activation.
    // Afterwards the state is tested anew, since Awake may have disabled its own component; Start
    // waits for RunStarts.
    c.awoken_ = true;
    Guard(&c, "Awake", [&] { c.Awake(); });
    if (c.isActiveAndEnabled() && !c.live_) {
        c.live_ = true;
        Guard(&c, "OnEnable", [&] { c.OnEnable(); });
        QueueStart(c);
    }
}

void Runtime::OnActivationChanged(Object& root) {
    NoteLayoutChange();
    if (building_ > 0) return;  // the loader activates the whole tree once it is built
    std::vector<Object*> turnedOn, turnedOff;
    CollectActivation(root, turnedOn, &turnedOff);
    for (Object* o : turnedOff) {
        KillRoutinesOf(*o);
        for (auto& c : o->components_)
            if (c->live_) {
                c->live_ = false;
                Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
            }
    }
    Wake(turnedOn);
}

// Turning a component off sends OnDisable but leaves its routines going, unlike turning off its
// object. Enabling one on an inactive object calls nothing yet: Wake takes it up when the object
// comes on.
void Runtime::OnComponentEnabledChanged(Component& c) {
    NoteLayoutChange();
    if (building_ > 0) return;
    if (c.enabled_) {
        if (!c.gameObject().activeInHierarchy() || c.destroyed_) return;
        if (!c.awoken_) {
            c.awoken_ = true;
            Guard(&c, "Awake", [&] { c.Awake(); });
        }
        if (c.isActiveAndEnabled() && !c.live_) {
            c.live_ = true;
            Guard(&c, "OnEnable", [&] { c.OnEnable(); });
            QueueStart(c);
        }
    } else if (c.live_) {
        c.live_ = false;
        Guard(&c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Runtime::OnTagChanged(Object& o, const std::string& oldTag) {
    if (o.tagCounted_) {
        TagLeave(o, oldTag);
        TagJoin(o);
    }
}

void Runtime::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Runtime::Wake(const std::vector<Object*>& turnedOn) {
    // Every creation of the newly active objects runs before any of their enables.
    for (Object* o : turnedOn)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            // Looked up by index on each round, because a callback may add components and move the
            // array. The flags let those already woken by OnComponentAttached pass, and the state
            // is tested again as an earlier callback may have turned the object off.
            Component* c = o->components_[i].get();
            if (!c->awoken_ && o->activeInHierarchy_ && !o->destroyed_) {
                c->awoken_ = true;
                Guard(c, "Awake", [&] { c->Awake(); });
            }
        }
    for (Object* o : turnedOn)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->awoken_ && c->isActiveAndEnabled() && !c->live_) {
                c->live_ = true;
                Guard(c, "OnEnable", [&] { c->OnEnable(); });
                QueueStart(*c);
            }
        }
}

// All the trees are marked active before the first Awake runs, so an Awake in one tree can find
// objects in another.
void Runtime::ActivateTrees(const std::vector<Object*>& roots) {
    NoteLayoutChange();
    std::vector<Object*> turnedOn;
    for (Object* r : roots) CollectActivation(*r, turnedOn, nullptr);
    Wake(turnedOn);
}

void Runtime::CollectActivation(Object& root, std::vector<Object*>& turnedOn,
                                std::vector<Object*>* turnedOff) {
    // A root takes its parent state from its scene: in a hidden one it counts as having an
    // inactive parent, which keeps the whole tree asleep. Prefab templates rely on this.
    const bool parentActive =
        root.parent_ ? root.parent_->activeInHierarchy_ : (root.scene_ && !root.scene_->hidden_);
    auto walk = [&](auto& self, Object& o, bool pa) -> void {
        // Active means switched on itself and under an active parent: activeSelf_ true below an
        // inactive parent gives false. Only objects whose result differs are collected, parents
        // before their children, and their callbacks run after the walk.
        const bool now = o.activeSelf_ && pa;
        if (now != o.activeInHierarchy_) {
            if (now)
                turnedOn.push_back(&o);
            else if (turnedOff)
                turnedOff->push_back(&o);
        }
        o.activeInHierarchy_ = now;
        // Tag lists hold active objects only. One marked by Destroy has already left its list and
        // must not join again.
        if (!o.destroyed_ && now != o.tagCounted_) {
            if (now)
                TagJoin(o);
            else
                TagLeave(o, o.tag_);
        }
        for (auto& ch : o.children_) self(self, *ch, now);
    };
    walk(walk, root, parentActive);
}

// Brings the four phase lists up to date. Each list holds the active scene's components first, up
// to activeEnd_, then the persistent scene's. When dirty_ is set they are built from both scenes;
// otherwise only the newly appended roots are collected and inserted, which spares a walk over the
// whole scene for each spawn.
void Runtime::ordered() {
    if (dirty_) {
        for (auto& l : phaseLists_) l.clear();
        for (auto& r : active_->roots_) CollectOrder(*r, phaseLists_);
        for (int b = 0; b < 4; ++b) activeEnd_[b] = phaseLists_[b].size();
        for (auto& r : persistent_->roots_) CollectOrder(*r, phaseLists_);
        dirty_ = false;
        appended_.clear();
        return;
    }
    if (appended_.empty()) return;
    // The trees added are to be the last roots of the active scene, in the order they came:
    // where one was moved since (a new parent, another scene), the lists are made again.
    const auto& roots = active_->roots_;
    std::size_t live = 0;
    for (const auto& r : appended_) live += r ? 1 : 0;
    // Guards the subtraction in the loop head, which is unsigned. With 10 roots and 3 live
    // additions, roots 7, 8 and 9 must be those three in order; additions freed since then are
    // left out of the count.
    bool inPlace = live <= roots.size();
    for (std::size_t k = 0, at = roots.size() - live; inPlace && k < appended_.size(); ++k)
        if (const Object* o = appended_[k].get()) inPlace = roots[at++].get() == o;
    if (!inPlace) {
        dirty_ = true;
        ordered();
        return;
    }
    for (auto& l : scratch_) l.clear();
    for (auto& r : appended_)
        if (Object* o = r.get()) CollectOrder(*o, scratch_);
    appended_.clear();
    for (int b = 0; b < 4; ++b) {
        if (scratch_[b].empty()) continue;
        auto& l = phaseLists_[b];
        // Inserted at the border between the scenes: with 5 active and 2 persistent entries and 3
        // new ones, they go in at 5, activeEnd_ becomes 8 and the persistent ones follow.
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(activeEnd_[b]), scratch_[b].begin(),
                 scratch_[b].end());
        activeEnd_[b] += scratch_[b].size();
    }
}

// A component enters one list per bit set in phases_, so bits 0 and 2 put it in lists 0 and 2.
// Parents come before children, in tree order, and RunPhase calls them in that order.
void Runtime::CollectOrder(Object& o, std::vector<Component*> (&into)[4]) {
    for (auto& c : o.components_)
        for (int b = 0; b < 4; ++b)
            if (c->phases_ & (1u << b)) into[b].push_back(c.get());
    for (auto& ch : o.children_) CollectOrder(*ch, into);
}

void Runtime::NoteAppended(Object& root) {
    if (!dirty_) appended_.emplace_back(&root);
    NoteStructure();
}

bool Runtime::InAppendedTree(const Object& o) const {
    if (dirty_) return true;
    const Object* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->scene_ != active_.get()) return false;
    for (const auto& r : appended_)
        if (r.get() == root) return true;
    return false;
}

void Runtime::CollectFreed(const Object& tree) {
    if (dirty_) return;
    for (const auto& c : tree.components_) {
        freed_.push_back(c.get());
        freedPhases_ |= c->phases_;
    }
    for (const auto& ch : tree.children_) CollectFreed(*ch);
}

// Freed components leave the lists before anything reads them again (the next phase) and before
// a block of theirs can be given to a component the lists already hold (only a phase adds to
// them, and none runs while destroys are flushed).
void Runtime::DropFreed() {
    if (!dirty_ && !freed_.empty()) {
        // By now these components are freed, so the pointers are only compared, never followed.
        // Sorting them allows a binary search for each list entry.
        std::sort(freed_.begin(), freed_.end());
        for (int b = 0; b < 4; ++b) {
            if (!(freedPhases_ & (1u << b))) continue;
            auto& l = phaseLists_[b];
            const std::size_t end = activeEnd_[b];
            std::size_t kept = 0;
            std::size_t keptActive = 0;
            for (std::size_t i = 0; i < l.size(); ++i) {
                if (std::binary_search(freed_.begin(), freed_.end(), l[i])) continue;
                // Entries kept before the old border give the new one: 6 active entries with 2
                // freed leave activeEnd_ at 4.
                if (i < end) ++keptActive;
                l[kept++] = l[i];
            }
            l.resize(kept);
            activeEnd_[b] = keptActive;
        }
    }
    freed_.clear();
    freedPhases_ = 0;
}

void Runtime::RunStarts() {
    if (startQueue_.empty()) return;
    std::vector<Ref<Component>> queue;
    // Swapped out, so a component queued by one of these Start calls gets its own Start in the
    // next frame.
    queue.swap(startQueue_);
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared even when Start is skipped below; a component disabled in the meantime can then
        // be queued again when it is enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->live_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        Guard(c, "Start", [&] { c->Start(); });
    }
}

// phaseBit must be one of the four single bits, as the loop below runs until it matches: 1u << 2
// picks list 2.
void Runtime::RunPhase(unsigned phaseBit, void (Component::*fn)(), const char* opName) {
    ordered();
    int idx = 0;
    while ((1u << idx) != phaseBit) ++idx;
    const auto& list = phaseLists_[idx];
    const std::string_view op(opName);
    // The list is stable for the whole phase: structural changes rebuild it before the next one.
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        // The list may hold components that were switched off or marked since it was made, or
        // whose Start has not run yet; they are passed over here rather than taken out.
        if (!c->started_ || !c->live_ || c->destroyed_ || c->doomed_) continue;
        Guard(c, op, [&] { (c->*fn)(); });
    }
}

void Runtime::ReportStopped(const Component* who, std::string_view operation,
                            const std::exception& e) {
    const bool missing = dynamic_cast<const MissingReference*>(&e) != nullptr;
    log::Error("{}: {} stopped: {}{}", who ? who->Describe() : std::string("host"), operation,
               missing ? "missing " : "error: ", e.what());
}

// --- delayed calls -----------------------------------------------------------------------

InvokeId Runtime::Invoke(Component& owner, float seconds, std::function<void()> fn,
                         const char* name) {
    // The map is keyed by due time, then id, so calls due at the same tick run in the order they
    // were asked for. A negative delay counts as 0. invokeDue_ keeps the time for each id, because
    // CancelInvoke needs it to form the key.
    const InvokeId id = nextInvoke_++;
    const std::int64_t due = clock_.scaled + GameClock::Duration(std::max(0.f, seconds));
    invokes_.emplace(std::make_pair(due, id),
                     InvokeEntry{id, Ref<Component>(&owner), std::move(fn), name});
    invokeDue_[id] = due;
    return id;
}

void Runtime::CancelInvoke(InvokeId id) {
    auto it = invokeDue_.find(id);
    if (it == invokeDue_.end()) return;
    invokes_.erase({it->second, id});
    invokeDue_.erase(it);
}

void Runtime::CancelInvokes(const Component& owner) {
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (it->second.owner.get() == &owner || !it->second.owner) {
            invokeDue_.erase(it->first.second);
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
}

void Runtime::RunInvokes() {
    const InvokeId last = nextInvoke_;  // calls asked for while running wait for the next frame
    while (!invokes_.empty()) {
        // The search starts over each round, since a call may add or cancel others and a kept
        // iterator could be stale.
        auto it = invokes_.begin();
        if (it->first.first > clock_.scaled) break;
        // Same due time: in the order asked for; skip ones asked for during this pass.
        auto pick = invokes_.end();
        for (auto j = it; j != invokes_.end() && j->first.first <= clock_.scaled; ++j)
            if (j->first.second < last) {
                pick = j;
                break;
            }
        if (pick == invokes_.end()) break;
        // Taken out of both maps before it runs, so the call may cancel its own id or ask for a
        // new one without touching the entry in use.
        InvokeEntry e = std::move(pick->second);
        invokeDue_.erase(pick->first.second);
        invokes_.erase(pick);
        if (Component* c = e.owner.get(); c && !c->destroyed_) Guard(c, e.name, e.fn);
    }
}

// --- routines ----------------------------------------------------------------------------

RoutineId Runtime::StartRoutine(Component& owner, Routine routine, const char* name) {
    if (!routine) return 0;
    if (!owner.gameObject().activeInHierarchy() || owner.gameObject().destroyed()) {
        log::Warn("{}: routine {} not started: its object is inactive", owner.Describe(), name);
        return 0;
    }
    // New ids grow with the array, which keeps routineInfo_ sorted by id; FindRoutine's binary
    // search rests on that.
    const RoutineId id = nextRoutine_;
    // Either both arrays grow or neither does; until release() the frame is the Routine's.
    routineSlots_.emplace_back();
    try {
        routineInfo_.push_back({id, &owner.gameObject(), Ref<Component>(&owner), name});
    } catch (...) {
        routineSlots_.pop_back();
        throw;
    }
    ++nextRoutine_;
    LinkRoutine(routineInfo_.size() - 1);
    RoutineSlot& r = routineSlots_.back();
    r.h = routine.release();
    r.wait = Routine::Wait::None;
    // It runs at once up to its first wait (nested in another routine when that one starts it).
    const std::size_t i = routineSlots_.size() - 1;
    // While running is set, EndRoutine only marks the routine, as a frame cannot be destroyed
    // while it executes. routineBusy_ keeps a RunRoutines reached from inside it from sweeping,
    // which would shift the index held here.
    r.running = true;
    ++routineBusy_;
    r.h.resume();
    --routineBusy_;
    routineSlots_[i].running = false;  // the array may have moved
    AfterResume(i);
    return id;
}

// After a resume: note what it waits for now, or end it (returned, stopped by an error, or
// stopped while it ran).
void Runtime::AfterResume(std::size_t i) {
    // gSuspension still holds what this resume wrote and has to be read before another routine
    // runs. A routine can be over in two ways: it reached its end, or EndRoutine marked its slot
    // while it ran and it then stopped at an ordinary wait, in which case there is no error to
    // take.
    RoutineSlot& r = routineSlots_[i];
    const detail::Suspension& p = detail::gSuspension;
    if (p.wait == Routine::Wait::Done || r.wait == Routine::Wait::Done) {
        const std::exception_ptr err =
            p.wait == Routine::Wait::Done ? detail::TakeRoutineError() : nullptr;
        // The frame goes first and the error is rethrown after it, inside Guard, so that it is
        // handled under the component and the routine's name like one from a callback.
        FinishRoutine(i);
        if (err) {
            const RoutineInfo& info = routineInfo_[i];
            Guard(info.owner.get(), info.name, [&] { std::rethrow_exception(err); });
        }
        return;
    }
    r.wait = p.wait;
    switch (p.wait) {
        case Routine::Wait::Seconds:
            // due has a meaning per wait: a time on the scaled or unscaled clock, the frame the
            // wait began in, or the id of the routine waited for. RoutineReady reads it back by
            // the same rule.
            r.due = clock_.scaled + GameClock::Duration(p.seconds);
            break;
        case Routine::Wait::Realtime:
            r.due = clock_.unscaled + GameClock::Duration(p.seconds);
            break;
        case Routine::Wait::NextFrame:
            r.due = static_cast<std::int64_t>(clock_.frame);
            break;
        case Routine::Wait::EndOfFrame:
            endOfFrameWaiting_ = true;
            break;
        case Routine::Wait::Routine:
            r.due = static_cast<std::int64_t>(p.routine);
            break;
        default:
            break;
    }
}

// Each object heads a doubly linked list of its routines, linked by array index because the arrays
// move as they grow. With routines at 2 and 5, adding 9 links 5 to 9 and makes 9 the tail.
void Runtime::LinkRoutine(std::size_t i) {
    RoutineInfo& info = routineInfo_[i];
    Object& o = *info.ownerObject;
    const auto at = static_cast<std::uint32_t>(i);
    info.prevOfObject = o.routineTail_;
    info.nextOfObject = kNoLink;
    if (o.routineTail_ != kNoLink)
        routineInfo_[o.routineTail_].nextOfObject = at;
    else
        o.routineHead_ = at;
    o.routineTail_ = at;
}

void Runtime::UnlinkRoutine(std::size_t i) {
    RoutineInfo& info = routineInfo_[i];
    // ownerObject doubles as the sign of being linked; a second call finds null and returns.
    Object* o = std::exchange(info.ownerObject, nullptr);
    if (!o) return;
    if (info.prevOfObject != kNoLink)
        routineInfo_[info.prevOfObject].nextOfObject = info.nextOfObject;
    else
        o->routineHead_ = info.nextOfObject;
    if (info.nextOfObject != kNoLink)
        routineInfo_[info.nextOfObject].prevOfObject = info.prevOfObject;
    else
        o->routineTail_ = info.prevOfObject;
    info.prevOfObject = info.nextOfObject = kNoLink;
}

// The frame is destroyed last. Its locals' destructors may start or stop routines, and by then the
// slot already reads Done, is unlinked and no longer holds the handle.
void Runtime::FinishRoutine(std::size_t i) {
    UnlinkRoutine(i);
    RoutineSlot& r = routineSlots_[i];
    const auto h = std::exchange(r.h, {});
    r.wait = Routine::Wait::Done;
    ++routinesEnded_;
    if (h) h.destroy();
}

// A finished routine is only unlinked. One in the middle of a resume is marked and left to
// AfterResume, and any other is suspended and can be finished here. Each case unlinks it, which
// KillRoutinesOf relies on to come to an end.
void Runtime::EndRoutine(std::size_t i) {
    RoutineSlot& r = routineSlots_[i];
    if (r.wait == Routine::Wait::Done) {
        UnlinkRoutine(i);
        return;
    }
    if (r.running || i == passResuming_) {
        r.wait = Routine::Wait::Done;  // its resume sees this and finishes it
        UnlinkRoutine(i);
        return;
    }
    FinishRoutine(i);
}

std::size_t Runtime::FindRoutine(RoutineId id) const {
    auto it = std::lower_bound(routineInfo_.begin(), routineInfo_.end(), id,
                               [](const RoutineInfo& r, RoutineId v) { return r.id < v; });
    return it != routineInfo_.end() && it->id == id
               ? static_cast<std::size_t>(it - routineInfo_.begin())
               : routineInfo_.size();
}

void Runtime::StopRoutine(RoutineId id) {
    if (const std::size_t i = FindRoutine(id); i < routineSlots_.size()) EndRoutine(i);
}

void Runtime::StopRoutines(const Component& owner) {
    Object& o = *owner.object_;
    for (std::uint32_t i = o.routineHead_; i != kNoLink;) {
        std::uint32_t next = routineInfo_[i].nextOfObject;
        if (routineInfo_[i].owner.get() == &owner) {
            EndRoutine(i);
            // Ending one ran its frame's destructors; should they have ended the next too, go
            // round again from the first still running.
            if (next != kNoLink && !routineInfo_[next].ownerObject) next = o.routineHead_;
        }
        i = next;
    }
}

void Runtime::KillRoutinesOf(Object& o) {
    while (o.routineHead_ != kNoLink) EndRoutine(o.routineHead_);
}

int Runtime::runningRoutines() const {
    int n = 0;
    for (const auto& r : routineSlots_) n += r.wait != Routine::Wait::Done;
    return n;
}

bool Runtime::RoutineReady(const RoutineSlot& r) const {
    switch (r.wait) {
        case Routine::Wait::NextFrame:
            // due is the frame the wait began in, so a routine that waits in frame 10 goes on in
            // frame 11 at the earliest.
            return static_cast<std::int64_t>(clock_.frame) > r.due;
        case Routine::Wait::Seconds:
            return clock_.scaled >= r.due;
        case Routine::Wait::Realtime:
            return clock_.unscaled >= r.due;
        case Routine::Wait::Routine: {
            const std::size_t child = FindRoutine(static_cast<RoutineId>(r.due));
            return child == routineSlots_.size() ||
                   routineSlots_[child].wait == Routine::Wait::Done;
        }
        case Routine::Wait::None:
            return true;
        default:
            return false;  // EndOfFrame, Done
    }
}

void Runtime::RunRoutines(bool endOfFrame) {
    if (endOfFrame) {
        if (!endOfFrameWaiting_) return;
        endOfFrameWaiting_ = false;  // set again by any routine that waits for the next one
    }
    // Indices hold for the whole pass: the arrays only grow during it (routines started in it ran
    // to their first wait already and are not visited), and ended routines are swept after it.
    struct Busy {
        Runtime& rt;
        std::size_t outer;
        explicit Busy(Runtime& r) : rt(r), outer(r.passResuming_) { ++rt.routineBusy_; }
        ~Busy() {
            // A pass may begin inside a resume of another one; the outer index is put back so that
            // EndRoutine still recognises the routine the outer pass is resuming.
            rt.passResuming_ = outer;
            --rt.routineBusy_;
        }
    } busy(*this);
    const std::size_t n = routineSlots_.size();
    // fast names the wait that may skip AfterResume when it repeats. The end-of-frame pass gives
    // Done, which a ready routine never has before its resume, so there each one goes through
    // AfterResume.
    auto pass = [&](Routine::Wait fast, auto ready) {
        for (std::size_t i = 0; i < n; ++i) {
            const RoutineSlot& r = routineSlots_[i];
            if (!ready(r)) continue;
            assert(routineInfo_[i].owner && "a routine outlived its component");
            const Routine::Wait before = r.wait;
            // Copied out of the slot, as the resume may grow the array and leave r dangling.
            const auto h = r.h;
            passResuming_ = i;
            h.resume();
            // A routine of this pass's own wait that waits for it again (in the frame's pass, one
            // that waits for the next frame: the common case) needs nothing more. Its `due` stays
            // at a frame before this one, which is all the next pass asks of it. Anything else, and
            // a routine stopped while it ran, goes to AfterResume. Routines it started may have
            // moved the array, so it is indexed again.
            if (before != fast || detail::gSuspension.wait != fast || routineSlots_[i].wait != fast)
                [[unlikely]]
                AfterResume(i);
        }
    };
    if (endOfFrame) {
        // One that waits for the end of the frame again waits for the next one: AfterResume
        // notes that for the next end-of-frame pass.
        pass(Routine::Wait::Done,
             [](const RoutineSlot& r) { return r.wait == Routine::Wait::EndOfFrame; });
    } else {
        const auto frame = static_cast<std::int64_t>(clock_.frame);
        pass(Routine::Wait::NextFrame, [&](const RoutineSlot& r) {
            return r.wait == Routine::Wait::NextFrame ? frame > r.due : RoutineReady(r);
        });
    }
    // Ended routines are swept once they are a quarter of the array: each end costs a constant
    // share of one sweep, however many routines run.
    if (routinesEnded_ > 0 && routinesEnded_ * 4 >= routineSlots_.size() && routineBusy_ == 1) {
        // Reached with, say, 10 ended of 40 slots, as 10 * 4 >= 40, and only in the outermost
        // pass: a sweep shifts indices that an outer pass or StartRoutine would still be using.
        passResuming_ = kNoRoutine;
        SweepRoutines();
    }
}

// Closes the gaps in both arrays and keeps their order, so the ids stay sorted. sweepMoves_ maps
// old index to new: with slots A, ended, B, the last moves from 2 to 1 and a link that said 2 is
// rewritten to 1.
void Runtime::SweepRoutines() {
    routinesEnded_ = 0;
    std::size_t kept = 0;
    sweepMoves_.resize(routineSlots_.size());
    for (std::size_t i = 0; i < routineSlots_.size(); ++i) {
        if (routineSlots_[i].wait == Routine::Wait::Done && !routineSlots_[i].running) continue;
        sweepMoves_[i] = static_cast<std::uint32_t>(kept);
        if (kept != i) {
            routineSlots_[kept] = routineSlots_[i];
            routineInfo_[kept] = std::move(routineInfo_[i]);
        }
        ++kept;
    }
    // The objects' lists hold only running routines, all kept: their links move with them.
    for (std::size_t k = 0; k < kept; ++k) {
        RoutineInfo& info = routineInfo_[k];
        if (!info.ownerObject) continue;
        const auto at = static_cast<std::uint32_t>(k);
        if (info.prevOfObject != kNoLink)
            info.prevOfObject = sweepMoves_[info.prevOfObject];
        else
            info.ownerObject->routineHead_ = at;
        if (info.nextOfObject != kNoLink)
            info.nextOfObject = sweepMoves_[info.nextOfObject];
        else
            info.ownerObject->routineTail_ = at;
    }
    routineSlots_.erase(routineSlots_.begin() + static_cast<std::ptrdiff_t>(kept),
                        routineSlots_.end());
    routineInfo_.erase(routineInfo_.begin() + static_cast<std::ptrdiff_t>(kept),
                       routineInfo_.end());
}

// --- destroys and scenes -----------------------------------------------------------------

void Runtime::TearDown(Object& o) {
    // OnDisable runs on the parent before its children but OnDestroy on the children first, so a
    // parent's OnDestroy finds its children already finished, though not yet freed.
    for (auto& c : o.components_)
        if (c->live_) {
            c->live_ = false;
            Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
        }
    for (auto& ch : o.children_) TearDown(*ch);
    for (auto& c : o.components_) {
        if (c->awoken_ && !c->destroyed_) Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        c->destroyed_ = true;
    }
    KillRoutinesOf(o);
    if (o.tagCounted_) TagLeave(o, o.tag_);
    o.destroyed_ = true;
    // Systems hear of the object last, while its memory is still valid.
    for (System* s : systems_) s->ObjectDestroyed(o);
}

void Runtime::FlushDestroys() {
    // Callbacks below may ask for more destroys, so the loop goes on until both queues stay empty;
    // each round works on a queue moved aside, which new requests cannot change.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c) continue;
            if (c->live_) {
                c->live_ = false;
                Guard(c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
            c->destroyed_ = true;
            StopRoutines(*c);  // before it is freed: the routine pass does not look at owners
            if (!dirty_) {
                freed_.push_back(c);
                freedPhases_ |= c->phases_;
            }
            auto& v = c->object_->components_;
            std::erase_if(v, [c](auto& p) { return p.get() == c; });
            NoteStructure();
        }
        DropFreed();
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        DestroyBatch(objs);
    }
}

// Each tree is torn down and freed in the order asked for, as before. The trees whose parent
// stays are first taken out of their parents' lists together, one pass per list, instead of one
// erase each (16,000 roots destroyed in a frame cost 98 ms that way). A tree inside another one
// of the batch stays where it is until its turn or its ancestor's.
void Runtime::DestroyBatch(std::vector<Ref<Object>>& objs) {
    std::vector<std::unique_ptr<Object>> taken(objs.size());
    std::vector<std::vector<std::unique_ptr<Object>>*> lists;
    for (std::size_t k = 0; k < objs.size(); ++k)
        if (Object* o = objs[k].get()) o->destroySlot_ = static_cast<std::uint32_t>(k);
    std::vector<char> top(objs.size(), 0);
    for (std::size_t k = 0; k < objs.size(); ++k) {
        Object* o = objs[k].get();
        if (!o) continue;
        bool inner = false;
        for (Object* up = o->parent_; up && !inner; up = up->parent_)
            inner = up->destroySlot_ != Object::kNoIndex;
        if (inner) continue;
        // A top tree has no ancestor in the batch. For A, its child C and a separate B, A and B
        // are top and are taken out; if A comes first, freeing it empties C's Ref and C is passed
        // over.
        top[k] = 1;
        lists.push_back(o->parent_ ? &o->parent_->children_ : &o->scene_->roots_);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (auto* list : lists)
        std::erase_if(*list, [&](std::unique_ptr<Object>& p) {
            const std::uint32_t k = p->destroySlot_;
            if (k == Object::kNoIndex || !top[k]) return false;
            taken[k] = std::move(p);
            return true;
        });
    for (std::size_t k = 0; k < objs.size(); ++k) {
        Object* o = objs[k].get();
        if (!o) continue;  // inside a tree freed before it
        TearDown(*o);
        CollectFreed(*o);
        if (top[k]) {
            taken[k].reset();
        } else {
            // An inner tree whose turn comes before its ancestor's is still in its parent's list
            // and is erased from there alone.
            auto& from = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
            std::erase_if(from, [o](auto& p) { return p.get() == o; });
        }
        NoteStructure();
    }
    DropFreed();
}

// A scene registered again under the same name replaces the earlier one and keeps its index.
void Runtime::AddScene(std::string name, std::filesystem::path file) {
    // The entry is overwritten in place because build indices, a pending load's among them, refer
    // to positions in the list.
    for (auto& s : sceneList_)
        if (s.name == name) {
            s = {std::move(name), std::move(file), {}};
            return;
        }
    sceneList_.push_back({std::move(name), std::move(file), {}});
}
void Runtime::AddSceneText(std::string name, std::string json) {
    for (auto& s : sceneList_)
        if (s.name == name) {
            s = {std::move(name), {}, std::move(json)};
            return;
        }
    sceneList_.push_back({std::move(name), {}, std::move(json)});
}

bool Runtime::AddScenesFromIndex(std::string* error) {
    const auto file = assetsDir_ / "scenes" / "index.json";
    std::string text;
    nlohmann::json j;
    if (!ReadTextFile(file, &text, error) || !ParseJson(text, file.string(), &j, error))
        return false;
    try {
        for (auto& s : j.at("scenes")) {
            const std::string name = s.at("name").get<std::string>();
            AddScene(name, assetsDir_ / "scenes" / s.at("file").get<std::string>());
        }
    } catch (const std::exception& e) {
        if (error) *error = file.string() + ": " + e.what();
        return false;
    }
    return true;
}

std::string Runtime::sceneNameAt(int i) const {
    return i >= 0 && i < sceneCountInBuild() ? sceneList_[static_cast<std::size_t>(i)].name
                                             : std::string();
}

int Runtime::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Runtime::LoadScene(std::string_view name) {
    const int i = buildIndexOf(name);
    if (i < 0) {
        log::Error("scene \"{}\" is not in the build", name);
        return;
    }
    // Only noted here; FlushSceneChange switches at the end of the frame, and a later request in
    // the same frame replaces this one.
    pendingLoad_ = i;
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
        log::Error("no scene at build index {}", buildIndex);
        return;
    }
    pendingLoad_ = buildIndex;
}

AsyncOperation& Runtime::LoadSceneAsync(std::string_view name) {
    // Replaces the operation of an earlier call, so a reference from that call must not be used
    // after this.
    asyncOp_ = std::make_unique<AsyncOperation>();
    asyncOp_->scene = std::string(name);
    const int i = buildIndexOf(name);
    if (i < 0) {
        log::Error("scene \"{}\" is not in the build", name);
        asyncOp_->isDone = true;
        return *asyncOp_;
    }
    asyncLoad_ = i;
    asyncFramesLeft_ = std::max(1, options_.asyncLoadFrames);
    return *asyncOp_;
}

std::unique_ptr<Scene> Runtime::BuildScene(int index, std::string* error) {
    const SceneSource& src = sceneList_[static_cast<std::size_t>(index)];
    auto scene = std::make_unique<Scene>(*this, src.name, index);
    std::string err;
    bool ok;
    if (!src.text.empty()) {
        ok = SceneLoader(*this).LoadText(src.text, src.name, *scene, &err);
    } else {
        ok = SceneLoader(*this).LoadFile(src.file, *scene, &err);
    }
    if (!ok) {
        if (error) *error = err;
        return nullptr;
    }
    return scene;
}

bool Runtime::LoadSceneNow(std::string_view name, std::string* error) {
    const int i = buildIndexOf(name);
    if (i < 0) {
        if (error) *error = "scene \"" + std::string(name) + "\" is not in the build";
        return false;
    }
    std::string err;
    auto scene = BuildScene(i, &err);
    if (!scene) {
        log::Error("scene \"{}\" not loaded: {}", name, err);
        if (error) *error = err;
        return false;
    }
    // Switches inside the call: the old scene's objects are freed when it returns, unlike after
    // LoadScene.
    SwitchTo(std::move(scene));
    return true;
}

void Runtime::SwitchTo(std::unique_ptr<Scene> scene) {
    // Leave the old scene: every object goes, with its routines; its delayed calls die with
    // their components.
    for (auto& r : active_->roots_) TearDown(*r);
    active_->roots_.clear();
    // Carry-overs the new scene marked persistent are moved by the loader.
    active_ = std::move(scene);
    // The phase lists still point at the components just freed, so a full rebuild has to come
    // before the next phase.
    MarkDirty();
    std::vector<Object*> roots;
    for (auto& r : active_->roots_) roots.push_back(r.get());
    // Persistent trees are walked too, for objects the loader moved there still asleep; those
    // already active show no change and get no second Awake.
    for (auto& r : persistent_->roots_) roots.push_back(r.get());
    ActivateTrees(roots);
    for (System* s : systems_) s->SceneChanged();
}

void Runtime::FlushSceneChange() {
    if (asyncLoad_ >= 0) {
        // With asyncLoadFrames at 4 the progress reads 0.225, 0.45 and 0.675 over three flushes,
        // and the fourth one loads in the same call.
        if (--asyncFramesLeft_ <= 0) {
            pendingLoad_ = asyncLoad_;
            asyncLoad_ = -1;
        } else if (asyncOp_) {
            asyncOp_->progress =
                0.9f * (1.f - static_cast<float>(asyncFramesLeft_) /
                                  static_cast<float>(std::max(1, options_.asyncLoadFrames)));
        }
    }
    if (pendingLoad_ < 0) return;
    const int index = pendingLoad_;
    // Cleared before the build, so a LoadScene made by a callback during the switch is kept for
    // the next frame.
    pendingLoad_ = -1;
    std::string err;
    auto scene = BuildScene(index, &err);
    if (!scene) {
        log::Error("scene \"{}\" not loaded: {}", sceneNameAt(index), err);
        return;
    }
    SwitchTo(std::move(scene));
    if (asyncOp_ && asyncOp_->scene == sceneNameAt(index)) {
        asyncOp_->progress = 1.f;
        asyncOp_->isDone = true;
    }
}

PrefabLibrary& Runtime::prefabs() {
    return *prefabs_;
}

void Runtime::RemoveSystem(System* system) {
    std::erase(systems_, system);
}

// --- the frame ---------------------------------------------------------------------------

void Runtime::Frame(double seconds) {
    // gCurrent points here for the frame, so Time and Current() serve this Runtime even when
    // another one on the thread was made later.
    Runtime* prev = gCurrent;
    gCurrent = this;
    ++depth_;
    GameClock& c = clock_;
    std::int64_t dt = GameClock::Ticks(std::max(0.0, seconds));
    dt = std::min(dt, GameClock::kMaxFrame);
    c.deltaUnscaled = dt;
    // Adding 0.5 rounds to the nearest tick: 16667 at scale 0.5 gives 8333.5 and becomes 8334.
    c.deltaScaled = static_cast<std::int64_t>(static_cast<double>(dt) * c.timeScale + 0.5);
    c.unscaled += dt;
    c.scaled += c.deltaScaled;
    ++c.frame;

    for (System* s : systems_) s->BeginFrame();  // 1
    RunFixedSteps();                             // 2
    // After the fixed steps and before Update: a component still waiting for its Start gets no
    // FixedUpdate in this frame, but can take part in its Update.
    RunStarts();                                 // 3
    RunPostedInput();
    RunPhase(phase::Update, &Component::Update, "Update");
    RunInvokes();  // 4
    RunRoutines(false);
    tweens_->Advance(c.deltaScaled);                              // 5
    RunPhase(phase::Late, &Component::LateUpdate, "LateUpdate");  // 6
    RunPhase(phase::Gui, &Component::OnGUI, "OnGUI");             // 7
    for (System* s : systems_) s->Gui();
    RunRoutines(true);  // 8
    FlushDestroys();
    FlushSceneChange();
    for (System* s : systems_) s->EndFrame();
    --depth_;
    gCurrent = prev ? prev : this;
}

void Runtime::PostInput(std::function<void()> action) {
    postedInput_.push_back(std::move(action));
}

void Runtime::RunPostedInput() {
    if (postedInput_.empty()) return;
    auto actions = std::move(postedInput_);
    postedInput_.clear();
    for (auto& a : actions) Guard(nullptr, "input", a);
}

void Runtime::RunFixedSteps() {
    // Turns the scaled frame time into whole steps and carries the rest over. With 0.7 of a step
    // left and 1.5 steps added, two steps run and 0.2 remains; a short frame may run none.
    // inFixedStep makes Time::deltaTime give the step length meanwhile.
    GameClock& c = clock_;
    c.fixedAccumulator += c.deltaScaled;
    while (c.fixedAccumulator >= GameClock::kFixedStep) {
        c.fixedAccumulator -= GameClock::kFixedStep;
        c.fixedTime += GameClock::kFixedStep;
        c.inFixedStep = true;
        RunPhase(phase::Fixed, &Component::FixedUpdate, "FixedUpdate");
        for (System* s : systems_) s->FixedStep(GameClock::Seconds(GameClock::kFixedStep));
        c.inFixedStep = false;
    }
}

// --- Time --------------------------------------------------------------------------------

float Time::deltaTime() {
    const GameClock& c = Runtime::Current().clock();
    return c.inFixedStep ? GameClock::Seconds(GameClock::kFixedStep)
                         : GameClock::Seconds(c.deltaScaled);
}
float Time::unscaledDeltaTime() {
    return GameClock::Seconds(Runtime::Current().clock().deltaUnscaled);
}
float Time::time() {
    return GameClock::Seconds(Runtime::Current().clock().scaled);
}
double Time::timeAsDouble() {
    return static_cast<double>(Runtime::Current().clock().scaled) / GameClock::kSecond;
}
float Time::unscaledTime() {
    return GameClock::Seconds(Runtime::Current().clock().unscaled);
}
float Time::fixedDeltaTime() {
    return GameClock::Seconds(GameClock::kFixedStep);
}
float Time::timeScale() {
    return Runtime::Current().clock().timeScale;
}
void Time::SetTimeScale(float s) {
    // Negative scales count as 0, so scaled time cannot run backwards. A frame's delta is worked
    // out at its start, so a change made during a frame counts from the next one.
    Runtime::Current().clock().timeScale = std::max(0.f, s);
}
std::uint64_t Time::frameCount() {
    return Runtime::Current().clock().frame;
}

}  // namespace sky
