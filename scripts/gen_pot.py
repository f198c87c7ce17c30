#!/usr/bin/env python3
"""Writes assets/locale/skyshift.pot: every text a player reads, in English, for the translators.

    scripts/gen_pot.py            writes it
    scripts/gen_pot.py --check    exits 1 when the committed file differs (a test runs this)

The texts come from the Text components of the scenes and prefabs, the missions' briefings (with
their numbers put in, as the game shows them) and the C++ sources: Tr("..."), TrPlural("...",
"...", n), Fill(Tr("..."), ...) and SKY_TEXT("...") for texts drawn later. NOTES below are the
translators' notes, written into the file as "#." comments."""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "locale" / "skyshift.pot"

# Texts that need a word for whoever translates them.
NOTES = {
    "This will be unlock after unlocking previous car.":
        "The English is the game's own, odd grammar included: translate the meaning (this car "
        "opens once the car before it is open).",
    "This will be unlock after %d hour.":
        "%d is the number of hours until the car opens (1 to 24); keep %d.",
    "+%d coins": "Coins won on the daily wheel; %d is the number (at least 10). Keep %d.",
    "{} was on {}: that now has {}.":
        "Options, after a rebinding: a key (or pad button) name, the action that had it, and "
        "the key that action has now. Keep the three {} in this order.",
    "{} is kept for the menus.": "{} is a key name (Escape, Return...); keep {}.",
    "{}  {} m": "A locked target: its kind (Enemy jet) and its distance in metres. Keep both {}.",
    "battle area {} m":
        "Under NO HOMING, outside the mission's battle area (where the missiles home): how far "
        "it is, in metres. Keep {}.",
    "battle {}": "On an arrow at the screen's edge pointing to the battle area; {} is its "
                 "distance in metres. Keep it short and keep {}.",
    "Speed {}": "The aircraft's speed (a number); keep {}.",
    "Height {}": "The aircraft's height (a number); keep {}.",
    "Ammo {}": "Rounds left (a number); keep {}.",
    "RATE US": "A button on a small menu button: keep it short.",
    "Press once for held controls":
        "Accessibility: cruise and fire switch on with one press and off with the next, "
        "instead of being held.",
    "Music and ambience": "The volume of the music and the looping background sounds.",
    "Colour-blind-safe palette":
        "Markers in colours colour-blind players tell apart, and in shapes as well.",
    "Accelerate / climb": "A key binding: the same key drives the car forward and climbs in the "
                          "air.",
    "Brake / dive": "A key binding: brakes the car, dives in the air.",
    "PRIVACY": "A main-menu button.",
    "SKYSHIFT": "The game's name: leave it as it is.",
    "PARKING": "Over the bar that fills while the car stands on the parking spot.",
    "Kills": "In play, beside a number: the enemies destroyed so far.",
    "Target": "In play, beside a number: how many enemies the mission asks for.",
    "HOME": "Pause panel and daily wheel: back to the main menu.",
    "MENU": "After a mission: back to the main menu.",
    "REPLAY": "After a lost mission: play it again.",
    "NEXT": "After a won mission: on to the next mission.",
    "LOCKED": "On a mission's button in the mission list: not open yet.",
    "SPIN": "The daily wheel's button.",
    "HATCH": "A car's name in the garage, after its body style (a hatchback).",
    "SALOON": "A car's name in the garage, after its body style (a saloon, a sedan).",
    "COUPE": "A car's name in the garage, after its body style (a coupé).",
    "RANGER": "A car's name in the garage (an off-roader): a name, kept as it is unless your "
              "players would not read it.",
    "HAULER": "A car's name in the garage, after its body style (a small van, a hauler).",
    "HOMING": "Beside the missile count: the missiles steer to the locked target.",
    "NO HOMING": "Beside the missile count: the missiles fly straight.",
    "Left": "A key binding: steers left (the first of the left keys).",
    "Right": "A key binding: steers right (the first of the right keys).",
    "Turn left": "A key binding: a second key that turns left.",
    "Turn right": "A key binding: a second key that turns right.",
    "Cruise forward": "A key binding: held, the car or aircraft keeps going forward.",
    "On": "A switch's value in the options.",
    "Off": "A switch's value in the options; also the frame-rate cap when there is none.",
    "System": "The language choice: follow the system's language.",
    "Press a key. Escape cancels.": "Escape is the key of that name.",
    "Press a gamepad button. Back cancels.":
        "Back is the pad's button of that name (also labelled View or Select); keep it.",
    "Locked: {}": "{} is the target's kind (Enemy jet, Enemy car).",
    "Settings:": "Privacy screen: the file's path follows on the next line.",
    "Log:": "Privacy screen: the file's path follows on the next line.",
    "Deleting it lets a clock set back count as time that passed.":
        "The clock mark: the garage's waiting times trust no time before it.",
    "jet": "Beside an arrow at the screen's edge pointing to an enemy off the screen, before "
           "its distance in metres: an enemy aircraft. Lower case, short.",
    "car": "Beside an arrow at the screen's edge pointing to an enemy off the screen, before "
           "its distance in metres: an enemy car. Lower case, short.",
    "Next spin in {}": "The daily wheel: {} is the time until the next spin (hours:minutes:seconds).",
    "Spin now!": "The daily wheel: a spin is waiting.",
    **{k: "A key of the keyboard, by the name its cap shows (Shift, Ctrl and Alt as your "
          "keyboards label them); shown as a binding's value." for k in
       ("Space", "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Return",
        "Escape", "Tab", "Backspace")},
    "UI scale": "The size of menus, buttons and texts on the screen, in per cent.",
}

