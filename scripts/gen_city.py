#!/usr/bin/env python3
"""Writes assets/prefabs/City.json: the one city of the missions (ground, a road grid, blocks of
buildings, a river along the north edge). Run it again after changing the layout; the output is
deterministic."""
import json
import os
import random
import sys

random.seed(7)
ROAD = 100          # distance between road centres
HALF = 300          # roads from -HALF to HALF
ROAD_W = 14

def box(name, pos, size, material, tag=None, trigger=False, collider=True):
    o = {"name": name, "position": list(pos), "scale": list(size),
         "components": [{"type": "MeshRenderer", "mesh": 0, "sharedMaterial": material}]}
    if collider:
        o["components"].append({"type": "BoxCollider", "isTrigger": trigger})
    if tag:
        o["tag"] = tag
    return o

children = []
children.append(box("Ground", (0, -0.5, 0), (900, 1, 900), "Grass"))
roads = []
for i, x in enumerate(range(-HALF, HALF + 1, ROAD)):
    roads.append(box(f"RoadNS{i}", (x, 0.02, 0), (ROAD_W, 0.04, 2 * HALF + ROAD_W), "Road", collider=False))
    roads.append(box(f"RoadEW{i}", (0, 0.03, x), (2 * HALF + ROAD_W, 0.04, ROAD_W), "Road", collider=False))
children.append({"name": "Roads", "children": roads})
blocks = []
palette = ["Building1", "Building2", "Building3", "Building4", "Glass"]
n = 0
for bx in range(-HALF, HALF, ROAD):
    for bz in range(-HALF, HALF, ROAD):
        cx, cz = bx + ROAD / 2, bz + ROAD / 2
        # the central block is a park: open space for taking off
        if abs(cx) < ROAD and abs(cz) < ROAD:
            continue
        for ox in (-22, 22):
            for oz in (-22, 22):
                h = random.choice([12, 18, 24, 30, 40, 55])
                w = random.choice([24, 28, 32])
                blocks.append(box(f"Building{n}", (cx + ox, h / 2, cz + oz), (w, h, w), random.choice(palette)))
                n += 1
children.append({"name": "Buildings", "children": blocks})
# The river: a trigger the player must not fall into (tagged "Water").
children.append(box("River", (0, -0.4, HALF + 60), (900, 1.2, 60), "Water", tag="Water", trigger=True))
children.append(box("RiverBed", (0, -2.5, HALF + 60), (900, 1, 60), "Mud"))

# The street furniture (pavements, markings, lamps, trees) is a model the window draws:
# scripts/gen_models.py places it from this layout.
city = {"name": "City",
        "components": [{"type": "ModelRenderer", "model": "city_dressing.gltf", "replaces": False}],
        "children": children}
out = os.path.join(os.path.dirname(__file__), "..", "assets", "prefabs", "City.json")
text = json.dumps(city, indent=1) + "\n"
if sys.argv[1:] == ["--check"]:
    # The tests run the check: the committed city is always this script's output.
    try:
        with open(out) as f:
            same = f.read() == text
    except OSError:
        same = False
    if not same:
        raise SystemExit("assets/prefabs/City.json is not what scripts/gen_city.py writes (run it and commit the result)")
    print(f"{out}: {n} buildings, up to date")
elif sys.argv[1:]:
    raise SystemExit("usage: gen_city.py [--check]")
else:
    with open(out, "w") as f:
        f.write(text)
    print(f"{out}: {n} buildings")
