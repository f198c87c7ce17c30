#!/usr/bin/env python3
"""Writes the game's own models, assets/models/*.gltf (glTF 2.0, one self-contained file each):
the five road cars, the player's flying form, the enemy car and jet, the traffic car. Run it
again after changing a shape; the output is deterministic, and the tests check that the
committed files are what it writes (--check).

Any of these files can be replaced with an artist's model of the same name. What the game relies
on is listed in docs/scene-format.md: +z is the front, +y up, metres; the parts that move are
nodes named WheelFL, WheelFR, WheelRL, WheelRR (each with its origin at the wheel's centre) and
EngineGlow; materials named like a catalogue material (Car1Body, CarGlass, ...) are drawn with
that material, so the garage's paint reaches them; a material named Paint takes the traffic's
colours.

The cars are built to the measures of their prefabs (assets/prefabs/Car1.json ...): the wheels
where the prefab has them, the body inside its collider, the bonnet under the sticker slots."""
import base64
import json
import math
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MODELS = os.path.join(ROOT, "assets", "models")
PREFABS = os.path.join(ROOT, "assets", "prefabs")

# Glowing materials (drawn unlit, in their emissive colour).
GLOW = {"Headlight": (1.0, 0.96, 0.82), "TailLight": (0.85, 0.06, 0.05),
        "EngineGlow": (0.35, 0.75, 1.0), "EnemyGlow": (1.0, 0.45, 0.1),
        "LampGlow": (1.0, 0.93, 0.7)}


def catalog_colours():
    with open(os.path.join(ROOT, "assets", "catalog.json")) as f:
        mats = json.load(f)["materials"]
    out = {}
    for name, m in mats.items():
        c = m.get("color", "#ffffff").lstrip("#")
        rgba = [int(c[i:i + 2], 16) / 255 for i in range(0, len(c), 2)]
        out[name] = (rgba + [1.0])[:4]
    return out


CATALOG = catalog_colours()
# The models' own materials, not in the catalogue.
OWN = {"Armour": [0.16, 0.16, 0.18, 1.0], "Tyre": [0.07, 0.07, 0.07, 1.0],
       "Paint": [0.8, 0.8, 0.8, 1.0],
       "Pavement": [0.62, 0.61, 0.58, 1.0], "Kerb": [0.78, 0.77, 0.74, 1.0],
       "Marking": [0.93, 0.93, 0.9, 1.0], "Trunk": [0.36, 0.25, 0.16, 1.0],
       "Leaves": [0.2, 0.45, 0.18, 1.0], "LeavesDark": [0.13, 0.33, 0.15, 1.0],
       "Wood": [0.55, 0.38, 0.22, 1.0], "PropDark": [0.12, 0.2, 0.16, 1.0],
       "PropRed": [0.75, 0.12, 0.1, 1.0]}


def r4(v):
    return round(v, 4)


class Mesh:
    """Triangles with flat normals, by material."""

    def __init__(self):
        self.parts = {}  # material -> (positions, normals)

    def tri(self, mat, a, b, c, centre=None):
        n = cross(sub(b, a), sub(c, a))
        if centre is not None:
            mid = [(a[i] + b[i] + c[i]) / 3 for i in range(3)]
            if dot(n, sub(mid, centre)) < 0:
                b, c = c, b
                n = [-x for x in n]
        n = norm(n)
        pos, nor = self.parts.setdefault(mat, ([], []))
        for p in (a, b, c):
            pos.append([r4(x) for x in p])
            nor.append([r4(x) for x in n])

    def quad(self, mat, a, b, c, d, centre=None):
        self.tri(mat, a, b, c, centre)
        self.tri(mat, a, c, d, centre)

    def poly(self, mat, pts, centre):
        for i in range(1, len(pts) - 1):
            self.tri(mat, pts[0], pts[i], pts[i + 1], centre)


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def norm(a):
    length = math.sqrt(dot(a, a)) or 1.0
    return [x / length for x in a]


