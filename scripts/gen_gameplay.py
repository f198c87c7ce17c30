#!/usr/bin/env python3
"""Writes assets/scenes/GamePlay.json, the mission scene where every mission of
assets/missions.json is played, and the small prefabs it clones (enemies, wrecks, munitions,
traffic). Run it again after changing a mission; the output is deterministic, and
`gen_gameplay.py --check` (run by the tests) fails while the committed files differ from it.

Layout of the city (assets/prefabs/City.json): roads every 100 units from -300 to 300 in x and z,
building blocks between them, an open park in the four blocks around the centre, the river
("Water") along z = 330..390. Missions start on a road, fight around a road crossing and end with
a parking task or a finish zone (each mission's "tasks"), reached along a route of checkpoints;
missions 1 and 2 are won by their kills alone (their route leads to the battle and on, with no
parking bar: the first full bar of missions 1 and 2 would hide the car without a win)."""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENE = os.path.join(ROOT, "assets", "scenes", "GamePlay.json")
PREFABS = os.path.join(ROOT, "assets", "prefabs")

CAR_COUNT = 5  # the garage's catalogue


# --- small builders ----------------------------------------------------------------------------

def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def obj(name, components=None, children=None, position=None, rotation=None, scale=None, tag=None,
        active=None, **extra):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(float(v), 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(float(v), 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(float(v), 3) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def mesh(name, material, position=(0, 0, 0), scale=(1, 1, 1), shape=0, rotation=None):
    return obj(name, [comp("MeshRenderer", mesh=shape, sharedMaterial=material)],
               position=position, scale=scale, rotation=rotation)


BOX, SPHERE, CYLINDER, CAPSULE = 0, 1, 2, 3


def ui(name, size, position=(0, 0), anchor=None, components=None, children=None, active=None,
       scale=None, stretch=False):
    rect = {"type": "RectTransform", "size": list(size)}
    if anchor is not None:
        rect["anchor"] = list(anchor)
    if stretch:
        rect["stretch"] = True
    return obj(name, [rect] + (components or []), children, position=(position[0], position[1], 0),
               active=active, scale=scale)


def image(color="#FFFFFF", sprite=None, **kw):
    c = comp("Image", color=color)
    if sprite:
        c["sprite"] = sprite
    c.update(kw)
    return c


def text(value, size=40, color="#FFFFFF", **kw):
    c = comp("Text", text=value, fontSize=size, color=color)
    c.update(kw)
    return c


def button(op, arg=None, target="/GamePlay"):
    b = {"op": op, "target": target}
    if arg is not None:
        b["arg"] = arg
    return comp("Button", onClick=[b])


# The panels' buttons in the garage's three colours: blue, green (go on) and red (leave).
BUTTON_SPRITES = {"#2F80ED": "Button", "#27AE60": "ButtonGreen", "#EB5757": "ButtonRed"}


def label_button(name, label, op, position, size=(320, 110), color="#2F80ED", anchor=None):
    return ui(name, size, position, anchor=anchor,
              components=[image("#FFFFFF", BUTTON_SPRITES[color]), button(op)],
              children=[ui("Label", (0, 0), stretch=True, components=[text(label, 44)])])


def icon_button(name, sprite, position, anchor, size=(150, 150), components=None, color="#FFFFFFD0"):
    return ui(name, size, position, anchor=anchor,
              components=[image(color, sprite)] + (components or []))


# --- prefabs -------------------------------------------------------------------------------------

# What a run writes, file by file: written out, or with --check compared with the files as they
# stand (the tests run the check, so the committed scene is always the generator's output).
OUTPUT = {}


def emit(path, tree):
    OUTPUT[path] = json.dumps(tree, indent=1) + "\n"


def write_prefab(name, tree):
    emit(os.path.join(PREFABS, name + ".json"), tree)


# The traffic's paints, one per car (the window picks them; the game never sees them).
TRAFFIC_COLOURS = ["#D8D8D8", "#202226", "#1F4E9A", "#B3241E", "#E0C040", "#3C7A48", "#8A8F96",
                   "#F2F2EE", "#6A3A8A", "#C8702A"]


def prefabs():
    write_prefab("PlayerRound", obj("PlayerRound", [
        comp("Munition", damage=25, speed=220, lifeTime=1.5),
        comp("MeshRenderer", mesh=SPHERE, sharedMaterial="Bullet")], tag="Bullet",
        scale=(0.3, 0.3, 0.3)))
    write_prefab("PlayerMissile", obj("PlayerMissile", [
        comp("Munition", damage=120, speed=90, lifeTime=4, turnRate=150, explosive=True,
             explosionRadius=8, effect="prefab:Explosion")], tag="Bullet",
        children=[mesh("Body", "Missile", scale=(0.3, 0.3, 1.6), shape=CYLINDER,
                       rotation=(90, 0, 0))]))
    write_prefab("EnemyRound", obj("EnemyRound", [
        comp("Munition", damage=8, speed=160, lifeTime=1.5),
        comp("MeshRenderer", mesh=SPHERE, sharedMaterial="Explosion")], tag="EnemyBullet",
        scale=(0.3, 0.3, 0.3)))
    write_prefab("Explosion", obj("Explosion", [
        comp("ParticleSystem", rate=80, color="#FF8020", lifetime=0.6, speed=6),
        comp("FalseThis")]))
    # Wrecks: an enemy car's (thrown up, not counted: its death hook counts the kill), an
    # aircraft's (counts the kill itself), the player's flying form's (the same wreck without the
    # count: losing a form is no kill), a traffic car's.
    wreck_body = [comp("Rigidbody", mass=200), comp("BoxCollider", size=[2.2, 1.2, 4.2])]
    write_prefab("EnemyWreck", obj("EnemyWreck", wreck_body + [comp("AddForceTraffic")], children=[
        mesh("Body", "Wreck", scale=(2.2, 1.2, 4.2)),
        obj("Fire", [comp("ParticleSystem", rate=30, color="#FF6010", lifetime=1.2, speed=3)])]))
    def jet_wreck(name, counts):
        return obj(name, [comp("Rigidbody", mass=200), comp("BoxCollider", size=[4, 1, 5])] +
                   ([comp("AddForceDead")] if counts else []), children=[
            mesh("Body", "Wreck", scale=(1.2, 1, 5)),
            mesh("Wings", "Wreck", scale=(4, 0.2, 1.4)),
            obj("Fire", [comp("ParticleSystem", rate=30, color="#FF6010", lifetime=1.2, speed=3)])])
    write_prefab("JetWreck", jet_wreck("JetWreck", True))
    write_prefab("PlayerJetWreck", jet_wreck("PlayerJetWreck", False))
    write_prefab("TrafficWreck", obj("TrafficWreck", wreck_body + [comp("AddForceTraffic")],
                                     children=[mesh("Body", "Wreck", scale=(2.2, 1.2, 4.2))]))

    # A ground enemy: drives at the player and shoots within range.
    write_prefab("EnemyCar", obj("EnemyCar", [
        comp("Rigidbody", mass=800, freezeRotation=True),
        comp("BoxCollider", size=[2.2, 1.4, 4.4], center=[0, 0.7, 0]),
        comp("EnemyVehicle", speed=8, stopDistance=25, attackRange=60),
        comp("DamageManager", HP=150, HitSound=["Hit"], Effect="prefab:EnemyWreck",
             OnFireParticle="/EnemyCar/Fire"),
        comp("EnemyDead"),
        comp("EnemyDistance"),
        comp("ModelRenderer", model="enemy_car.gltf")], tag="Enemy", children=[
        mesh("Body", "EnemyBody", position=(0, 0.6, 0), scale=(2.2, 0.9, 4.4)),
        mesh("Cabin", "CarGlass", position=(0, 1.3, -0.3), scale=(1.8, 0.6, 2.2)),
        obj("Gun", [comp("Launcher", munition="prefab:EnemyRound", fireRate=0.6,
                         targetTags=["Player"])], position=(0, 1.8, 2.4)),
        obj("Fire", [comp("ParticleSystem", playOnAwake=False, rate=25, color="#FF6010",
                          lifetime=1, speed=3)], position=(0, 1.4, 1.5))]))
    # An enemy aircraft. It is built narrow: a spawner stretches its copies 5 to 19 times in x,
    # and placed ones are scaled 10 in x, so the wings end up between about 3 and 12 wide.
    write_prefab("EnemyJet", obj("EnemyJet", [
        comp("Rigidbody", mass=1, useGravity=False),
        comp("BoxCollider", size=[0.5, 1.2, 5]),
        comp("FlightModel", maxSpeed=30),
        comp("EnemyAircraft", speed=28, battleRadius=220, attackRange=160, orbitRadius=90,
             orbitHeight=45),
        comp("DamageManager", HP=100, HitSound=["Hit"], Effect="prefab:JetWreck",
             OnFireParticle="/EnemyJet/Fire"),
        comp("Plane_AI"),
        # Stretched in x for its collider: the model keeps its own shape.
        comp("ModelRenderer", model="enemy_jet.gltf", scaled=False)], tag="Enemy", children=[
        mesh("Body", "EnemyBody", scale=(0.12, 1, 5)),
        mesh("Wings", "Metal", scale=(0.6, 0.15, 1.6)),
        mesh("Tail", "Metal", position=(0, 0.6, -2.2), scale=(0.03, 1.2, 0.8)),
        obj("Gun", [comp("Launcher", munition="prefab:EnemyRound", fireRate=0.8,
                         targetTags=["Player"])], position=(0, 0, 3)),
        obj("Fire", [comp("ParticleSystem", playOnAwake=False, rate=25, color="#FF6010",
                          lifetime=1, speed=3)], position=(0, 0.4, -1))]))
    # A traffic car; the traffic system clones it onto the road loops.
    write_prefab("TrafficCar", obj("TrafficCar", [
        comp("TrafficCar", speed=9),
        comp("BoxCollider", size=[2, 1.4, 4.2], center=[0, 0.7, 0]),
        comp("DamageManager", HP=60, HitSound=["Hit"], Effect="prefab:TrafficWreck"),
        comp("ModelRenderer", model="traffic_car.gltf", tints=TRAFFIC_COLOURS)],
        tag="TrafficCar", children=[
        mesh("Body", "TrafficBody", position=(0, 0.6, 0), scale=(2, 0.9, 4.2)),
        mesh("Cabin", "CarGlass", position=(0, 1.25, -0.2), scale=(1.7, 0.6, 2))]))


# --- the player's vehicle ------------------------------------------------------------------------

def rotate_cam():
    # The finish camera: circles the vehicle while the mission's end is shown.
    return obj("RotateCam", [comp("FanRotate", speed=0.6, RotateAxis=1)], active=False, children=[
        obj("Camera", [comp("Camera", depth=5)], position=(0, 5, -12), rotation=(18, 0, 0))])


def road_car(n):
    """Road car n: the garage's model (with its look appliers and its finish camera "RotateCam")
    plus what driving it in a mission takes."""
    paints = ["PaintRed", "PaintBlue", "PaintYellow", "PaintGreen", "PaintBlack"]
    have_prefab = os.path.exists(os.path.join(PREFABS, f"Car{n}.json"))
    driving = [
        comp("Rigidbody", mass=1000, freezeRotation=True),
        comp("CarController", drive={"topSpeed": 32, "acceleration": 11, "steerRate": 75}),
        comp("DamageManager", HitSound=["Hit"], Effect="prefab:EnemyWreck",
             OnFireParticle=f"/Vehicles/Car{n}/Fire"),
        comp("CollisionScript"),
        comp("WeaponRack", launchers=[f"/Vehicles/Car{n}/Gun"]),
        comp("PlayerInputController"),
        comp("GetWeaponLauncher", wp=f"/Vehicles/Car{n}/Gun"),
    ]
    extra_children = [
        obj("Gun", [comp("Launcher", munition="prefab:PlayerMissile", fireRate=0.8,
                         lockAngle=35, lockRange=250)], position=(0, 1.6, 2.6)),
        obj("Fire", [comp("ParticleSystem", playOnAwake=False, rate=25, color="#FF6010",
                          lifetime=1, speed=3)], position=(0, 1.4, 1.5)),
        obj("ChaseCam", [comp("Camera", depth=0)], position=(0, 4.5, -10), rotation=(14, 0, 0)),
    ]
    if have_prefab:
        return {"name": f"Car{n}", "prefab": f"Car{n}", "tag": "Player", "active": False,
                "components": driving, "children": extra_children}
    # Stand-in body until the garage's car models are in.
    body = [mesh("Body", paints[n - 1], position=(0, 0.6, 0), scale=(2.2, 0.8, 4.4)),
            mesh("Cabin", "CarGlass", position=(0, 1.25, -0.3), scale=(1.8, 0.6, 2.2))]
    collider = [comp("BoxCollider", size=[2.2, 1.4, 4.4], center=[0, 0.7, 0])]
    return obj(f"Car{n}", collider + driving, body + extra_children + [rotate_cam()], tag="Player",
               active=False)


def fly_bike():
    return obj("FlyBike", [
        comp("Rigidbody", mass=1, useGravity=False),
        comp("BoxCollider", size=[5, 1.2, 5]),
        comp("DamageManager", HitSound=["Hit"], Effect="prefab:PlayerJetWreck",
             OnFireParticle="/FlyBike/Fire"),
        comp("FlightModel", weaponRack="/FlyBike", maxSpeed=45),
        comp("WeaponRack", launchers=["/FlyBike/Missiles", "/FlyBike/Guns"]),
        comp("PlayerController"),
        comp("GetWeaponLauncher", wp="/FlyBike/Missiles"),
        comp("CollisionScript"),
        comp("Plane_Player"),
        comp("ModelRenderer", model="flyer.gltf")], tag="Player", active=False, position=(0, 20, 0),
        children=[
        mesh("Body", "CarBody", scale=(2.2, 0.9, 4.6)),
        mesh("Wings", "Metal", position=(0, 0, -0.4), scale=(6, 0.15, 1.6)),
        mesh("Fan", "Rim", position=(0, 0.6, -1.8), scale=(1.4, 0.1, 1.4), shape=CYLINDER),
        # index 0: missiles ("Fire2"), index 1: guns ("Fire1")
        obj("Missiles", [comp("Launcher", munition="prefab:PlayerMissile", fireRate=1.0,
                              lockAngle=30, lockRange=400)], position=(0, -0.4, 2.6)),
        obj("Guns", [comp("Launcher", munition="prefab:PlayerRound", fireRate=0.12)],
            position=(0, 0, 2.6)),
        obj("Fire", [comp("ParticleSystem", playOnAwake=False, rate=25, color="#FF6010",
                          lifetime=1, speed=3)], position=(0, 0.5, -1)),
        obj("FlightCameras", [comp("FlightCameraSwitcher",
                                   cameras=["/FlyBike/FlightCameras/ChaseCam",
                                            "/FlyBike/FlightCameras/CockpitCam"])],
            active=False, children=[
            # Low behind, so the aircraft sits under what it flies at; the cockpit view is at
            # the nose, ahead of the body (it used to look through the body's top).
            obj("ChaseCam", [comp("Camera", depth=2)], position=(0, 3.4, -13), rotation=(6, 0, 0)),
            obj("CockpitCam", [comp("Camera", depth=2, fieldOfView=70, nearClip=0.2)],
                position=(0, 0.55, 2.6))]),
        rotate_cam()])


# --- the missions ---------------------------------------------------------------------------------

# The missions: assets/missions.json, which the game reads too. Each one's layout gives its start
# pose (x, z, heading), battle crossing, the road corner the route turns at, the task spot, the
# ground and air enemies placed and the spawner cap (0: none); its tasks and countdown come from
# the same entry.
def load_missions():
    with open(os.path.join(ROOT, "assets", "missions.json")) as f:
        table = json.load(f)["missions"]
    missions = []
    for entry in table:
        m = dict(entry["layout"])
        m["start"], m["battle"], m["via"], m["task"] = (tuple(m[k]) for k in ("start", "battle", "via", "task"))
        m["time"] = entry["countdown"]
        m["kills"] = entry["killTarget"]
        m["tasks"] = set(entry["tasks"])
        missions.append(m)
    return missions


MISSIONS = load_missions()

GROUND_OFFSETS = [(30, 0), (-30, 0), (0, 30), (0, -30), (65, 0), (-65, 0), (0, 65), (0, -65),
                  (95, 0), (-95, 0)]


def route_points(m):
    """Checkpoints every so often along the roads: start road to the battle crossing, on to the
    corner, then to the task spot."""
    sx, sz, _ = m["start"]
    pts = []

    def leg(a, b):
        # Along x first, then along z; both legs lie on roads when the ends are crossings or
        # share a road.
        (ax, az), (bx, bz) = a, b
        corner = (bx, az)
        for p, q in ((a, corner), (corner, b)):
            d = abs(q[0] - p[0]) + abs(q[1] - p[1])
            if d == 0:
                continue
            steps = max(1, round(d / 100))
            for i in range(1, steps + 1):
                t = i / steps
                pts.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))

    bx, bz = m["battle"]
    # From the start pose along its own road to the crossing level with the battle.
    if sx == bx or sz == bz:
        leg((sx, sz), (bx, bz))
    else:
        # Start roads run north-south (heading 0/180) or east-west (90/270).
        heading = m["start"][2] % 180
        mid = (sx, bz) if heading == 0 else (bx, sz)
        leg((sx, sz), mid)
        leg(mid, (bx, bz))
    leg((bx, bz), m["via"])
    tx, tz = m["task"]
    vx, vz = m["via"]
    if (tx - vx) % 100 == 0 and (tz - vz) % 100 == 0:
        leg((vx, vz), (tx, tz))
    else:
        pts.append((tx, tz))  # a park spot beside the corner
    # No two consecutive equal points.
    out = []
    for p in pts:
        if not out or out[-1] != p:
            out.append(p)
    return out


