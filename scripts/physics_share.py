#!/usr/bin/env python3
"""Bullet's own time and the physics wrapper's, from a perf profile of the game.

    perf record -e cpu-clock -F 8000 --call-graph dwarf,16384 -o m8.data skyshift sim ...
    perf script -i m8.data -F ip,sym,dso | scripts/physics_share.py

A sample is Bullet's when the innermost frame outside the C and C++ runtime is in a Bullet
library. Bullet's inline functions also have copies in the game's binary, which the libraries'
own calls may reach: such a frame counts for whoever called it. A sample is the wrapper's when it
is in the game's code with a physics entry point (PhysicsSystem, Physics, Rigidbody, a collider)
on its stack, except inside a component's trigger or collision handler that the contact delivery
calls (the game's work, shown apart). The figure is (Bullet + wrapper) / Bullet.
"""
import collections
import re
import sys

RUNTIME = re.compile(r'/(libc|libm|libstdc\+\+|libgcc_s|ld-linux)[^/]*$|\[kernel|\[unknown|\[vdso')
BULLET = re.compile(r'/lib(Bullet|LinearMath)[^/]*$')
BULLET_SYMBOL = re.compile(r'^bt[A-Z]')
ENTRY = re.compile(r'^sky::(PhysicsSystem|Physics::|Rigidbody|Collider|BoxCollider|'
                   r'SphereCollider|CapsuleCollider|bullet::)')
FRAME = re.compile(r'^\s+[0-9a-f]+\s+(.*?)\s+\((.*)\)\s*$')


def samples(lines):
    frames = []
    for line in lines:
        if not line.strip():
            if frames:
                yield frames
            frames = []
        elif line[0] in ' \t':
            m = FRAME.match(line)
            if m:
                frames.append((re.sub(r'\+0x[0-9a-f]+$', '', m.group(1)), m.group(2)))
    if frames:
        yield frames


def main():
    total = bullet = wrapper = handlers = 0
    by_entry = collections.Counter()
    by_frame = collections.Counter()
    for frames in samples(sys.stdin):  # innermost frame first
        total += 1
        ours = [(s, d) for s, d in frames if not RUNTIME.search(d)]
        owner = next(((s, d) for s, d in ours if BULLET.search(d) or not BULLET_SYMBOL.match(s)),
                     None)
        if owner and BULLET.search(owner[1]):
            bullet += 1
            continue
        entries = [i for i, (s, _) in enumerate(frames) if ENTRY.match(s)]
        if not entries:
            continue
        outer = entries[-1]
        tell = [i for i, (s, _) in enumerate(frames[:outer])
                if s.startswith('sky::PhysicsSystem::Impl::Tell')]
        if tell and any(not s.startswith('sky::PhysicsSystem') and not RUNTIME.search(d)
                        for s, d in frames[:tell[0]]):
            handlers += 1
            continue
        wrapper += 1
        inside = frames[outer - 1][0] if outer > 0 else '(itself)'
        by_entry[f'{frames[outer][0]} > {inside}'] += 1
        by_frame[ours[0][0] if ours else '?'] += 1
    if not bullet:
        sys.exit('no samples in Bullet: was the profile taken with call graphs?')
    pct = lambda n: f'{100 * n / total:.1f} %'
    print(f'samples {total}: Bullet {bullet} ({pct(bullet)}), wrapper {wrapper} ({pct(wrapper)}), '
          f'handlers it called {handlers} ({pct(handlers)}); '
          f'physics / Bullet = {(bullet + wrapper) / bullet:.3f}x')
    print('\nthe wrapper by entry point > the call inside it (share of all samples):')
    for k, v in by_entry.most_common(12):
        print(f'  {pct(v):>7}  {k[:150]}')
    print('\nthe wrapper by innermost frame of the game:')
    for k, v in by_frame.most_common(12):
        print(f'  {pct(v):>7}  {k[:150]}')


if __name__ == '__main__':
    main()