def box(m, mat, centre, size):
    cx, cy, cz = centre
    hx, hy, hz = (s / 2 for s in size)
    v = [[cx + sx * hx, cy + sy * hy, cz + sz * hz] for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    for f in faces:
        m.quad(mat, *[v[i] for i in f], centre=centre)


def extrude(m, mat, profile, half_bottom, half_top, x0=0.0, caps=True):
    """A shape whose side view is the convex polygon `profile` [(z, y)...], across x: half width
    half_bottom at its lowest point, half_top at its highest."""
    ys = [p[1] for p in profile]
    lo, hi = min(ys), max(ys)

    def w(y):
        t = (y - lo) / (hi - lo) if hi > lo else 0
        return half_bottom + (half_top - half_bottom) * t

    right = [[x0 + w(y), y, z] for z, y in profile]
    left = [[x0 - w(y), y, z] for z, y in profile]
    centre = [x0, (lo + hi) / 2, sum(p[0] for p in profile) / len(profile)]
    if caps:
        m.poly(mat, right, centre)
        m.poly(mat, left, centre)
    n = len(profile)
    for i in range(n):
        j = (i + 1) % n
        m.quad(mat, left[i], right[i], right[j], left[j], centre)


def wheel(m, radius, width, tyre, rim="Rim", seg=14):
    """A wheel around its own centre, its axle along x."""
    hw = width / 2
    rr = radius * 0.62
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        p = [(math.cos(a), math.sin(a)) for a in (a0, a1)]
        o = [0, 0, 0]
        # tread
        m.quad(tyre, [-hw, radius * p[0][1], radius * p[0][0]], [hw, radius * p[0][1], radius * p[0][0]],
               [hw, radius * p[1][1], radius * p[1][0]], [-hw, radius * p[1][1], radius * p[1][0]], o)
        for side in (-1, 1):
            x = side * hw
            # sidewall ring, then the rim inside it (a spoke pattern: every other slice darker)
            m.quad(tyre, [x, radius * p[0][1], radius * p[0][0]], [x, radius * p[1][1], radius * p[1][0]],
                   [x, rr * p[1][1], rr * p[1][0]], [x, rr * p[0][1], rr * p[0][0]], o)
            hub = [x * 0.6, 0, 0]
            m.tri(rim if i % 2 == 0 else "PaintBlack", [x * 0.9, rr * p[0][1], rr * p[0][0]],
                  [x * 0.9, rr * p[1][1], rr * p[1][0]], hub, [0, 0, 0] if side > 0 else [0, 0, 0])


# --- glTF writing ----------------------------------------------------------------------------

def write_gltf(name, nodes_spec):
    """nodes_spec: [(node name, translation, Mesh or None, [child specs])]."""
    buf = bytearray()
    views, accessors, meshes, nodes, materials = [], [], [], [], []
    mat_index = {}

    def material(mname):
        if mname not in mat_index:
            mat = {"name": mname}
            if mname in GLOW:
                mat["emissiveFactor"] = [r4(c) for c in GLOW[mname]]
                colour = list(GLOW[mname]) + [1.0]
            else:
                colour = CATALOG.get(mname) or OWN[mname]
            mat["pbrMetallicRoughness"] = {"baseColorFactor": [r4(c) for c in colour],
                                           "metallicFactor": 0.1, "roughnessFactor": 0.6}
            if colour[3] < 1:
                mat["alphaMode"] = "BLEND"
            mat_index[mname] = len(materials)
            materials.append(mat)
        return mat_index[mname]

    def add_floats(values, kind):
        while len(buf) % 4:
            buf.append(0)
        offset = len(buf)
        flat = [x for v in values for x in v]
        buf.extend(struct.pack("<%df" % len(flat), *flat))
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(flat) * 4})
        acc = {"bufferView": len(views) - 1, "componentType": 5126, "count": len(values), "type": kind}
        if kind == "VEC3":
            acc["min"] = [min(v[i] for v in values) for i in range(3)]
            acc["max"] = [max(v[i] for v in values) for i in range(3)]
        accessors.append(acc)
        return len(accessors) - 1

    def add_indices(indices):
        while len(buf) % 4:
            buf.append(0)
        offset = len(buf)
        buf.extend(struct.pack("<%dI" % len(indices), *indices))
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(indices) * 4})
        accessors.append({"bufferView": len(views) - 1, "componentType": 5125, "count": len(indices),
                          "type": "SCALAR"})
        return len(accessors) - 1

    def add_mesh(m, mesh_name):
        prims = []
        for mname in sorted(m.parts):
            pos, nor = m.parts[mname]
            # Corners shared by faces of one normal are one vertex.
            seen, upos, unor, indices = {}, [], [], []
            for p, n in zip(pos, nor):
                key = (tuple(p), tuple(n))
                if key not in seen:
                    seen[key] = len(upos)
                    upos.append(p)
                    unor.append(n)
                indices.append(seen[key])
            prims.append({"attributes": {"POSITION": add_floats(upos, "VEC3"),
                                         "NORMAL": add_floats(unor, "VEC3")},
                          "indices": add_indices(indices),
                          "material": material(mname)})
        meshes.append({"name": mesh_name, "primitives": prims})
        return len(meshes) - 1

    def add_node(spec):
        nname, translation, mesh, children = spec
        node = {"name": nname}
        if translation and any(translation):
            node["translation"] = [r4(t) for t in translation]
        if mesh is not None:
            node["mesh"] = add_mesh(mesh, nname)
        index = len(nodes)
        nodes.append(node)
        kids = [add_node(c) for c in children]
        if kids:
            node["children"] = kids
        return index

    roots = [add_node(s) for s in nodes_spec]
    doc = {
        "asset": {"version": "2.0", "generator": "skyshift scripts/gen_models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": roots}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(buf),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(buf)).decode()}],
    }
    return json.dumps(doc, indent=1, sort_keys=False) + "\n"