def mission(n, m):
    # The city's river is every mission's water, and every mission is led along a route.
    assert {"route", "water"} <= m["tasks"], f"mission {n}: the generator builds a route and water for every mission"
    base = f"/Missions/Mission{n}"
    bx, bz = m["battle"]
    kids = []
    kids.append(obj("Timer", [comp("Timer", timerText="/HUDCanvas/Controls/TimerText",
                                   time=float(m["time"]))]))
    kids.append(obj("BattleCenter", [comp("BattleCenter")], position=(bx, 30, bz)))

    # Enemies: ground cars on the roads round the battle crossing, jets circling above it.
    enemies = []
    for i in range(m["ground"]):
        ox, oz = GROUND_OFFSETS[i]
        enemies.append({"name": f"EnemyCar{i + 1}", "prefab": "EnemyCar",
                        "position": [bx + ox, 1, bz + oz], "rotation": [0, (i * 90) % 360, 0]})
    for i in range(m["air"]):
        a = 2 * math.pi * i / max(1, m["air"])
        enemies.append({"name": f"EnemyJet{i + 1}", "prefab": "EnemyJet",
                        "position": [round(bx + 90 * math.cos(a), 2), 70 + 5 * (i % 3),
                                     round(bz + 90 * math.sin(a), 2)],
                        "rotation": [0, round(-math.degrees(a)) % 360, 0],
                        "scale": [10, 1, 1]})
    kids.append(obj("Enemies", children=enemies))
    total = m["ground"] + m["air"]
    assert total > m["kills"], f"mission {n}: {total} enemies for a target of {m['kills']}"
    if m["cap"]:
        kids.append(obj("JetSpawner", [comp("Spawner", Objectman="prefab:EnemyJet",
                                            timeSpawnMax=900, enemyCount=float(m["cap"]),
                                            radiun=60),
                                       comp("MeshRenderer", mesh=SPHERE, sharedMaterial="EnemyBody")],
                        position=(bx, 40, bz)))

    # Hazards: road blocks at the kerb on the way, mines at the kerb near the battle crossing.
    pts = route_points(m)
    sx, sz, heading = m["start"]
    hazards = []
    prev = (sx, sz)
    for i, (x, z) in enumerate(pts[:5]):
        along_x = z == prev[1]  # this stretch of road runs east-west
        mx, mz = (prev[0] + x) / 2, (prev[1] + z) / 2
        side = 6 if i % 2 == 0 else -6  # at the kerb, clear of the lanes
        hazards.append(obj(f"RoadBlock{i + 1}", [
            comp("BoxCollider"), comp("OnHitPlayer", Damage=100, SoundOnHit=["Hit"]),
            comp("MeshRenderer", mesh=BOX, sharedMaterial="Concrete")],
            position=(mx, 0.6, mz + side) if along_x else (mx + side, 0.6, mz),
            scale=(3, 1.2, 1.2) if along_x else (1.2, 1.2, 3)))
        prev = (x, z)
    for i, (ox, oz) in enumerate([(45, -5.5), (-5.5, -45)]):
        hazards.append(obj(f"Mine{i + 1}", [
            comp("SphereCollider", radius=0.5),
            comp("OnHitPlayer", Damage=150, SoundOnHit=["Hit"]),
            comp("MeshRenderer", mesh=SPHERE, sharedMaterial="Explosion")],
            position=(bx + ox, 0.4, bz + oz), scale=(1.6, 0.8, 1.6)))
    kids.append(obj("Hazards", children=hazards))

    # The homing zone: inside it the player's weapon locks on.
    kids.append(obj("HomingZone", [comp("BoxCollider", isTrigger=True, size=[220, 140, 220]),
                                   comp("PlayerCheck")], position=(bx, 60, bz)))

    # The route, shown one checkpoint at a time, with its arrow: a signpost above the start
    # that turns toward the current checkpoint.
    cps = []
    for i, (x, z) in enumerate(pts):
        cps.append(obj(f"Checkpoint{i + 1}", [
            comp("BoxCollider", isTrigger=True, size=[14, 8, 14]), comp("Checkpoint")],
            position=(x, 4, z), children=[
                mesh("Ring", "Checkpoint", scale=(12, 8, 12), shape=CYLINDER)]))
    tx, tz = m["task"]
    if "parking" in m["tasks"]:
        # Reaching the parking spot (the last checkpoint) brings up the parking bar, which
        # fills from then on. It has no trigger of its own, so it stays up once reached.
        bar = f"{base}/Route/Parking/ParkingCanvas/ParkingBar"
        cps.append(obj("Parking", [comp("Checkpoint")], position=(tx, 0.05, tz), active=False,
                       children=[
            mesh("Zone", "ParkingZone", scale=(8, 0.1, 10)),
            obj("ParkingCanvas", [comp("Canvas", sortingOrder=1, largestUiScale=1.5)], children=[
                # Between the on-screen stick and pedals at any UI scale.
                ui("ParkingBar", (480, 60), (0, 210), anchor=BC, components=[
                    image("#000000A0", "BarBack"),
                    comp("ParkingBar", speed=0.34, inner=f"{bar}/Track/Inner")], children=[
                    # The bar's first child's first child is the fill image.
                    ui("Track", (460, 44), children=[
                        ui("Inner", (460, 44), components=[image("#30C0FF", "BarFill")])]),
                    ui("Label", (480, 60), (0, 60), components=[text("PARKING", 36)])])])]))
    arrow = obj("Arrow", [comp("LookAtTargetController", damping=6)], position=(sx, 9, sz),
                rotation=(0, heading, 0), children=[
        mesh("Shaft", "Checkpoint", position=(0, 0, 0.8), scale=(0.5, 1.2, 0.5),
             rotation=(90, 0, 0), shape=CYLINDER),
        mesh("Head", "Checkpoint", position=(0, 0, 2.2), scale=(1.4, 1.4, 1.4), shape=SPHERE)])
    kids.append(obj("Route", [comp("CheckpointController",
                                   CheckpointsList=[f"{base}/Route/{c['name']}" for c in cps],
                                   Arrow=f"{base}/Route/Arrow")], children=[arrow] + cps))
    if "finish" in m["tasks"]:
        kids.append(obj("Finish", [comp("BoxCollider", isTrigger=True, size=[14, 10, 14]),
                                   comp("CheckLevelComplete")], tag="Finish",
                        position=(tx, 5, tz), children=[
            mesh("Flag", "Finish", position=(0, -4.9, 0), scale=(14, 0.1, 14))]))
    return obj(f"Mission{n}", active=False, children=kids)