BRIEFING_NOTE = ("A mission briefing, typed out a letter at a time. The English is the game's own, "
                 "odd grammar and spelling included: translate the meaning and keep the number.")

# Not words: numbers, times, signs and the stars of the rating.
NOT_WORDS = re.compile(r"^[^A-Za-z]*$")


def scene_texts():
    out = []

    def walk(o):
        for c in o.get("components", []):
            if c.get("type") == "Text" and c.get("text") and not NOT_WORDS.match(c["text"]):
                out.append(c["text"])
            if c.get("type") == "FlightHud" and c.get("gameOverText"):
                out.append(c["gameOverText"])
        for ch in o.get("children", []):
            walk(ch)

    for folder in ("scenes", "prefabs"):
        for f in sorted((ROOT / "assets" / folder).glob("*.json")):
            d = json.loads(f.read_text(encoding="utf-8"))
            for o in d.get("objects", []) if isinstance(d, dict) else []:
                walk(o)
            if isinstance(d, dict) and "components" in d:
                walk(d)
    return out


def briefings():
    d = json.loads((ROOT / "assets" / "missions.json").read_text(encoding="utf-8"))
    return [m["briefing"].replace("{killTarget}", str(m["killTarget"])) for m in d["missions"]]


STRING = r'"((?:[^"\\]|\\.)*)"'
CONCAT = r'((?:"(?:[^"\\]|\\.)*"\s*)+)'


def joined(literals):
    parts = re.findall(STRING, literals)
    return "".join(p.encode().decode("unicode_escape").encode("latin-1").decode("utf-8")
                   for p in parts)


def source_texts():
    singles, plurals = [], []
    for f in sorted((ROOT / "src").rglob("*.[ch]*")):
        text = f.read_text(encoding="utf-8")
        for m in re.finditer(r"\b(?:Tr|SKY_TEXT)\(\s*" + CONCAT + r"\)", text):
            singles.append(joined(m.group(1)))
        # Tr(a ? "x" : "y")
        for m in re.finditer(r"\bTr\([^()\"]*\?\s*" + STRING + r"\s*:\s*" + STRING + r"\s*\)",
                             text):
            singles += [joined('"' + m.group(1) + '"'), joined('"' + m.group(2) + '"')]
        for m in re.finditer(r"\bTrPlural\(\s*" + CONCAT + r",\s*" + CONCAT + ",", text):
            plurals.append((joined(m.group(1)), joined(m.group(2))))
    return singles, plurals


def quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    if "\n" not in s:
        return '"' + s + '"'
    lines = s.split("\n")
    body = "".join('"' + l + '\\n"\n' for l in lines[:-1]) + ('"' + lines[-1] + '"\n' if lines[-1] else "")
    return '""\n' + body.rstrip("\n")


def pot():
    singles, plurals = source_texts()
    seen, entries = set(), []
    plural_ids = {one for one, _ in plurals}
    for t in scene_texts() + briefings() + singles:
        if t and t not in seen and t not in plural_ids:
            seen.add(t)
            entries.append(t)
    out = ['# The texts of skyshift, in English (the game\'s own words, odd spellings included).',
           '# Made by scripts/gen_pot.py; translations are assets/locale/LANG.po.',
           'msgid ""', 'msgstr ""',
           '"Project-Id-Version: skyshift\\n"',
           '"Content-Type: text/plain; charset=UTF-8\\n"',
           '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"', ""]
    briefing_texts = set(briefings())
    for t in entries:
        if t in NOTES:
            out.append("#. " + NOTES[t])
        elif t in briefing_texts:
            out.append("#. " + BRIEFING_NOTE)
        out += ["msgid " + quote(t), 'msgstr ""', ""]
    for one, many in dict.fromkeys(plurals):
        if one in NOTES:
            out.append("#. " + NOTES[one])
        out += ["msgid " + quote(one), "msgid_plural " + quote(many), 'msgstr[0] ""',
                'msgstr[1] ""', ""]
    return "\n".join(out)


def main():
    text = pot()
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            print(f"{OUT} is not up to date: run scripts/gen_pot.py", file=sys.stderr)
            return 1
        return 0
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(text, encoding="utf-8")
    print(f"{OUT}: {text.count(chr(10) + 'msgid ') } texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