# --- the cars ---------------------------------------------------------------------------------

def prefab_measures(n):
    with open(os.path.join(PREFABS, f"Car{n}.json")) as f:
        car = json.load(f)
    found = {}

    def walk(o):
        found[o["name"]] = o
        for c in o.get("children", []):
            walk(c)
    walk(car)
    shell, cabin = found["Shell"], found["Cabin"]
    wheel_fl, tyre = found["WheelFL"], found["WheelFL"]["children"][0]
    return {
        "shell": (shell["position"], shell["scale"]),
        "cabin": (cabin["position"], cabin["scale"]),
        "wheel": (abs(wheel_fl["position"][0]), wheel_fl["position"][1], abs(wheel_fl["position"][2]),
                  tyre["scale"][0] / 2, tyre["scale"][1] * 2),
    }


# Each car's side view: how far its nose and tail slope, its cabin's slopes (front, back) and a
# few extras, so that the five read as a hatch, a saloon, a coupe, a ranger and a hauler.
STYLES = {
    1: {"nose": 0.35, "tail": 0.12, "screen": 0.55, "rear": 0.15, "spoiler": True},
    2: {"nose": 0.45, "tail": 0.35, "screen": 0.6, "rear": 0.5, "stripe": True},
    3: {"nose": 0.7, "tail": 0.3, "screen": 0.55, "rear": 0.65, "wing": True},
    4: {"nose": 0.2, "tail": 0.1, "screen": 0.35, "rear": 0.1, "rack": True, "bullbar": True},
    5: {"nose": 0.3, "tail": 0.05, "screen": 0.45, "rear": 0.05, "bed": True},
}