def bike_pos():
    poses = []
    for n, m in enumerate(MISSIONS, 1):
        x, z, h = m["start"]
        # On the right-hand lane of its road, facing along it.
        dx, dz = {0: (3.5, 0), 90: (0, -3.5), 180: (-3.5, 0), 270: (0, 3.5)}[h]
        poses.append(obj(f"Pos{n}", position=(x + dx, 0.1, z + dz), rotation=(0, h, 0)))
    return obj("BikePos", children=poses)


def traffic_paths():
    def loop(name, corners):
        return obj(name, [comp("TrafficPath",
                               points=[[float(x), 0.0, float(z)] for x, z in corners])])
    # Clockwise loops, driven on the right-hand lane (3.5 off the road's centre).
    lane = 3.5

    def ring(h):
        return [(-h + lane, -h + lane), (-h + lane, h - lane), (h - lane, h - lane),
                (h - lane, -h + lane)]
    return obj("TrafficPaths", children=[
        loop("OuterRing", ring(300)),
        loop("MiddleRing", ring(200)),
        loop("InnerRing", ring(100)),
        loop("CrossLoop", [(lane, -300 + lane), (lane, 300 - lane), (-lane, 300 - lane),
                           (-lane, -300 + lane)])])


# --- the user interface ----------------------------------------------------------------------------

