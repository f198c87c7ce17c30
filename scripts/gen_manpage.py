#!/usr/bin/env python3
"""Writes the man page dist/skyshift.6 from the program's own help (skyshift --help and
skyshift sim --help), so the page lists exactly the options the program takes.

    scripts/gen_manpage.py build/dev/skyshift           writes it
    scripts/gen_manpage.py build/dev/skyshift --check   exits 1 when the committed page differs
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(ROOT, "dist", "skyshift.6")


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return ("\\&" + text) if text.startswith((".", "'")) else text


def help_text(binary, args):
    return subprocess.run([binary] + args + ["--help"], check=True, capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C")).stdout


def options(help_out):
    """(option, description) for each option line of a help text."""
    found = []
    section = None
    for line in help_out.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            section = line[:-1]
            continue
        m = re.match(r"^  (\S.*?)\s{2,}(\S.*)$", line)
        if m and section == "Options":
            found.append((m.group(1), m.group(2)))
    return found


def section_options(help_out):
    out = []
    for opt, desc in options(help_out):
        out += [".TP", "\\fB" + roff(opt) + "\\fR", roff(desc)]
    return out


def page(binary):
    top = help_text(binary, [])
    sim = help_text(binary, ["sim"])
    version = subprocess.run([binary, "--version"], check=True, capture_output=True, text=True).stdout.split()[-1]
    lines = [
        '.\\" Made by scripts/gen_manpage.py from the program\'s --help: change the help, then run it.',
        f'.TH SKYSHIFT 6 "" "skyshift {version}" "Games"',
        ".SH NAME",
        "skyshift \\- a car that drives and flies, ten missions in one city",
        ".SH SYNOPSIS",
        ".B skyshift",
        "[\\fIOPTIONS\\fR]",
        ".br",
        ".B skyshift sim",
        "[\\fIOPTIONS\\fR]",
        ".SH DESCRIPTION",
        "Without a sub-command, \\fBskyshift\\fR opens the game in a window. "
        "\\fBskyshift sim\\fR plays it headless: it reads console commands from a script or standard "
        "input and writes events, one JSON object a line. Without a display, \\fBskyshift\\fR alone "
        "runs a short headless demo.",
        ".SH OPTIONS",
    ] + section_options(top) + [
        ".SH SIM OPTIONS",
    ] + section_options(sim) + [
        ".SH EXIT STATUS",
        "0 done; 1 a command failed or the game could not start; 2 a bad command line or script; "
        "3 \\fB\\-\\-max\\-seconds\\fR reached.",
        ".SH ENVIRONMENT",
        ".TP",
        ".B SKYSHIFT_ASSETS",
        "the game's assets folder (default: \\fI../share/skyshift\\fR beside the program).",
        ".TP",
        ".B SKYSHIFT_STORE",
        "the preference store the window uses when \\fB\\-\\-store\\fR is not given.",
        ".SH FILES",
        ".TP",
        ".I $XDG_DATA_HOME/skyshift/prefs.db",
        "the player's progress (by default under \\fI~/.local/share\\fR).",
        ".TP",
        ".I $XDG_CONFIG_HOME/skyshift/settings.json",
        "the player's settings and key bindings (by default under \\fI~/.config\\fR).",
        ".TP",
        ".I $XDG_STATE_HOME/skyshift/skyshift.log",
        "the window's log, and what a crash left (by default under \\fI~/.local/state\\fR).",
    ]
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    text = page(sys.argv[1])
    if "--check" in sys.argv[2:]:
        try:
            with open(PAGE) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("gen_manpage: dist/skyshift.6 is out of date (run scripts/gen_manpage.py BINARY)", file=sys.stderr)
            return 1
        return 0
    with open(PAGE, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