def car(n):
    me = prefab_measures(n)
    st = STYLES[n]
    paint, tyre = f"Car{n}Body", f"Car{n}Tyre"
    (sp, ss), (cp, cs) = me["shell"], me["cabin"]
    wx, wy, wz, wr, ww = me["wheel"]
    body = Mesh()
    # The lower body: bumper to bumper, its top the bonnet line of the prefab's shell.
    bottom, top = sp[1] - ss[1] / 2 + 0.08, sp[1] + ss[1] / 2
    front, back = ss[2] / 2, -ss[2] / 2
    h = top - bottom
    profile = [(back, bottom + 0.05), (front - 0.05, bottom + 0.05), (front, bottom + h * 0.45),
               (front - st["nose"], top), (back + st["tail"], top), (back, bottom + h * 0.6)]
    extrude(body, paint, profile, ss[0] / 2, ss[0] / 2 - 0.06)
    # Bumpers, front and back, and a dark sill between the wheels.
    box(body, "PaintBlack", (0, bottom + 0.1, front - 0.04), (ss[0] + 0.02, 0.16, 0.12))
    box(body, "PaintBlack", (0, bottom + 0.1, back + 0.04), (ss[0] + 0.02, 0.16, 0.12))
    for side in (-1, 1):
        box(body, "PaintBlack", (side * (ss[0] / 2 - 0.03), bottom + 0.05, 0), (0.1, 0.1, 2 * wz - 2 * wr - 0.1))
    # Wheel arches: dark boxes the wheels sit in.
    for sz in (-1, 1):
        for sx in (-1, 1):
            box(body, "PaintBlack", (sx * (ss[0] / 2 - 0.02), wy + wr * 0.35, sz * wz), (0.06, wr * 0.9, wr * 2.2))
    if st.get("stripe"):
        box(body, "PaintWhite", (0, top + 0.005, front / 2), (0.35, 0.01, front - st["nose"] - 0.05))
    if st.get("bullbar"):
        box(body, "Metal", (0, bottom + 0.25, front + 0.08), (ss[0] * 0.8, 0.35, 0.08))
    if st.get("bed"):
        for side in (-1, 1):
            box(body, "Metal", (side * (ss[0] / 2 - 0.05), top + 0.17, -1.4), (0.08, 0.35, 2.0))
        box(body, "Metal", (0, top + 0.17, back + 0.06), (ss[0] - 0.05, 0.35, 0.08))
    # The cabin: glass all round, a roof in the body's paint, pillars.
    cabin = Mesh()
    cbot, ctop = top - 0.01, cp[1] + cs[1] / 2
    cf, cb = cp[2] + cs[2] / 2, cp[2] - cs[2] / 2
    roof_f, roof_b = cf - st["screen"], cb + st["rear"]
    glass_profile = [(cb, cbot), (cf, cbot), (roof_f, ctop - 0.05), (roof_b, ctop - 0.05)]
    extrude(cabin, "CarGlass", glass_profile, cs[0] / 2, cs[0] / 2 - 0.12)
    roof = [(roof_b - 0.02, ctop - 0.06), (roof_f + 0.02, ctop - 0.06), (roof_f - 0.02, ctop), (roof_b + 0.02, ctop)]
    extrude(cabin, paint, roof, cs[0] / 2 - 0.1, cs[0] / 2 - 0.13)
    # Pillars along the windscreen's and the rear window's slopes, just outside the glass.
    for side in (-1, 1):
        x = side * (cs[0] / 2 - 0.06)
        extrude(cabin, paint, [(cb - 0.01, cbot), (cb + 0.13, cbot), (roof_b + 0.1, ctop - 0.04), (roof_b - 0.03, ctop - 0.04)],
                0.035, 0.035, x0=x - side * 0.0)
        extrude(cabin, paint, [(cf - 0.1, cbot), (cf + 0.01, cbot), (roof_f + 0.03, ctop - 0.04), (roof_f - 0.07, ctop - 0.04)],
                0.035, 0.035, x0=x - side * 0.04)
    if st.get("spoiler"):
        box(cabin, "PaintBlack", (0, ctop + 0.03, roof_b - 0.1), (cs[0] * 0.9, 0.06, 0.3))
    if st.get("rack"):
        box(cabin, "Metal", (0, ctop + 0.05, (roof_f + roof_b) / 2), (cs[0] * 0.85, 0.06, (roof_f - roof_b) * 0.9))
    if st.get("wing"):
        box(cabin, "PaintBlack", (0, top + 0.33, back + 0.25), (ss[0] * 0.95, 0.06, 0.4))
        for side in (-1, 1):
            box(cabin, "PaintBlack", (side * 0.6, top + 0.15, back + 0.25), (0.06, 0.3, 0.12))
    lights = Mesh()
    ly = bottom + h * 0.62
    for side in (-1, 1):
        box(lights, "Headlight", (side * (ss[0] / 2 - 0.3), ly, front - 0.02 - (st["nose"] * 0.2)), (0.36, 0.12, 0.05))
        box(lights, "TailLight", (side * (ss[0] / 2 - 0.25), ly, back + 0.0), (0.3, 0.1, 0.05))
    wheels = []
    for nm, sx, sz in (("WheelFL", -1, 1), ("WheelFR", 1, 1), ("WheelRL", -1, -1), ("WheelRR", 1, -1)):
        w = Mesh()
        wheel(w, wr, ww * 1.6, tyre)
        wheels.append((nm, (sx * wx, wy, sz * wz), w, []))
    return write_gltf(f"Car{n}", [("Car", None, None, [
        ("Body", None, body, []), ("Cabin", None, cabin, []), ("Lights", None, lights, [])] + wheels)])