TL, TR, BL, BR, TC, BC = (0, 1), (1, 1), (0, 0), (1, 0), (0.5, 1), (0.5, 0)


def between(at_reference, at_smallest, size=(1920, 1080), smallest=(1280, 720)):
    """The anchor and position that put an element's centre at `at_reference` on the 1920 x 1080
    reference canvas and at `at_smallest` on the 1280 x 720 canvas of the largest UI scale (both
    from the canvas's lower left), and in proportion between and beyond: for what must move in
    further than its edge allows when the canvas shrinks."""
    anchor, position = [], []
    for p, q, a, b in zip(at_reference, at_smallest, size, smallest):
        f = round((p - q) / (a - b), 7)
        anchor.append(f)
        position.append(round(p - f * a, 3))
    return tuple(anchor), tuple(position)


# The kill counter, and the score popups under it: where they are on the reference canvas, and
# moved in on the smallest, where the clock needs the room.
KILLS_ANCHOR, KILLS_AT = between((1400, 1015), (885, 655))
TARGET_ANCHOR, TARGET_AT = between((1680, 1015), (1140, 655))
# The end panels: centred, and on the smallest canvas low enough to leave the score popups of
# the last kills showing above them.
END_ANCHOR, END_AT = between((960, 540), (640, 282))
# The flight's turn pad, clear of the forward button.
TURN_ANCHOR, TURN_AT = between((560, 140), (540, 140))


