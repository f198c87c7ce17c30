/*
 * Mirrors enabled colliders and rigid bodies into a Bullet world, steps it, and turns the contacts
 * into trigger and collision calls on components. Enabling or disabling marks the world dirty, and
 * the next step or Raycast rebuilds the records that no longer match. A step runs in fixed order:
 * transforms into Bullet, one simulation step, results back to the transforms, then contacts
 * compared with the last step's pairs. Records are keyed by a serial the component keeps, so a
 * rebuilt one continues its contacts. Handlers run last and may change the world, so events hold
 * handles, not records.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecord.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

using bullet::From;
using bullet::To;

namespace {

// Collision groups. Triggers never meet triggers; static and kinematic things only meet what
// moves on its own; ray casts are a group of their own.
enum Group : int {
    kStatic = 1,
    kDynamic = 2,
    kKinematic = 4,
    kTriggerStatic = 8,  // a trigger on no rigid body
    kTriggerBody = 16,   // a trigger below a rigid body, moving with it
    kRay = 32,
};
// Bullet pairs two objects only when each one's mask holds the other's group, so the table must
// stay symmetric: kStatic lists kTriggerBody and kTriggerBody lists kStatic. A change to one row
// needs its match in the other.
int MaskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic | kTriggerBody | kRay;
        case kDynamic:
            return kStatic | kDynamic | kKinematic | kTriggerStatic | kTriggerBody | kRay;
        case kKinematic:
            return kDynamic | kTriggerStatic | kTriggerBody | kRay;
        case kTriggerStatic:
            return kDynamic | kKinematic | kRay;
        case kTriggerBody:
            return kStatic | kDynamic | kKinematic | kRay;
        default:
            return 0;
    }
}

// A manifold point closer than this counts as touching (resting contacts hover around zero).
constexpr float kTouch = 0.01f;

btTransform Pose(const Vec3& p, const Quat& q) {
    return btTransform(To(q), To(p));
}

// Builds the Bullet shape of a collider at its world scale. Mirroring scales are made positive,
// and radii and half extents have a floor of 0.0001, so that a zero size or scale still gives a
// shape with some volume.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d, const Vec3& scaleIn) {
    const Vec3 s = glm::abs(scaleIn);
    switch (d.kind) {
        case ShapeDesc::Sphere: {
            // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2,
            // 1) becomes 1.
            const float r = std::max(1e-4f, d.size.x * std::max({s.x, s.y, s.z}));
            return std::make_unique<btSphereShape>(r);
        }
        case ShapeDesc::Capsule: {
            const int axis = std::clamp(d.direction, 0, 2);
            // The scale along the axis stretches the height, the larger of the other two the
            // radius. Radius 0.5 and height 2 along Y at scale (1, 3, 1) give r = 0.5 and h = 2 *
            // 3 - 1 = 5. A height below the diameter gives h = 0, which is a sphere.
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(1e-4f, d.size.x * across);
            const float h =
                std::max(0.f, d.size.y * along - 2 * r);  // cylinder part between the caps
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeDesc::Box:
        default: {
            const Vec3 h = glm::max(d.size * s * 0.5f, Vec3(1e-4f));
            return std::make_unique<btBoxShape>(To(h));
        }
    }
}

bool Usable(const Component& c) {
    return c.isActiveAndEnabled() && !c.gameObject().destroyed();
}

}  // namespace

struct PhysicsSystem::Impl {
    // One partner of a contact, held by key and handles because pairs outlive the step, while the
    // record may be rebuilt or dropped meanwhile.
    struct Side {
        std::uint64_t key = 0;
        Ref<Object> object;
        Ref<Object> bodyObject;
    };
    struct Pair {
        Side a, b;
        bool trigger = false;
    };
    // Holds bare record pointers, so it is good only inside Contacts and before the events go out:
    // a handler can cause a record to be dropped.
    struct Touch {
        PhysicsRecord* a;
        PhysicsRecord* b;
        Vec3 point, normal;  // normal points from b to a
        int manifold;        // place in Bullet's order
    };
    enum class Event { Enter, Stay, Exit, Collide };
    struct Pending {
        Event event;
        Pair pair;
        Collision collision;  // a's view; b's is mirrored
    };

    Impl() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
    }
    ~Impl() {
        // The records are declared after the world and so destroyed before it; without this Bullet
        // would be left with pointers to freed objects.
        for (auto& [k, r] : records) world.removeCollisionObject(r->co.get());
    }

    // Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms, made and
    // written at once (4.3 MB, a fifth of the game's memory); a city scene keeps a few hundred.
    // Past the pool Bullet takes more from the heap, with the same results.
    static btDefaultCollisionConstructionInfo Pools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
        return info;
    }
    static constexpr int kPoolSize = 1024;
    // The order of these members matters: the later ones point to earlier ones, and destruction
    // runs in reverse, so the world goes first.
    btDefaultCollisionConfiguration config{Pools()};
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;

    Runtime* rt = nullptr;
    std::vector<Rigidbody*> bodies;    // enabled, in order of enabling
    std::vector<Collider*> colliders;  // enabled, in order of enabling
    // Owns the records. Bullet's user pointers and the components refer to them by address, which
    // the unique_ptr keeps fixed until the record is erased.
    std::map<std::uint64_t, std::unique_ptr<PhysicsRecord>> records;
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    // The contacts of the last step, solid and trigger alike.
    std::vector<std::pair<Key, Pair>> pairs;  // sorted by key
    std::uint64_t nextSerial = 1;
    // Storage kept from step to step, so that a step allocates nothing for its bookkeeping.
    std::vector<std::pair<Key, Touch>> now;
    std::vector<std::pair<Key, Pair>> spareNext;
    std::vector<Pending> spareEvents;
    std::vector<Ref<Component>> told;  // the components being told, a range per (nested) call
    // The records in key order, as the steps walk them, and the rigid bodies among them: built
    // again from `records` after it changed (bodies built or dropped), not walked node by node.
    std::vector<PhysicsRecord*> walk, walkBodies;
    bool walkStale = true;

    // Must run before either list is used: once a record is erased they still hold its old
    // pointer, and walkStale is what keeps that from being followed.
    void Walked() {
        if (!walkStale) return;
        walk.clear();
        walkBodies.clear();
        for (auto& [key, r] : records) {
            walk.push_back(r.get());
            if (r->kind == PhysicsRecord::Body) walkBodies.push_back(r.get());
        }
        walkStale = false;
    }

    // Finds the nearest enabled rigid body, from the collider's own object upwards. A disabled
    // body is not in `bodies`, so it is passed over and one further up takes the collider. Null
    // means the collider belongs to no body.
    Rigidbody* HomeOf(const Collider& c) const {
        for (const Object* o = &c.gameObject(); o; o = o->parent())
            for (auto* rb : o->GetComponents<Rigidbody>())
                if (std::find(bodies.begin(), bodies.end(), rb) != bodies.end()) return rb;
        return nullptr;
    }

    static Side SideOf(const PhysicsRecord& r) { return {r.key, r.object, r.bodyObject}; }

    // The user pointer leads from a Bullet object back to its record in Contacts and in ray casts.
    // addRigidBody gives the body the world's gravity unless its flags forbid it, so ApplyParams
    // has to come before.
    void Insert(PhysicsRecord& r) {
        r.co->setUserPointer(&r);
        if (r.body)
            world.addRigidBody(r.body, r.group, r.mask);
        else
            world.addCollisionObject(r.co.get(), r.group, r.mask);
    }

    // Removes a record. When its object is being destroyed its open trigger contacts are closed
    // now, while the object can still be named; otherwise the next step closes them.
    void Drop(std::uint64_t key) {
        auto it = records.find(key);
        // Finding nothing is normal: a collider that is part of a body has no record of its own,
        // and a first build has none to replace.
        if (it == records.end()) return;
        PhysicsRecord& r = *it->second;
        if (r.body && r.rb)
            r.rb->StoreVelocities(From(r.body->getLinearVelocity()),
                                  From(r.body->getAngularVelocity()));
        if (r.rb) r.rb->SetRecord(nullptr);
        if (r.col) r.col->SetRecord(nullptr);
        world.removeCollisionObject(r.co.get());
        // Object and state are read before the erase, which frees r.
        Object* self = r.object.get();
        const bool dying = self && self->destroyed();
        records.erase(it);
        walkStale = true;
        if (!dying) return;
        std::vector<Pending> exits;
        // The pairs leave the list before any handler runs, so that a nested Drop or the next step
        // cannot send the same exit again. Solid pairs go without an event.
        std::erase_if(pairs, [&](const std::pair<Key, Pair>& p) {
            if (p.first.first != key && p.first.second != key) return false;
            if (p.second.trigger) exits.push_back({Event::Exit, p.second, {}});
            return true;
        });
        for (auto& e : exits) Dispatch(e);
    }

    // Replaces the body's record with one made from its present settings and the colliders Rebuild
    // gathered for it. The key stays the same, so a trigger contact goes on with Stay instead of
    // Exit and Enter. Without parts the body still moves but touches nothing.
    void BuildBody(Rigidbody& rb, const std::vector<Collider*>& parts) {
        Vec3 keepV = rb.velocity(), keepW = rb.angularVelocity();
        Drop(rb.serial);
        auto r = std::make_unique<PhysicsRecord>();
        r->kind = PhysicsRecord::Body;
        r->key = rb.serial;
        r->rb = &rb;
        r->rbRef = &rb;
        r->object = &rb.gameObject();
        Transform& t = rb.transform();
        const Vec3 pos = t.position();
        const Quat rot = t.rotation();
        // Bullet puts a body's origin at its centre of mass, so the frame is the object's pose
        // shifted by centerOfMass. An unrotated object at y = 2 with its centre at (0, 0.5, 0) has
        // its frame at y = 2.5.
        const btTransform frame =
            Pose(pos, rot) * btTransform(btQuaternion::getIdentity(), To(rb.centerOfMass));
        const btTransform inv = frame.inverse();
        std::vector<std::pair<btTransform, btCollisionShape*>> local;
        for (Collider* c : parts) {
            Transform& ct = c->transform();
            r->shapes.push_back(MakeShape(c->shape(), ct.lossyScale()));
            // The collider's centre goes to world space and from there into the body's frame,
            // since compound children are placed relative to the centre of mass.
            local.emplace_back(inv * Pose(ct.TransformPoint(c->center), ct.rotation()),
                               r->shapes.back().get());
            r->parts.emplace_back(c->serial, c->version);
        }
        // A lone, unrotated shape on the centre of mass can serve as it is. With no parts the
        // other branch makes an empty compound, so that r->shape is not null.
        const bool single = local.size() == 1 && local[0].first.getOrigin().length2() < 1e-12f &&
                            local[0].first.getRotation().getAngle() < 1e-6f;
        if (single) {
            r->shape = local[0].second;
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(local.size()));
            for (auto& [lt, s] : local) compound->addChildShape(lt, s);
            r->shape = compound.get();
            // A compound does not own its children: they and the compound live together in
            // r->shapes.
            r->shapes.push_back(std::move(compound));
        }
        r->kinematic = rb.isKinematic;
        r->mass = rb.mass;
        // Zero mass tells Bullet that forces do not move the body; the floor keeps a dynamic body
        // of mass 0 from being treated that way.
        const float mass = rb.isKinematic ? 0.f : std::max(1e-4f, rb.mass);
        btVector3 inertia(0, 0, 0);
        if (mass > 0 && !local.empty()) r->shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, r->shape, inertia);
        info.m_startWorldTransform = frame;
        auto body = std::make_unique<btRigidBody>(info);
        r->body = body.get();
        r->co = std::move(body);
        // Bullet would otherwise put a resting body to sleep, and setting its transform does not
        // wake it.
        r->co->setActivationState(DISABLE_DEACTIVATION);
        if (rb.isKinematic)
            r->co->setCollisionFlags(r->co->getCollisionFlags() |
                                     btCollisionObject::CF_KINEMATIC_OBJECT);
        r->group = rb.isKinematic ? kKinematic : kDynamic;
        r->mask = MaskOf(r->group);
        ApplyParams(*r);
        r->body->setInterpolationWorldTransform(frame);
        if (!rb.isKinematic && !local.empty()) {
            // Continuous collision: a body that moves more than half its thinnest size in one
            // step is swept as a sphere inside it, so that speed cannot carry it through a thin
            // wall or the ground between two steps.
            btVector3 lo, hi;
            r->shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            const float thinnest = std::min({size.x(), size.y(), size.z()});
            // A box of 1 x 0.2 x 1 is swept once it moves more than 0.1 in a step, as a sphere of
            // radius 0.08.
            r->body->setCcdMotionThreshold(0.5f * thinnest);
            r->body->setCcdSweptSphereRadius(0.4f * thinnest);
        }
        if (!rb.isKinematic) {
            r->body->setLinearVelocity(To(keepV));
            r->body->setAngularVelocity(To(keepW));
            // Forces held by the component are handed over once, for the coming step, and cleared
            // below; a kinematic body's are cleared unused.
            r->body->applyCentralForce(To(rb.pendingForce));
            r->body->applyTorque(To(rb.pendingTorque));
        }
        rb.pendingForce = rb.pendingTorque = Vec3(0);
        rb.ForgetSteps();
        // Marks this pose as known, so that PreStep does not take it for a move by code.
        r->lastPos = pos;
        r->lastRot = rot;
        rb.SetRecord(r.get());
        Insert(*r);
        records[r->key] = std::move(r);
        walkStale = true;
    }

    // Sets what can change without a rebuild and notes the values in the record, where PreStep
    // compares them with the component's.
    static void ApplyParams(PhysicsRecord& r) {
        Rigidbody& rb = *r.rb;
        r.gravity = rb.useGravity;
        r.freeze = rb.freezeRotation;
        r.drag = rb.drag;
        r.angularDrag = rb.angularDrag;
        r.com = rb.centerOfMass;
        // Exponential drag per second as Bullet's damping: (1 - d)^dt = exp(-drag dt).
        r.body->setDamping(1.f - std::exp(-std::max(0.f, rb.drag)),
                           1.f - std::exp(-std::max(0.f, rb.angularDrag)));
        if (rb.useGravity) {
            r.body->setFlags(r.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        } else {
            r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            // The flag only stops Bullet from assigning the world's gravity; the value the body
            // already has must be zeroed as well.
            r.body->setGravity(btVector3(0, 0, 0));
        }
        r.body->setAngularFactor(rb.freezeRotation ? 0.f : 1.f);
    }

    // Builds the record of a collider that is no part of a body's shape: a solid without a home,
    // or a trigger. Rebuild passes a home only with a trigger.
    void BuildAlone(Collider& c, Rigidbody* home) {
        Drop(c.serial);
        auto r = std::make_unique<PhysicsRecord>();
        r->kind = c.isTrigger ? PhysicsRecord::Trigger : PhysicsRecord::Solid;
        r->key = c.serial;
        r->col = &c;
        r->object = &c.gameObject();
        if (home) {
            r->bodyObject = &home->gameObject();
            r->rbRef = home;
            r->homeKey = home->serial;
        }
        r->version = c.version;
        Transform& t = c.transform();
        r->lastPos = t.position();
        r->lastRot = t.rotation();
        r->lastScale = t.lossyScale();
        r->shapes.push_back(MakeShape(c.shape(), r->lastScale));
        // Bullet centres a shape on its object, so an offset collider becomes a shifted child in a
        // compound. Centre (0, 1, 0) at scale 2 lies 2 units from the origin along the object's
        // own Y axis.
        if (glm::length(c.center) > 0) {
            auto compound = std::make_unique<btCompoundShape>(true, 1);
            compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), To(c.center * r->lastScale)),
                r->shapes.back().get());
            r->shapes.push_back(std::move(compound));
        }
        r->shape = r->shapes.back().get();
        r->co = std::make_unique<btCollisionObject>();
        r->co->setCollisionShape(r->shape);
        r->co->setWorldTransform(Pose(r->lastPos, r->lastRot));
        if (c.isTrigger)
            r->co->setCollisionFlags(r->co->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Static even for a trigger that travels with a body: PreStep moves it, the solver does
        // not.
        r->co->setCollisionFlags(r->co->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        // A trigger below a body also meets static solids, which one on no body does not, hence
        // the two groups.
        r->group = c.isTrigger ? (home ? kTriggerBody : kTriggerStatic) : kStatic;
        r->mask = MaskOf(r->group);
        c.SetRecord(r.get());
        Insert(*r);
        records[r->key] = std::move(r);
        walkStale = true;
    }

    // Brings the records in line with the enabled components and builds only those that differ.
    // Colliders go first, because that pass decides which parts each body gets.
    void Rebuild() {
        // In the order things were enabled: standalone colliders, then bodies. Never by address,
        // so that the world is built the same way every run.
        std::unordered_map<Rigidbody*, std::vector<Collider*>> parts;
        for (Collider* c : colliders) {
            Rigidbody* home = HomeOf(*c);
            if (home && !c->isTrigger) {
                parts[home].push_back(c);
                if (c->record()) Drop(c->serial);  // absorbed into its body
                continue;
            }
            PhysicsRecord* r = c->record();
            // Serials start at 1, so 0 can stand for no home. A trigger that moved to another
            // body, or away from one, differs here and is rebuilt.
            const std::uint64_t hk = home ? home->serial : 0;
            if (!r || r->version != c->version || r->homeKey != hk ||
                (r->kind == PhysicsRecord::Trigger) != c->isTrigger)
                BuildAlone(*c, home);
        }
        for (Rigidbody* rb : bodies) {
            const auto& mine = parts[rb];
            // The body is left alone while its colliders, their versions and their order are the
            // same. Refreshing one part turns {(3, 0), (4, 1)} into {(3, 0), (4, 2)} and causes a
            // rebuild.
            std::vector<std::pair<std::uint64_t, int>> sig;
            for (Collider* c : mine) sig.emplace_back(c->serial, c->version);
            PhysicsRecord* r = rb->record();
            if (!r || r->parts != sig || r->kinematic != rb->isKinematic) BuildBody(*rb, mine);
        }
    }

    // Carries poses and body settings that code changed since the last step into Bullet.
    void PreStep() {
        Walked();
        for (PhysicsRecord* rp : walk) {
            PhysicsRecord& r = *rp;
            Object* o = r.object.get();
            if (!o) continue;
            Transform& t = o->transform();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            if (r.kind == PhysicsRecord::Body) {
                Rigidbody& rb = *r.rb;
                // A kinematic body keeps mass 0 in Bullet; its own mass counts when a rebuild
                // makes it dynamic.
                if (rb.mass != r.mass && !rb.isKinematic) {
                    btVector3 inertia(0, 0, 0);
                    const float m = std::max(1e-4f, rb.mass);
                    r.shape->calculateLocalInertia(m, inertia);
                    r.body->setMassProps(m, inertia);
                    r.body->updateInertiaTensor();
                    r.mass = rb.mass;
                }
                if (rb.useGravity != r.gravity || rb.freezeRotation != r.freeze ||
                    rb.drag != r.drag || rb.angularDrag != r.angularDrag ||
                    rb.centerOfMass != r.com) {
                    ApplyParams(r);
                    // The body is already in the world, so addRigidBody will not give it gravity
                    // again.
                    if (rb.useGravity) r.body->setGravity(world.getGravity());
                }
                const btTransform frame =
                    Pose(p, q) * btTransform(btQuaternion::getIdentity(), To(r.com));
                if (r.kinematic) {
                    // Kinematic bodies follow their transform; Bullet derives their velocity.
                    r.body->setWorldTransform(frame);
                } else if (p != r.lastPos || q != r.lastRot) {
                    r.body->setWorldTransform(frame);  // moved by code: teleport, keep velocity
                    r.body->setInterpolationWorldTransform(frame);
                }
            } else if (p != r.lastPos || q != r.lastRot) {
                r.co->setWorldTransform(Pose(p, q));
                // Bullet does not move these, so the known pose is updated here; for a body
                // PostStep does it.
                r.lastPos = p;
                r.lastRot = q;
            }
        }
    }

    // Writes the simulated poses to the transforms and the velocities to the components. A
    // kinematic body's transform is left alone, since it is the source of the pose.
    void PostStep() {
        Walked();
        for (PhysicsRecord* rp : walkBodies) {
            PhysicsRecord& r = *rp;
            Object* o = r.object.get();
            if (!o) continue;
            Transform& t = o->transform();
            if (!r.kinematic) {
                const btTransform& w = r.body->getWorldTransform();
                // Takes the centre of mass shift off again, which gives the object's origin.
                const btTransform obj = w * btTransform(btQuaternion::getIdentity(), To(-r.com));
                t.SetPositionAndRotation(From(obj.getOrigin()), From(obj.getRotation()));
                r.rb->RecordStep(t.position(), t.rotation());
            }
            // Read back from the transform and not from Bullet, because PreStep compares exactly:
            // a rounding inside the transform would otherwise look like a teleport.
            r.lastPos = t.position();
            r.lastRot = t.rotation();
            r.rb->StoreVelocities(From(r.body->getLinearVelocity()),
                                  From(r.body->getAngularVelocity()));
        }
    }

    // Finds the touching pairs and merges them with the last step's, both sorted by key. With old
    // keys (1, 4), (2, 5) and new keys (2, 5), (3, 6), all triggers, (1, 4) gets Exit, (2, 5) Stay
    // and (3, 6) Enter. Solid pairs report only their start.
    void Contacts() {
        now.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            // The closest point stands for the manifold. Bullet also keeps manifolds for objects
            // that are merely near each other, so one without a point under kTouch is skipped.
            int best = -1;
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() < kTouch &&
                    (best < 0 ||
                     m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()))
                    best = j;
            if (best < 0) continue;
            auto* a = static_cast<PhysicsRecord*>(m->getBody0()->getUserPointer());
            auto* b = static_cast<PhysicsRecord*>(m->getBody1()->getUserPointer());
            if (!a || !b || a == b) continue;
            if ((a->homeKey && a->homeKey == b->key) || (b->homeKey && b->homeKey == a->key))
                continue;  // own body
            const btManifoldPoint& pt = m->getContactPoint(best);
            Touch t{a, b, From(pt.getPositionWorldOnB()), From(pt.m_normalWorldOnB), i};
            // The smaller key goes first, so that a pair has the same key whichever way round
            // Bullet lists it. The normal is turned with the swap and still points from b to a.
            if (a->key > b->key) {
                std::swap(t.a, t.b);
                t.normal = -t.normal;
            }
            now.emplace_back(Key{t.a->key, t.b->key}, t);
        }
        // Several manifolds may join one pair (compound shapes): the first in Bullet's order wins.
        std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second.manifold < y.second.manifold;
        });
        now.erase(std::unique(now.begin(), now.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; }),
                  now.end());
        std::vector<Pending> events = std::move(spareEvents);
        std::vector<std::pair<Key, Pair>> next = std::move(spareNext);
        events.clear();
        next.clear();
        next.reserve(now.size());
        auto old = pairs.begin();
        // Sends Exit for the old trigger pairs with keys below *upTo: the new list is sorted, so
        // they cannot turn up later. Null flushes all that remain.
        auto flushOld = [&](const Key* upTo) {
            for (; old != pairs.end() && (!upTo || old->first < *upTo); ++old)
                if (old->second.trigger) events.push_back({Event::Exit, old->second, {}});
        };
        for (auto& [k, t] : now) {
            flushOld(&k);
            const bool trigger =
                t.a->kind == PhysicsRecord::Trigger || t.b->kind == PhysicsRecord::Trigger;
            // flushOld stopped at the first old key not below k, so one comparison tells whether
            // the pair was touching before.
            const bool known = old != pairs.end() && old->first == k;
            if (known) {
                // Sides are refreshed (a rebuilt body keeps its key), without new handles each
                // step.
                Pair& kept = old->second;
                if (kept.a.object != t.a->object || kept.b.object != t.b->object ||
                    kept.a.bodyObject != t.a->bodyObject || kept.b.bodyObject != t.b->bodyObject)
                    kept = Pair{SideOf(*t.a), SideOf(*t.b), trigger};
                next.emplace_back(k, std::move(kept));
                ++old;
                if (trigger) events.push_back({Event::Stay, next.back().second, {}});
                continue;
            }
            Pair pair{SideOf(*t.a), SideOf(*t.b), trigger};
            next.emplace_back(k, pair);
            if (trigger) {
                events.push_back({Event::Enter, pair, {}});
            } else {
                Collision c;
                c.point = t.point;
                c.normal = t.normal;
                // A record without a rigid body counts as standing still. With a moving at 3 and b
                // at -1 along X, the relative velocity is 4.
                const Vec3 va = t.a->body ? From(t.a->body->getLinearVelocity()) : Vec3(0);
                const Vec3 vb = t.b->body ? From(t.b->body->getLinearVelocity()) : Vec3(0);
                c.relativeVelocity = va - vb;
                events.push_back({Event::Collide, pair, c});
            }
        }
        flushOld(nullptr);
        // The new pairs are in place before any handler runs, because a handler may lead to Drop,
        // which edits `pairs`.
        pairs.swap(next);
        next.clear();  // the last step's pairs
        spareNext = std::move(next);
        for (auto& e : events) Dispatch(e);
        events.clear();
        spareEvents = std::move(events);
    }

    // Tells both sides, each from its own view: for b the normal and the relative velocity are
    // reversed. With a lying on b, a sees the normal pointing up and b sees it pointing down.
    void Dispatch(const Pending& e) {
        Object* a = e.pair.a.object.get();
        Object* b = e.pair.b.object.get();
        if (!a || !b) return;  // one side is gone: nothing can be named
        Collision ca = e.collision;
        ca.other = b;
        Collision cb = e.collision;
        cb.other = a;
        cb.normal = -cb.normal;
        cb.relativeVelocity = -cb.relativeVelocity;
        Tell(e.pair.a, *b, e.event, ca);
        // The handlers on a's side may have removed either object, so both handles are asked again
        // before the bare pointers are used.
        if (e.pair.b.object.get() && e.pair.a.object.get()) Tell(e.pair.b, *a, e.event, cb);
    }

    // Calls the event's handler on the usable components of the side's object and, for a trigger
    // below a body, on those of the body's object too.
    void Tell(const Side& side, Object& other, Event ev, const Collision& col) {
        Ref<Object> otherRef(&other);
        for (const Ref<Object>* target : {&side.object, &side.bodyObject}) {
            // A trigger on the body's own object would otherwise be told twice.
            if (target == &side.bodyObject && side.bodyObject == side.object) break;
            Object* o = target->get();
            // When Drop sends an exit, the dying object is skipped here and the surviving side
            // still hears of it.
            if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
            // A handler may add components (or be told of another contact): the ones told are
            // those there now, held in a range of `told` by index.
            const std::size_t from = told.size();
            for (auto& c : o->components()) told.emplace_back(c.get());
            const std::size_t to = told.size();
            // Goes by index because a nested Tell appends to `told` and may move its storage. The
            // nested call cuts its own range off before it returns, so from and to stay right.
            for (std::size_t i = from; i < to; ++i) {
                Component* c = told[i].get();
                Object* oth = otherRef.get();
                // Asked anew each time, since the handler before may have disabled or destroyed
                // this component or the other object.
                if (!c || !oth || !Usable(*c)) continue;
                switch (ev) {
                    case Event::Enter:
                        rt->Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*oth); });
                        break;
                    case Event::Stay:
                        rt->Guard(c, "OnTriggerStay", [&] { c->OnTriggerStay(*oth); });
                        break;
                    case Event::Exit:
                        rt->Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*oth); });
                        break;
                    case Event::Collide:
                        rt->Guard(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(col); });
                        break;
                }
            }
            told.erase(told.begin() + static_cast<std::ptrdiff_t>(from), told.end());
        }
    }
};

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() {
    if (rt_) rt_->RemoveSystem(this);
}

// A set rt_ marks the system as attached, so it joins the runtime's systems only on first use.
// Impl gets the runtime too, because Tell calls handlers through its Guard.
PhysicsSystem& PhysicsSystem::Of(Runtime& rt) {
    PhysicsSystem& ps = rt.global<PhysicsSystem>();
    if (!ps.rt_) {
        ps.rt_ = &rt;
        ps.impl_->rt = &rt;
        rt.AddSystem(&ps);
    }
    return ps;
}

// Records must match the components before PreStep reads them, and Contacts comes last so that
// handlers see transforms and velocities already updated.
void PhysicsSystem::FixedStep(float dt) {
    for (Rigidbody* rb : impl_->bodies)  // the kinematic switch moves a body between groups
        if (rb->record() && rb->record()->kinematic != rb->isKinematic) dirty_ = true;
    if (dirty_) {
        // Cleared before the rebuild, so that a change made during it is kept for the next one.
        dirty_ = false;
        impl_->Rebuild();
    }
    impl_->PreStep();
    // With a maximum of 0 substeps Bullet takes a single step of exactly dt and neither saves up
    // time nor interpolates.
    impl_->world.stepSimulation(dt, 0, dt);
    impl_->PostStep();
    impl_->Contacts();
}

// The serial is given once and survives disabling, so the component comes back under the same key.
// Bodies and colliders draw from one counter because they share the keys of `records`. The Bullet
// body itself is made by the next rebuild.
void PhysicsSystem::Add(Rigidbody& rb) {
    if (!rb.serial) rb.serial = impl_->nextSerial++;
    if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &rb) == impl_->bodies.end())
        impl_->bodies.push_back(&rb);
    dirty_ = true;
}

// The record goes at once, not at the next rebuild, because it points to the component, which may
// not live that long. The rebuild then finds a new place for the colliders that formed the body.
void PhysicsSystem::Remove(Rigidbody& rb) {
    std::erase(impl_->bodies, &rb);
    impl_->Drop(rb.serial);
    dirty_ = true;
}

void PhysicsSystem::Add(Collider& c) {
    if (!c.serial) c.serial = impl_->nextSerial++;
    if (std::find(impl_->colliders.begin(), impl_->colliders.end(), &c) == impl_->colliders.end())
        impl_->colliders.push_back(&c);
    dirty_ = true;
}

void PhysicsSystem::Remove(Collider& c) {
    std::erase(impl_->colliders, &c);
    // Does nothing for a collider inside a body; the rebuild sees that body's list of parts
    // changed and builds it without this one.
    impl_->Drop(c.serial);
    dirty_ = true;
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const Object* ignore)
        : ClosestRayResultCallback(from, to), ignore_(ignore) {}
    // After Bullet's group filter this leaves out what is at or below `ignore`, going up from the
    // record's object and from its body's object. A solid part counts as the body's object, so
    // ignoring only the child it sits on does not leave it out.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        if (!ignore_) return true;
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* r = static_cast<PhysicsRecord*>(co->getUserPointer());
        if (!r) return true;
        for (const Ref<Object>* ref : {&r->object, &r->bodyObject})
            for (const Object* o = ref->get(); o; o = o->parent())
                if (o == ignore_) return false;
        return true;
    }
    const Object* ignore_;
};
}  // namespace

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                            RaycastHit* hit, QueryTriggers triggers, const Object* ignore) {
    if (dirty_) {  // bodies enabled since the last step can be hit already
        dirty_ = false;
        impl_->Rebuild();
    }
    return Cast(origin, direction, maxDistance, hit, triggers, ignore);
}

// Skips the rebuild and leaves dirty_ set, so the answer comes from the records as they stand.
bool PhysicsSystem::RaycastAsBuilt(const Vec3& origin, const Vec3& direction, float maxDistance,
                                   RaycastHit* hit, const Object* ignore) {
    return Cast(origin, direction, maxDistance, hit, QueryTriggers::Ignore, ignore);
}

// Finds the nearest hit. On a miss, a zero direction or a distance not above 0 it returns false
// and leaves *hit untouched; hit may be null when only the answer matters.
bool PhysicsSystem::Cast(const Vec3& origin, const Vec3& direction, float maxDistance,
                         RaycastHit* hit, QueryTriggers triggers, const Object* ignore) {
    const float len = glm::length(direction);
    if (len <= 0 || maxDistance <= 0) return false;
    const Vec3 dir = direction / len;
    // An infinite distance would put the end point at infinity, so the ray is cut at 1,000,000
    // units.
    const float dist = std::min(maxDistance, 1e6f);
    const btVector3 from = To(origin), to = To(origin + dir * dist);
    RayCallback cb(from, to, ignore);
    cb.m_collisionFilterGroup = kRay;
    cb.m_collisionFilterMask = kStatic | kDynamic | kKinematic;
    if (triggers == QueryTriggers::Collide)
        cb.m_collisionFilterMask |= kTriggerStatic | kTriggerBody;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        auto* r = static_cast<const PhysicsRecord*>(cb.m_collisionObject->getUserPointer());
        hit->point = From(cb.m_hitPointWorld);
        hit->normal = From(cb.m_hitNormalWorld);
        // The fraction runs along the cut ray: 0.25 of a ray 200 long is a distance of 50.
        hit->distance = cb.m_closestHitFraction * dist;
        hit->object = r ? r->object : Ref<Object>();
        // For a trigger below a body this is that body; a static solid leaves it empty.
        hit->rigidbody = r ? r->rbRef : Ref<Rigidbody>();
    }
    return true;
}

// Bodies with their own gravity switched off are passed over and keep the zero from ApplyParams.
// Bodies built later take the world's value.
void PhysicsSystem::SetGravity(const Vec3& g) {
    impl_->world.setGravity(To(g));
    for (auto& [k, r] : impl_->records)
        if (r->body && r->gravity) r->body->setGravity(To(g));
}
Vec3 PhysicsSystem::gravity() const {
    return From(impl_->world.getGravity());
}
// Counts records: a body with all its parts is one, and standalone solids and triggers count too.
int PhysicsSystem::bodyCount() const {
    return static_cast<int>(impl_->records.size());
}
// Counts the pairs, solid and trigger, kept from the last step.
int PhysicsSystem::contactCount() const {
    return static_cast<int>(impl_->pairs.size());
}

}  // namespace sky