def traffic_car():
    """Traffic: a plain saloon in "Paint" (the traffic's prefab gives its colours)."""
    body, cabin, lights = Mesh(), Mesh(), Mesh()
    profile = [(-2.1, 0.3), (2.05, 0.3), (2.1, 0.65), (1.6, 0.95), (-1.8, 0.95), (-2.1, 0.7)]
    extrude(body, "Paint", profile, 0.98, 0.92)
    box(body, "PaintBlack", (0, 0.36, 2.06), (1.98, 0.16, 0.1))
    box(body, "PaintBlack", (0, 0.36, -2.06), (1.98, 0.16, 0.1))
    extrude(cabin, "CarGlass", [(-1.3, 0.94), (0.9, 0.94), (0.35, 1.45), (-0.95, 1.45)], 0.85, 0.72)
    extrude(cabin, "Paint", [(-0.97, 1.44), (0.37, 1.44), (0.33, 1.5), (-0.93, 1.5)], 0.74, 0.72)
    for side in (-1, 1):
        box(lights, "Headlight", (side * 0.65, 0.72, 2.08), (0.36, 0.12, 0.05))
        box(lights, "TailLight", (side * 0.7, 0.75, -2.1), (0.3, 0.1, 0.05))
    wheels = []
    for nm, sx, sz in (("WheelFL", -1, 1), ("WheelFR", 1, 1), ("WheelRL", -1, -1), ("WheelRR", 1, -1)):
        w = Mesh()
        wheel(w, 0.34, 0.24, "Tyre")
        wheels.append((nm, (sx * 0.9, 0.34, sz * 1.35), w, []))
    return write_gltf("TrafficCar", [("Car", None, None, [
        ("Body", None, body, []), ("Cabin", None, cabin, []), ("Lights", None, lights, [])] + wheels)])


def enemy_car():
    """The enemy's armoured car: dark red, wedge-nosed, a gun turret on its roof."""
    body, cabin, lights = Mesh(), Mesh(), Mesh()
    profile = [(-2.2, 0.3), (2.0, 0.3), (2.2, 0.55), (1.4, 1.05), (-2.0, 1.1), (-2.2, 0.8)]
    extrude(body, "EnemyBody", profile, 1.1, 1.0)
    for z in (-1.2, 0.0, 1.2):
        box(body, "Armour", (0, 1.1, z), (1.9, 0.06, 0.5))
    extrude(cabin, "CarGlass", [(-1.2, 1.05), (0.9, 1.05), (0.5, 1.4), (-1.0, 1.4)], 0.9, 0.8)
    box(cabin, "Armour", (0, 1.5, -0.3), (0.9, 0.22, 1.0))
    box(cabin, "Armour", (0, 1.55, 0.6), (0.14, 0.14, 1.4))
    for side in (-1, 1):
        box(lights, "EnemyGlow", (side * 0.7, 0.7, 2.16), (0.4, 0.08, 0.05))
        box(lights, "TailLight", (side * 0.8, 0.8, -2.2), (0.3, 0.1, 0.05))
        box(body, "Armour", (side * 1.08, 0.55, 0), (0.08, 0.35, 3.0))
    wheels = []
    for nm, sx, sz in (("WheelFL", -1, 1), ("WheelFR", 1, 1), ("WheelRL", -1, -1), ("WheelRR", 1, -1)):
        w = Mesh()
        wheel(w, 0.45, 0.34, "Tyre")
        wheels.append((nm, (sx * 1.0, 0.45, sz * 1.4), w, []))
    return write_gltf("EnemyCar", [("Car", None, None, [
        ("Body", None, body, []), ("Cabin", None, cabin, []), ("Lights", None, lights, [])] + wheels)])


# --- aircraft ---------------------------------------------------------------------------------

def fuselage(m, mat, length, radius, nose, tail_radius, seg=10, z0=0.0):
    """A body of revolution along z: a pointed nose, a straight middle, a narrower tail."""
    rings = [(-length / 2, tail_radius), (-length / 2 + length * 0.25, radius), (length / 2 - nose, radius),
             (length / 2 - nose * 0.4, radius * 0.55), (length / 2, 0.05)]
    centre = [0, 0, z0]
    for k in range(len(rings) - 1):
        (za, ra), (zb, rb) = rings[k], rings[k + 1]
        for i in range(seg):
            a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
            p = lambda r, a, z: [r * math.cos(a), r * math.sin(a) * 0.62, z + z0]
            m.quad(mat, p(ra, a0, za), p(ra, a1, za), p(rb, a1, zb), p(rb, a0, zb), centre)
    back = [[tail_radius * math.cos(2 * math.pi * i / seg), tail_radius * math.sin(2 * math.pi * i / seg) * 0.8,
             -length / 2 + z0] for i in range(seg)]
    m.poly(mat, back, [0, 0, z0 + 1])