def hud():
    controls = ui("Controls", (0, 0), stretch=True, children=[
        ui("Health", (420, 44), (300, -60), anchor=TL, components=[image("#000000A0", "BarBack")],
           children=[ui("Icon", (56, 56), (-250, 0), components=[image("#FFFFFF", "IconHeart")]),
                     ui("Fill", (400, 30), components=[image("#FFFFFF", "HealthFill", imageType=1)])]),
        # The counters say what they count: a small heading over the number.
        ui("Kills", (240, 90), KILLS_AT, anchor=KILLS_ANCHOR, components=[image("#00000080", "Panel")],
           children=[ui("Icon", (56, 56), (-90, 0), components=[image("#FFFFFF", "IconSkull")]),
                     ui("Label", (160, 30), (30, 26), components=[text("Kills", 26, "#C8D2E0")]),
                     ui("Value", (160, 50), (30, -14), components=[text("0", 44)])]),
        ui("Target", (240, 90), TARGET_AT, anchor=TARGET_ANCHOR, components=[image("#00000080", "Panel")],
           children=[ui("Icon", (56, 56), (-90, 0), components=[image("#FFFFFF", "IconTarget")]),
                     ui("Label", (160, 30), (30, 26), components=[text("Target", 26, "#C8D2E0")]),
                     ui("Value", (160, 50), (30, -14), components=[text("0", 44)])]),
        ui("TimerText", (180, 80), (0, -60), anchor=TC, components=[text("0:00", 60)]),
        icon_button("SwitchMode", "IconFly", (-120, 330), BR, size=(170, 170), components=[
            comp("ScaleBtnEffect", enabled=False, targetScale=[1.2, 1.2, 1]),
            button("PT07GamePlay.ChangeMode")]),
        icon_button("Pause", "IconPause", (-80, -170), TR, size=(110, 110),
                    components=[button("PT07GamePlay.Pause")]),
        icon_button("Respawn", "IconBack", (-210, -170), TR, size=(110, 110),
                    components=[button("PT07GamePlay.Respawn")]),
    ])
    # The sticks and buttons for fingers show only while touch is in use.
    bike_controls = ui("BikeControls", (0, 0), stretch=True, active=False, components=[comp("TouchOnly")], children=[
        icon_button("Steer", "Joystick", (220, 220), BL, size=(300, 300), components=[
            comp("VirtualJoystick", horizontalAxis="Horizontal", verticalAxis="Vertical",
                 radius=120)]),
        icon_button("Brake", "ButtonRed", (-330, 130), BR, size=(170, 170), components=[
            comp("TouchButton", buttonName="Brake"), comp("PointerDownCheck", pressState=True)]),
        icon_button("Fire", "IconMissile", (-120, 130), BR, size=(170, 170), components=[
            comp("TouchButton", buttonName="Fire1"), comp("PointerDownCheck", pressState=True)]),
    ])
    fly_controls = ui("FlyControls", (0, 0), stretch=True, active=False, components=[
        comp("FlightHud", flight="/FlyBike", launcher="/FlyBike/Missiles"), comp("TouchOnly")], children=[
        icon_button("Stick", "Joystick", (220, 220), BL, size=(300, 300), components=[
            comp("VirtualJoystick", horizontalAxis="Mouse X", verticalAxis="Mouse Y", radius=120),
            comp("PointerDownCheck")]),
        icon_button("Turn", "Joystick", TURN_AT, TURN_ANCHOR, size=(220, 140), components=[
            comp("VirtualJoystick", horizontalAxis="Horizontal", verticalAxis="Vertical",
                 radius=90),
            comp("PointerDownCheck")]),
        icon_button("Forward", "IconPlay", (-540, 130), BR, size=(150, 150), components=[
            comp("TouchButton", buttonName="Forward"),
            comp("FlyingForward", flight="/FlyBike", speed=15),
            comp("PointerDownCheck", pressState=True)]),
        icon_button("Fire1", "IconFire", (-330, 130), BR, size=(170, 170), components=[
            comp("TouchButton", buttonName="Fire1"), comp("PointerDownCheck", pressState=True)]),
        icon_button("Fire2", "IconMissile", (-120, 130), BR, size=(170, 170), components=[
            comp("TouchButton", buttonName="Fire2"), comp("PointerDownCheck", pressState=True)]),
        icon_button("Camera", "IconSettings", (-330, -170), TR, size=(110, 110), components=[
            comp("TouchButton", buttonName="C"), comp("PointerDownCheck", pressState=True)]),
    ])

    def panel(name, title, title_color, buttons, extra=None, size=(1100, 700), title_y=200,
              position=(0, 0), anchor=None):
        kids = [ui("Title", (size[0] - 100, 120), (0, title_y),
                   components=[text(title, 80, title_color)])]
        kids += extra or []
        kids += buttons
        return ui(name, size, position, anchor=anchor,
                  components=[image("#101828E8", "PanelDark")], children=kids, active=False,
                  scale=(0, 0, 0))

    def end_panel(name, title, title_color, buttons, extra=None):
        return panel(name, title, title_color, buttons, extra, size=(1100, 460), title_y=130,
                     position=END_AT, anchor=END_ANCHOR)

    story = ui("StoryPanel", (1240, 620), components=[
        image("#101828F0", "PanelDark"),
        comp("TextReading", thisText="/HUDCanvas/StoryPanel/Text")], children=[
        ui("Title", (1160, 100), (0, 230), components=[text("MISSION BRIEFING", 64, "#F2C94C")]),
        ui("Text", (1160, 320), (0, 15), components=[text("", 44, alignment=0)]),
        label_button("Start", "START", "PT07GamePlay.StartLevel", (0, -220), color="#27AE60")])
    pause = panel("PausePanel", "PAUSED", "#FFFFFF", [
        label_button("Resume", "RESUME", "PT07GamePlay.Resume", (0, 40), color="#27AE60"),
        label_button("Restart", "RESTART", "PT07GamePlay.Replay", (-190, -140)),
        label_button("Home", "HOME", "PT07GamePlay.GotoMenu", (190, -140), color="#EB5757"),
        # The gear: the options screen over the pause panel.
        ui("Options", (110, 110), (0, -275), components=[
            image("#FFFFFFD0", "IconSettings"), button("OptionsMenu.Open", target="/Options")])])
    failed = end_panel("GameOverPanel", "MISSION FAILED", "#EB5757", [
        label_button("Replay", "REPLAY", "PT07GamePlay.Replay", (-190, -120)),
        label_button("Menu", "MENU", "PT07GamePlay.GotoMenu", (190, -120), color="#EB5757")])
    time_over = end_panel("TimeOverPanel", "TIME OVER", "#F2994A", [
        label_button("Replay", "REPLAY", "PT07GamePlay.Replay", (-190, -120)),
        label_button("Menu", "MENU", "PT07GamePlay.GotoMenu", (190, -120), color="#EB5757")])
    won = end_panel("LevelCompletePanel", "", "#FFFFFF", [
        label_button("Replay", "REPLAY", "PT07GamePlay.Replay", (-360, -120)),
        label_button("Next", "NEXT", "PT07GamePlay.NextLevel", (0, -120), color="#27AE60"),
        label_button("Menu", "MENU", "PT07GamePlay.GotoMenu", (360, -120), color="#EB5757")],
        extra=[ui("Complete", (1000, 140), (0, 70), components=[text("MISSION COMPLETE", 80, "#F2C94C")]),
               ui("Well", (1000, 140), (0, 70), active=False,
                  components=[text("WELL DONE, HERO!", 80, "#F2C94C")])])
    # The display spans the screen, so what is anchored to an edge sits at it on any screen. It
    # fits the 1280 x 720 canvas of a UI scale of 150 %.
    return obj("HUDCanvas", [comp("Canvas", largestUiScale=1.5), comp("RectTransform", size=[0, 0], stretch=True)], children=[
        ui("Map", (240, 240), (150, -230), anchor=TL, components=[
            image("#00000080", "MinimapFrame", raycastTarget=False),
            comp("Minimap", range=250, size=220)]),
        controls, bike_controls, fly_controls,
        # The score popup hangs under the kill counter (kept to the same corner at any UI
        # scale), clear of the end panels that come up while it shows.
        obj("ScoreText", [{"type": "RectTransform", "size": [240, 80], "anchor": list(KILLS_ANCHOR),
                           "pivot": [0.5, 1]}, text("+30", 64, "#F2C94C"), comp("FalseThis")],
            position=(KILLS_AT[0], KILLS_AT[1] - 43, 0), active=False),
        story, pause, failed, time_over, won,
        ui("Fade", (0, 0), stretch=True, components=[
            comp("CanvasGroup", alpha=0, interactable=False, blocksRaycasts=False),
            image("#000000", raycastTarget=False), comp("FadeInOut")]),
    ])