def wing(m, mat, root_z, root_chord, tip_z, tip_chord, span, y=0.0, thick=0.12, dihedral=0.0):
    """A wing pair: root at x 0 (leading edge at root_z), tips at x +-span/2."""
    for side in (-1, 1):
        tx = side * span / 2
        ty = y + dihedral
        root = [(root_z, y - thick / 2), (root_z, y + thick / 2), (root_z - root_chord, y + thick / 4), (root_z - root_chord, y - thick / 4)]
        tip = [(tip_z, ty - thick / 4), (tip_z, ty + thick / 4), (tip_z - tip_chord, ty + thick / 8), (tip_z - tip_chord, ty - thick / 8)]
        r = [[0, yy, z] for z, yy in root]
        t = [[tx, yy, z] for z, yy in tip]
        centre = [tx / 2, y, (root_z + tip_z - root_chord / 2 - tip_chord / 2) / 2]
        for i in range(4):
            j = (i + 1) % 4
            m.quad(mat, r[i], r[j], t[j], t[i], centre)
        m.poly(mat, t, centre)


def fin(m, mat, z, chord, tip_chord, height, x=0.0, y=0.0, sweep=0.6, thick=0.08, cant=0.0):
    base = [[x - thick, y, z], [x + thick, y, z], [x + thick, y, z - chord], [x - thick, y, z - chord]]
    tx = x + cant
    top = [[tx - thick / 2, y + height, z - sweep], [tx + thick / 2, y + height, z - sweep],
           [tx + thick / 2, y + height, z - sweep - tip_chord], [tx - thick / 2, y + height, z - sweep - tip_chord]]
    # Inside the fin whatever its cant and sweep: the mean of its corners.
    centre = [sum(p[k] for p in base + top) / 8 for k in range(3)]
    for i in range(4):
        j = (i + 1) % 4
        m.quad(mat, base[i], base[j], top[j], top[i], centre)
    m.poly(mat, top, centre)


def canopy(m, mat, z, length, width, height, y, seg=8):
    """A bubble: half an ellipsoid on top of the fuselage."""
    rings = 4
    centre = [0, y, z]
    for k in range(rings):
        t0, t1 = math.pi * k / rings, math.pi * (k + 1) / rings
        for i in range(seg):
            a0, a1 = math.pi * i / seg, math.pi * (i + 1) / seg

            def p(t, a):
                return [width / 2 * math.sin(t) * math.cos(a), y + height * math.sin(t) * math.sin(a),
                        z + length / 2 * math.cos(t)]
            m.quad(mat, p(t0, a0), p(t0, a1), p(t1, a1), p(t1, a0), [0, y - 1, z])


def flyer():
    """The player's flying form: a sleek fighter in the car's red, swept wings, twin engines."""
    body, glass, glow = Mesh(), Mesh(), Mesh()
    fuselage(body, "CarBody", 4.8, 0.55, 1.6, 0.4)
    wing(body, "Metal", 0.6, 2.0, -0.9, 0.8, 6.0, y=-0.1)
    wing(body, "Metal", -1.5, 0.9, -2.1, 0.5, 2.6, y=0.05, thick=0.08)
    for side in (-1, 1):
        fin(body, "CarBody", -1.3, 0.9, 0.4, 0.75, x=side * 0.38, y=0.15, sweep=0.55, cant=side * 0.3)
        box(body, "Metal", (side * 0.42, -0.2, -1.5), (0.36, 0.36, 1.6))
    box(body, "PaintBlack", (0, -0.42, 0.3), (0.5, 0.12, 2.2))
    canopy(glass, "CarGlass", 0.9, 1.5, 0.7, 0.45, 0.3)
    for side in (-1, 1):
        box(glow, "EngineGlow", (side * 0.42, -0.2, -0.2), (0.22, 0.22, 0.4))
    return write_gltf("Flyer", [("Flyer", None, None, [
        ("Body", None, body, []), ("Canopy", None, glass, []),
        ("EngineGlow", (0, 0, -2.3), glow, [])])])


def enemy_jet():
    """The enemy's jet: a dark delta with twin tails and an orange exhaust."""
    body, glass, glow = Mesh(), Mesh(), Mesh()
    fuselage(body, "EnemyBody", 5.2, 0.45, 1.8, 0.35)
    wing(body, "EnemyBody", 0.8, 3.2, -1.6, 0.6, 7.0, y=-0.05)
    for side in (-1, 1):
        fin(body, "Armour", -1.2, 1.1, 0.5, 1.0, x=side * 0.5, y=0.1, sweep=0.8, cant=side * 0.35)
        box(body, "Armour", (side * 2.6, -0.15, -0.9), (0.12, 0.12, 1.4))
    canopy(glass, "CarGlass", 1.2, 1.2, 0.6, 0.35, 0.25)
    box(glow, "EnemyGlow", (0, 0, -0.2), (0.5, 0.4, 0.4))
    return write_gltf("EnemyJet", [("Jet", None, None, [
        ("Body", None, body, []), ("Canopy", None, glass, []),
        ("EngineGlow", (0, 0, -2.6), glow, [])])])


# --- the city's street furniture ------------------------------------------------------------

def city_dressing():
    """Pavements with kerbs round every block, lane markings and crossings on the roads, street
    lamps, trees and a few props, all placed from the city's layout (assets/prefabs/City.json):
    nothing stands on a road or in a building. Drawing only: no colliders."""
    import random
    rnd = random.Random(21)
    with open(os.path.join(PREFABS, "City.json")) as f:
        city = json.load(f)
    parts = {c["name"]: c for c in city["children"]}
    ns = sorted(r["position"][0] for r in parts["Roads"]["children"] if r["name"].startswith("RoadNS"))
    ew = sorted(r["position"][2] for r in parts["Roads"]["children"] if r["name"].startswith("RoadEW"))
    road_w = parts["Roads"]["children"][0]["scale"][0]
    half_len = parts["Roads"]["children"][0]["scale"][2] / 2
    buildings = [(b["position"][0], b["position"][2], b["scale"][0] / 2, b["scale"][2] / 2)
                 for b in parts["Buildings"]["children"]]
    # In tiles of two blocks by two, each a node of its own, so that the window draws only the
    # tiles in view (and those casting shadows into it).
    tiles = {}

    def tile(x, z):
        k = (min(2, max(0, int((x + 300) // 200))), min(2, max(0, int((z + 300) // 200))))
        return tiles.setdefault(k, {"Pavements": Mesh(), "Markings": Mesh(), "Lamps": Mesh(),
                                    "DetailTrees": Mesh(), "DetailProps": Mesh()})
    hw = road_w / 2
    walk = 4.0    # pavement width
    top = 0.14    # pavement height
    # Pavements and kerbs: a ring inside every block, along the road edges.
    for x0, x1 in zip(ns, ns[1:]):
        for z0, z1 in zip(ew, ew[1:]):
            ax, bx, az, bz = x0 + hw, x1 - hw, z0 + hw, z1 - hw
            cx, cz, lx, lz = (ax + bx) / 2, (az + bz) / 2, bx - ax, bz - az
            t_ = tile(cx, cz)
            pave, lamps, trees, props = t_["Pavements"], t_["Lamps"], t_["DetailTrees"], t_["DetailProps"]
            for (px, pz, sx, sz) in ((cx, az + walk / 2, lx, walk), (cx, bz - walk / 2, lx, walk),
                                     (ax + walk / 2, cz, walk, lz - 2 * walk), (bx - walk / 2, cz, walk, lz - 2 * walk)):
                box(pave, "Pavement", (px, top / 2, pz), (sx, top, sz))
            k = 0.3
            for (px, pz, sx, sz) in ((cx, az + k / 2, lx, k), (cx, bz - k / 2, lx, k),
                                     (ax + k / 2, cz, k, lz), (bx - k / 2, cz, k, lz)):
                box(pave, "Kerb", (px, (top + 0.02) / 2, pz), (sx, top + 0.02, sz))
            park = abs(cx) < 100 and abs(cz) < 100
            # Lamps along the four sides, on the pavement, 1 m from the kerb.
            step = 30.0
            n = int(lx // step)
            for i in range(n):
                t = ax + (i + 0.5) * lx / n
                for (px, pz, face) in ((t, az + 1.0, -1), (t, bz - 1.0, 1)):
                    lamp(lamps, px, pz, (0, face))
                u = az + (i + 0.5) * lz / n
                for (px, pz, face) in ((ax + 1.0, u, -1), (bx - 1.0, u, 1)):
                    lamp(lamps, px, pz, (face, 0))
            # Trees: between the lamps on the pavement's inner half; the park full of them.
            for i in range(n):
                if rnd.random() < 0.45:
                    t = ax + (i + 1.0) * lx / n
                    if t < bx - 3:
                        tree(trees, t, az + walk - 1.2, rnd)
                if rnd.random() < 0.45:
                    u = az + (i + 1.0) * lz / n
                    if u < bz - 3:
                        tree(trees, ax + walk - 1.2, u, rnd)
            if park:
                for _ in range(14):
                    tree(trees, rnd.uniform(ax + 8, bx - 8), rnd.uniform(az + 8, bz - 8), rnd)
                for _ in range(3):
                    bench(props, rnd.uniform(ax + 10, bx - 10), az + walk + 1.2)
            # A bin and a hydrant by two corners of each block.
            box(props, "PropDark", (ax + 2.0, 0.55 + top, az + 2.0), (0.5, 0.8, 0.5))
            hydrant(props, bx - 2.0, bz - 2.0)
    # Lane markings: a dashed centre line on every road, crossings before every junction.
    y = 0.065
    def dash(x, z, sx, sz):
        tile(x, z)["Markings"].quad("Marking", [x - sx / 2, y, z - sz / 2], [x + sx / 2, y, z - sz / 2],
                   [x + sx / 2, y, z + sz / 2], [x - sx / 2, y, z + sz / 2], [x, y - 1, z])
    junctions = ew
    for x in ns:
        z = -half_len
        while z < half_len:
            if min(abs(z - j) for j in junctions) > hw + 5:
                dash(x, z, 0.25, 3.0)
            z += 7.0
    for z in ew:
        x = -half_len
        while x < half_len:
            if min(abs(x - j) for j in ns) > hw + 5:
                dash(x, z, 3.0, 0.25)
            x += 7.0
    for x in ns:
        for z in ew:
            for side in (-1, 1):
                for k in range(7):
                    off = -hw + 1.5 + k * 1.8
                    dash(x + off, z + side * (hw + 2.2), 0.7, 3.0)   # across the road going north-south
                    dash(x + side * (hw + 2.2), z + off, 3.0, 0.7)   # and east-west
    return write_gltf("CityDressing", [("Dressing", None, None, [
        (f"Tile{tx}{tz}", None, None, [(kind, None, mesh, []) for kind, mesh in parts.items()])
        for (tx, tz), parts in sorted(tiles.items())])])


def lamp(m, x, z, facing):
    """A street lamp: a pole, an arm over the road, a glowing head."""
    fx, fz = facing
    box(m, "Metal", (x, 0.14 + 3.5, z), (0.16, 7.0, 0.16))
    box(m, "Metal", (x + fx * 0.8, 7.05, z + fz * 0.8), (0.12 + abs(fx) * 1.6, 0.1, 0.12 + abs(fz) * 1.6))
    box(m, "LampGlow", (x + fx * 1.5, 6.93, z + fz * 1.5), (0.5, 0.14, 0.5))


def tree(m, x, z, rnd):
    h = rnd.uniform(3.5, 6.0)
    r = rnd.uniform(1.3, 2.2)
    leaves = "Leaves" if rnd.random() < 0.6 else "LeavesDark"
    box(m, "Trunk", (x, h * 0.3, z), (0.3, h * 0.6, 0.3))
    # The crown: an octahedron stretched upward.
    c = [x, h * 0.72, z]
    pts = [[x + r, c[1], z], [x, c[1], z + r], [x - r, c[1], z], [x, c[1], z - r]]
    topp, bottom = [x, c[1] + r * 1.2, z], [x, c[1] - r * 0.7, z]
    for i in range(4):
        a, b = pts[i], pts[(i + 1) % 4]
        m.tri(leaves, a, b, topp, c)
        m.tri(leaves, a, b, bottom, c)


def bench(m, x, z):
    box(m, "Wood", (x, 0.6, z), (1.8, 0.08, 0.5))
    box(m, "Wood", (x, 0.95, z + 0.23), (1.8, 0.4, 0.06))
    for sx in (-0.8, 0.8):
        box(m, "PropDark", (x + sx, 0.37, z), (0.08, 0.46, 0.45))


def hydrant(m, x, z):
    box(m, "PropRed", (x, 0.55, z), (0.3, 0.8, 0.3))
    box(m, "PropRed", (x, 0.6, z), (0.5, 0.12, 0.12))


# --- output ----------------------------------------------------------------------------------

def outputs():
    out = {f"car{n}.gltf": car(n) for n in range(1, 6)}
    out["traffic_car.gltf"] = traffic_car()
    out["enemy_car.gltf"] = enemy_car()
    out["flyer.gltf"] = flyer()
    out["enemy_jet.gltf"] = enemy_jet()
    out["city_dressing.gltf"] = city_dressing()
    return out


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        raise SystemExit("usage: gen_models.py [--check]")
    files = outputs()
    stale = []
    os.makedirs(MODELS, exist_ok=True)
    for name, text in files.items():
        path = os.path.join(MODELS, name)
        if check:
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(name)
        else:
            with open(path, "w") as f:
                f.write(text)
    if stale:
        raise SystemExit("assets/models: not what scripts/gen_models.py writes (run it and commit the "
                         "result): " + ", ".join(stale))
    print(f"{MODELS}: {len(files)} models" + (", up to date" if check else ""))


if __name__ == "__main__":
    main()