def vehicle_data():
    """The garage's customization tables, the same holder the garage scenes carry: a car model
    reads its stored look through them, and a mission started without the garage first (the
    console's --scene) needs its own."""
    garage = os.path.join(ROOT, "assets", "scenes", "garage_browse.json")
    with open(garage) as f:
        for o in json.load(f)["objects"]:
            if o.get("name") == "VehicleData":
                return o
    raise SystemExit(f"{garage}: no VehicleData holder to copy")


# --- the scene --------------------------------------------------------------------------------------

def scene():
    controller = comp(
        "PT07GamePlay",
        mCam="/RoadCameraRig", flyCam="/FlyBike/FlightCameras",
        trafficSpawner="/RoadCameraRig/TrafficSpawner", map="/HUDCanvas/Map",
        controllesBt="/HUDCanvas/Controls", bikeControlles="/HUDCanvas/BikeControls",
        flyUI="/HUDCanvas/FlyControls", switchModeBt="/HUDCanvas/Controls/SwitchMode",
        flyBike="/FlyBike", normalLight="/NormalLight", rainLight="/RainLight",
        storyPanel="/HUDCanvas/StoryPanel", pausePanel="/HUDCanvas/PausePanel",
        gameOverPanel="/HUDCanvas/GameOverPanel", timeOverPanel="/HUDCanvas/TimeOverPanel",
        levelCompletePanel="/HUDCanvas/LevelCompletePanel", scoreText="/HUDCanvas/ScoreText",
        levelHurdles=[f"/Missions/Mission{n}" for n in range(1, len(MISSIONS) + 1)], rainSky="SkyRain",
        totalEnemyText="/HUDCanvas/Controls/Target/Value",
        killedEnemyText="/HUDCanvas/Controls/Kills/Value", flyImg="IconFly", rideImg="IconDrive",
        healthBar="/HUDCanvas/Controls/Health/Fill", fadeScript="/HUDCanvas/Fade",
        _bus=[f"/Vehicles/Car{n}" for n in range(1, CAR_COUNT + 1)])
    objects = [
        obj("SceneSettings", [comp("SceneSettings", skybox="Sky")]),
        vehicle_data(),
        {"name": "City", "prefab": "City"},
        obj("NormalLight", [comp("Light", intensity=1.1, color="#FFF4E0")], rotation=(50, -30, 0)),
        obj("RainLight", [comp("Light", intensity=0.45, color="#A0B4D0")], rotation=(60, -30, 0),
            active=False, children=[
            obj("Rain", [comp("ParticleSystem", rate=3000, color="#C8D4E8A0", lifetime=1.2,
                              speed=30, aroundCamera=True)], scale=(50, 36, 50))]),
        obj("GamePlay", [controller]),
        # The road rig: an overview of the city; each car carries its own chase camera. The
        # traffic spawner rides on whichever rig is active.
        obj("RoadCameraRig", [comp("Camera", depth=-1)], position=(0, 260, -420),
            rotation=(35, 0, 0), children=[
            obj("TrafficSpawner", [comp("TrafficSystem", carTemplate="prefab:TrafficCar",
                                        paths=[f"/TrafficPaths/{p}" for p in
                                               ("OuterRing", "MiddleRing", "InnerRing", "CrossLoop")],
                                        carCount=14, recycleDelay=4, minSpawnDistance=60)])]),
        traffic_paths(),
        obj("Vehicles", children=[road_car(n) for n in range(1, CAR_COUNT + 1)]),
        fly_bike(),
        bike_pos(),
        obj("TypingSound", [comp("AudioSource", clip="Typing", loop=True, playOnAwake=False)]),
        obj("TimeAlert", [comp("AudioSource", clip="Alarm", loop=True, playOnAwake=False)]),
        obj("Missions", children=[mission(n, m) for n, m in enumerate(MISSIONS, 1)]),
        hud(),
        obj("Options", [comp("OptionsMenu")]),
    ]
    return {"name": "GamePlay",
            "comment": "Generated by scripts/gen_gameplay.py: the city, the player's five road cars "
                       "and flying form, ten missions, the driving display and its panels.",
            "objects": objects}


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        raise SystemExit("usage: gen_gameplay.py [--check]")
    prefabs()
    emit(SCENE, scene())
    stale = []
    for path, text in OUTPUT.items():
        if check:
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(os.path.relpath(path, ROOT))
        else:
            with open(path, "w") as f:
                f.write(text)
    if stale:
        raise SystemExit("not what scripts/gen_gameplay.py writes (run it and commit the result): " +
                         ", ".join(stale))
    print(f"{SCENE}: {len(MISSIONS)} missions" + (", up to date" if check else ""))


if __name__ == "__main__":
    main()
