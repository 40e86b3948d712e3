#!/usr/bin/env python3
"""Writes content/levels/Level4.json .. Level18.json from the layouts below.

The level files are the data; this script is only the pen they were drawn
with: walls with gaps for doorways, rows of cover, ringed centres. Edit a
layout here and run it again, or edit a file by hand and leave this be.

    scripts/make_levels.py [LEVEL...]    # all of 4..18 when none is named
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "levels")

WALL_H = 2.0
WALL_T = 0.5


def _linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _gamma(c):
    return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def readable(hex_colour):
    """The colour, lifted just enough that the name labels' black outline
    stands out from it at 3:1 (relative luminance 0.1): a label over a dark
    wall must still show its edge. Hue is kept; light colours pass as they are."""
    lin = [_linear(int(hex_colour[i:i + 2], 16) / 255) for i in (1, 3, 5)]
    lum = lambda l: 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]
    target = 0.102  # a hair above 0.1, so rounding to 8 bits cannot undo it
    if lum(lin) >= target:
        return hex_colour
    unit = [l / max(max(lin), 1e-6) for l in lin]  # the hue at full brightness

    def lifted(t):
        # t in [0, 0.5]: brighter at the same hue; (0.5, 1]: then towards white.
        if t <= 0.5:
            return [max(l, u * t * 2) for l, u in zip(lin, unit)]
        return [u + (1 - u) * (t - 0.5) * 2 for u in unit]

    lo, hi = 0.0, 1.0
    for _ in range(40):
        mid = (lo + hi) / 2
        lo, hi = (lo, mid) if lum(lifted(mid)) >= target else (mid, hi)
    return "#%02x%02x%02x" % tuple(round(_gamma(o) * 255) for o in lifted(hi))


class Level:
    """A level drawn in its own units; spread > 1 moves everything apart by
    that factor (sizes stay), for a layout that proved too cramped."""

    def __init__(self, n, theme, size, seeker, hiders, spread=1.0):
        self.n = n
        self.theme = theme
        self.k = spread
        self.w, self.d = (size[0] * spread, size[1] * spread) if spread != 1 else size
        self.walls, self.obstacles, self.decorations = [], [], []
        self.doors, self.timing, self.gates, self.mucus = [], [], [], []
        self.seeker, self.hiders = seeker, hiders
        self.area, self.props, self.coins = [], [], []
        self.camera = [62, 0, 0]
        hw, hd = self.w / 2, self.d / 2
        self.wall(0, hd + WALL_T / 2, self.w + 2 * WALL_T, WALL_T)
        self.wall(0, -hd - WALL_T / 2, self.w + 2 * WALL_T, WALL_T)
        self.wall(hw + WALL_T / 2, 0, WALL_T, self.d + 2 * WALL_T)
        self.wall(-hw - WALL_T / 2, 0, WALL_T, self.d + 2 * WALL_T)

    def at(self, v):
        return round(v * self.k, 2) if self.k != 1 else v

    def point(self, p):
        return [self.at(p[0]), self.at(p[1])]

    # ---- geometry
    def wall(self, x, z, sx, sz, color=None, h=WALL_H, rot=0):
        b = {"center": [x, h / 2, z], "size": [sx, h, sz]}
        if rot:
            b["rotation"] = rot
        if color:
            b["color"] = color
        self.walls.append(b)

    def box(self, x, z, sx, sz, h=1.4, rot=0, color=None):
        b = {"center": [self.at(x), round(h / 2, 3), self.at(z)], "size": [sx, h, sz]}
        if rot:
            b["rotation"] = rot
        if color:
            b["color"] = color
        self.obstacles.append(b)

    def wall_x(self, z, x0, x1, gaps=(), color=None, t=WALL_T):
        """A wall along x at z from x0 to x1, open at each (centre, width) gap."""
        z, x0, x1 = self.at(z), self.at(x0), self.at(x1)
        cuts = sorted((self.at(g) - w / 2, self.at(g) + w / 2) for g, w in gaps)
        at = x0
        for a, b in cuts + [(x1, x1)]:
            if a - at > 0.05:
                self.wall(round((at + a) / 2, 3), z, round(a - at, 3), t, color)
            at = b

    def wall_z(self, x, z0, z1, gaps=(), color=None, t=WALL_T):
        x, z0, z1 = self.at(x), self.at(z0), self.at(z1)
        cuts = sorted((self.at(g) - w / 2, self.at(g) + w / 2) for g, w in gaps)
        at = z0
        for a, b in cuts + [(z1, z1)]:
            if a - at > 0.05:
                self.wall(x, round((at + a) / 2, 3), t, round(a - at, 3), color)
            at = b

    # ---- devices
    def door(self, x, z, along_x, width=2.0, timing=False):
        size = [width, 1.8, 0.4] if along_x else [0.4, 1.8, width]
        (self.timing if timing else self.doors).append({"position": self.point((x, z)), "size": size})

    def gate(self, a, b):
        self.gates.append({"a": {"position": self.point(a)}, "b": {"position": self.point(b)}})

    def mud(self, x, z, sx, sz):
        self.mucus.append({"position": self.point((x, z)), "size": [sx, sz]})

    def deco(self, kind, x, z, **kw):
        d = {"kind": kind, "position": self.point((x, z))}
        d.update(kw)
        self.decorations.append(d)

    # ---- output
    def data(self):
        name, floor, wall, obstacle, sky, accent = self.theme
        wall, obstacle = readable(wall), readable(obstacle)
        for item in self.walls + self.obstacles + self.decorations:
            if "color" in item:
                item["color"] = readable(item["color"])
        j = {
            "name": "Level%d" % self.n,
            "theme": {"name": name, "floor": floor, "wall": wall, "obstacle": obstacle, "sky": sky, "accent": accent},
            "floor": {"center": [0, -0.25, 0], "size": [self.w, 0.5, self.d]},
            "walls": self.walls,
            "obstacles": self.obstacles,
            "seekerSpawn": {"position": self.point(self.seeker), "yaw": self.seeker[2] if len(self.seeker) > 2 else 0},
            "hiderSpawns": [{"position": self.point(h), "yaw": h[2] if len(h) > 2 else 180} for h in self.hiders],
            "areaPoints": [self.point(p) for p in self.area],
            "propPoints": [self.point(p) for p in self.props],
            "coins": [self.point(p) for p in self.coins],
        }
        for key, items in (("doors", self.doors), ("timingDoors", self.timing), ("transferGates", self.gates),
                           ("mucus", self.mucus)):
            if items:
                j[key] = items
        j["decorations"] = self.decorations
        j["camera"] = {"rotation": self.camera}
        return j


def dump(j):
    """One item a line, as the hand-written levels are laid out."""
    lines = ["{"]
    keys = list(j.keys())
    for i, k in enumerate(keys):
        v = j[k]
        comma = "," if i < len(keys) - 1 else ""
        if isinstance(v, list) and v and isinstance(v[0], dict):
            lines.append('  "%s": [' % k)
            for m, item in enumerate(v):
                lines.append("    " + json.dumps(item, separators=(", ", ": ")) + ("," if m < len(v) - 1 else ""))
            lines.append("  ]" + comma)
        else:
            lines.append('  "%s": %s%s' % (k, json.dumps(v, separators=(", ", ": ")), comma))
    lines.append("}")
    return "\n".join(lines) + "\n"


LEVELS = {}


def level(fn):
    LEVELS[int(fn.__name__[1:])] = fn
    return fn


@level
def L4():
    # A park: open lawn with hedges and benches scattered over it, a pond.
    L = Level(4, ("park", "#a5d66f", "#d7ccc8", "#558b2f", "#9ad9f5", "#ffca28"), (24, 24),
              (0, -10.5, 0), [(-10, 10), (10, 10), (-10, 0, 90), (10, 1, 270), (-3, 9.5), (4, 5)])
    L.box(0, 0, 4, 3, h=0.4, color="#4fc3f7")          # the pond: seen over, not walked through
    for x, z, sx, sz in [(-6, 6, 4, 0.8), (6, 7, 0.8, 4), (-7, -4, 0.8, 4), (6, -5, 4, 0.8),
                         (-2, 4, 2.4, 0.8), (2, -4, 2.4, 0.8), (-9, 2, 2, 0.8), (9, -1, 2, 0.8),
                         (0, 9, 3, 0.8), (-3, -8, 0.8, 2.5), (4, 1, 0.8, 2.4)]:
        L.box(x, z, sx, sz, h=1.4)
    for x, z, r in [(-4, 1, 0), (8, 3, 90), (-9, -8, 0)]:
        L.box(x, z, 1.6, 0.5, h=0.9, rot=r, color="#8d6e63")    # benches
    L.area = [[-8, 8], [8, 8], [-7, -8], [8, -8], [0, 6], [0, -6], [-5, 0], [6, 0]]
    # The hiders start out on the lawn, where the seeker walks: one who
    # stays put is found, one who runs for the hedges has a chance.
    L.hiders = [(-8, 7), (8, 7), (-5, -1), (6, -1), (0, 5), (-7, -7)]
    L.props = [[-10, -5], [10, 5], [0, 3.2]]
    L.coins = [[-4, 8], [4, 9], [-10, 4], [10, -4], [-2, -6], [3, -9], [7, 4], [-6, -1], [2, 6], [9, -9]]
    L.mud(-5, -10, 3, 2)
    L.mud(7, 10, 3, 2)
    L.gate((-11, -11), (11, 11))
    for x, z, s in [(-11, 11.2, 1), (11.2, -7, 0.9), (-11.2, -2, 1.1), (5, 11.2, 1)]:
        L.deco("tree", x, z, scale=s)
    L.deco("flower", -1, 2, color="#f06292")
    L.deco("flower", 1.5, 2.2, color="#ba68c8")
    L.deco("flower", -2.2, -2, color="#ffee58")
    L.deco("lamp", 11.3, 6)
    L.deco("lamp", -11.3, 6)
    L.deco("bush", -6, 11.3)
    return L


@level
def L5():
    # A beach: sand with rocks and umbrellas, a beach hut, the sea along the top.
    L = Level(5, ("beach", "#f6e3b4", "#4fc3f7", "#bcaaa4", "#7fd8ff", "#ff7043"), (26, 20),
              (0, -8.5, 0), [(-11, 8), (11, 8), (-11, -2, 90), (11, -3, 270), (-3, 6), (6, 2)])
    # The hut: three walls and an open side facing the sea.
    L.wall_x(-1, 2, 7, color="#ffab91")
    L.wall_z(2, -1, 3.5, color="#ffab91")
    L.wall_z(7, -1, 3.5, gaps=[(2.2, 1.2)], color="#ffab91")
    for x, z, sx, sz, r in [(-8, 4, 2.4, 1.6, 20), (-4, -3, 1.6, 1.6, 45), (-9, -5, 2, 1.2, 0), (10, -6, 1.6, 2, 30),
                            (-2, 2, 1.2, 2.4, 0), (11, 3, 1.2, 2, 10), (-6, 8, 2.4, 1, 0), (4, 7, 2, 1, 15),
                            (5, -5, 2, 1.2, 0), (-12, 3, 1, 1.6, 0)]:
        L.box(x, z, sx, sz, h=1.4, rot=r)
    # Driftwood, added where the balance runs showed the hiders too exposed.
    L.box(-10.1, 0, 2.2, 0.8, h=1.4)
    L.box(-3.3, -5.9, 0.8, 2.2, h=1.4)
    L.area = [[-9, 7], [9, 7], [-9, -7], [9, -7], [4.5, 1.5], [-5, 1], [0, -4], [0, 8]]
    L.props = [[-11, -8], [11, -8.5], [0, 5]]
    L.coins = [[-7, 1], [7, 6], [-1, -7], [3, -7], [-12, -3], [12, 0], [4.5, 2.5], [-3, 8.5], [8, -2], [-6, -7]]
    L.mud(-3, 5, 3, 2)   # wet sand
    L.mud(8, -3.5, 2.5, 2)
    L.gate((-12, -8.5), (12, 8.5))
    for x, z, c in [(-6, -1, "#ff7043"), (9, 1, "#29b6f6"), (-1, -1.5, "#ffee58"), (1, 9, "#ab47bc")]:
        L.deco("umbrella", x, z, color=c)
    for x, z in [(-10, -8.8), (3, -8.9), (12.3, -4), (-12.3, 6)]:
        L.deco("shell", x, z, yaw=x * 20)
    L.deco("rock", 12.2, 9.2)
    L.deco("lifebuoy", -4, 9.4)
    return L


@level
def L6():
    # A kitchen: counters in rows, an island, a pantry behind a door, a
    # larder behind a timing door.
    # Spread apart (1.27): drawn at 22 units, it gave the seeker too easy a time.
    L = Level(6, ("kitchen", "#eceff1", "#ffe0b2", "#90a4ae", "#fff8e1", "#e53935"), (22, 22),
              (0.5, 10, 0), [(-9.5, 9.5), (8, 10.3), (-8.5, -2, 90), (8.5, -3, 270), (-3, 4), (0, -9.5)], spread=1.27)
    # Pantry (north-west) and larder (north-east) rooms.
    L.wall_x(5, -11, -3, gaps=[(-6, 2)], color="#ffccbc")
    L.wall_z(-3, 5, 11, gaps=[(8, 1.6)], color="#ffccbc")
    L.wall_x(5, 4, 11, gaps=[(7.5, 2)], color="#ffccbc")
    L.wall_z(4, 5, 11, color="#ffccbc")
    L.door(-6, 5, True)
    L.door(7.5, 5, True, timing=True)
    # Counters along the walls and an island.
    L.box(-10, -4, 1.2, 6, h=1.2, color="#bcaaa4")
    L.box(10, -5, 1.2, 6, h=1.2, color="#bcaaa4")
    L.box(0, -1, 4, 1.6, h=1.2, color="#8d6e63")
    L.box(-5, -6, 2.5, 1.2, h=1.2)
    L.box(5, -7, 1.2, 2.5, h=1.2)
    L.box(-6, 1.5, 1.2, 2.5, h=1.2)
    L.box(6, 1, 2.5, 1.2, h=1.2)
    L.box(-8, 8.5, 1.2, 2, h=1.4, color="#a1887f")
    L.box(9, 9, 2, 1, h=1.4, color="#a1887f")
    L.box(0, 4, 1.6, 1.6, h=1.2, rot=45)
    L.area = [[-8, 7], [8, 8], [-8, -8], [8, -9], [0, 7], [0, -3], [-3, 0.5], [4, -3]]
    L.props = [[-9.5, 1], [9.5, 3.5], [0, 1]]
    L.coins = [[-5, 9.5], [6, 9.5], [-9.5, -8.5], [9, -1], [-2, -4], [3, -5], [0, 9], [-6, -2], [7, 3], [2, 2.5]]
    L.deco("plantPot", -10.4, -9.4)
    L.deco("plantPot", 10.4, -9.4)
    L.deco("barrel", -10.2, 10.2, color="#a1887f")
    L.deco("crate", 10.2, 6)
    L.deco("lamp", -0.8, 10.4, color="#ffe082")
    return L


@level
def L7():
    # A library: long shelves in aisles, a reading room behind two doors.
    L = Level(7, ("library", "#d7b98e", "#6d4c41", "#8d6e63", "#3e2723", "#ffd54f"), (26, 22),
              (-10, -9.5, 0), [(-11, 9.5), (11, 9.5), (11, -9.5, 0), (-4, 9.5), (2.5, 6), (0, 2)])
    # Reading room in the middle north, doors on its east and west.
    L.wall_x(1, -4, 4, gaps=[(0, 2)], color="#5d4037")
    L.wall_z(-4, 1, 7, gaps=[(4, 2)], color="#5d4037")
    L.wall_z(4, 1, 7, gaps=[(4, 2)], color="#5d4037")
    L.door(-4, 4, False)
    L.door(4, 4, False)
    for x in (-10, -7, 7, 10):
        L.box(x, 4.5, 1, 6, h=1.8, color="#795548")
    for x in (-9, -4.5, 0, 4.5, 9):
        L.box(x, -4, 3, 1, h=1.8, color="#795548")
    L.box(-2, -7.5, 1, 2.5, h=1.8, color="#795548")
    L.box(6, -7.5, 1, 2.5, h=1.8, color="#795548")
    L.box(0, 8.5, 2.5, 1.2, h=1.0, color="#a1887f")
    L.area = [[-11, 8], [11, 8], [-10, -7], [10, -7], [0, 5], [-8.5, 0], [8.5, 0], [-6, -6]]
    # The hiders start in the south-west aisles, near the seeker: one who
    # stays put is found, one who runs for the shelves has a chance.
    L.hiders = [(-12, -6), (-6, -8), (-6, -1.5), (-8.5, 0), (-12, 0), (0, -6)]
    L.props = [[-12, 0], [12, 0], [0, 3]]
    L.coins = [[-8.5, 7], [8.5, 7], [-12, -6], [12, -6], [-6, -1.5], [6, -1.5], [-2.5, 6], [2.5, 6], [0, -6], [-6, -8]]
    for x, z in [(-12.3, 10.3), (12.3, 10.3), (-2, 2), (2, 2)]:
        L.deco("books", x, z, yaw=x * 10)
    L.deco("lamp", -12.3, -10.2, color="#ffe082")
    L.deco("lamp", 12.3, -10.2, color="#ffe082")
    L.deco("plantPot", 3.3, -10.3)
    return L


@level
def L8():
    # A building site: half-built walls, stacks of crates, cones, wet cement.
    L = Level(8, ("building site", "#cfc6b8", "#ffb300", "#8d6e63", "#b0bec5", "#ff6d00"), (26, 26),
              (0, -11.5, 0), [(-11.5, 11.5), (11.5, 11.5), (-11.5, 0, 90), (11.5, -1, 270), (0, 11), (-4, 2.5)])
    L.wall_x(4, -9, -1, gaps=[(-5, 2)], color="#bdbdbd")
    L.wall_z(5, -6, 6, gaps=[(0, 2)], color="#bdbdbd")
    L.wall_x(-6, 5, 12, gaps=[(8.5, 2)], color="#bdbdbd")
    L.door(-5, 4, True, timing=True)
    L.door(5, 0, False, timing=True)
    for x, z, sx, sz, r in [(-8, -4, 2, 2, 0), (-3, -7, 1.6, 1.6, 20), (8, 8, 2, 2, 0), (9, 3, 1.6, 1.6, 35),
                            (-9, 9, 1.6, 3, 0), (2, 8, 3, 1, 0), (-2, 0, 1.2, 1.2, 0), (2, -3, 1.6, 1.6, 0),
                            (-6, -10, 2, 1, 0), (10, -9, 1.6, 1.6, 15)]:
        L.box(x, z, sx, sz, h=1.6, rot=r)
    L.area = [[-11.5, 8], [10, 10], [-10, -9], [10, -4], [0, 6], [-5, 0], [8.5, -8], [2, -9]]
    L.props = [[-12, -2], [12, 6], [0, 3]]
    L.coins = [[-5, 7], [5, 11], [-11, -7], [11, -11], [-7, 1], [7, -2], [0, -6], [3, 2], [-1, 9.5], [6, 6]]
    L.mud(-8, 6.5, 3, 2)
    L.mud(3, -10, 3, 2)
    L.gate((-12, -12), (12, 12))
    for x, z in [(-12.2, 3), (-7, 12.2), (12.2, -6), (4, -12.2), (6.2, 1.5), (-1, 5.2)]:
        L.deco("trafficCone", x, z)
    L.deco("barrel", 12.1, 0.2, color="#1e88e5")
    L.deco("crate", -12.2, -9)
    return L


@level
def L9():
    # A ship's deck: long and narrow, cabins amidships, masts, gates fore and aft.
    L = Level(9, ("ship deck", "#c8a27a", "#5d4037", "#795548", "#4fc3f7", "#ffffff"), (18, 28),
              (0, 12.8, 0), [(-7.5, 12.5), (7.5, 12.5), (-7.5, 0, 90), (7.5, -1, 270), (6, -12.8), (3, 6)])
    # Two cabins, each with a door.
    L.wall_x(-3, -4, 4, color="#8d6e63")
    L.wall_x(3, -4, 4, gaps=[(0, 2)], color="#8d6e63")
    L.wall_z(-4, -3, 3, color="#8d6e63")
    L.wall_z(4, -3, 3, color="#8d6e63")
    L.door(0, 3, True)
    L.wall_x(-7, -4, 4, gaps=[(0, 2)], color="#8d6e63")
    L.wall_z(-4, -10, -7, color="#8d6e63")
    L.wall_z(4, -10, -7, color="#8d6e63")
    L.wall_x(-10, -4, -2, color="#8d6e63")
    L.wall_x(-10, 2, 4, color="#8d6e63")
    L.door(0, -7, True)
    for z in (-1, 8):
        L.box(-6.5, z, 1.2, 1.2, h=1.4, color="#6d4c41")
        L.box(6.5, z, 1.2, 1.2, h=1.4, color="#6d4c41")
    L.box(0, 8.5, 0.8, 0.8, h=2.0, color="#5d4037")    # foremast
    L.box(-3, 6, 2, 1.2, h=1.2)
    L.box(3, -12, 1.6, 1, h=1.2)
    L.box(-5.5, -5, 1.2, 2, h=1.2)
    L.box(5.5, 4, 1.2, 2, h=1.2)
    L.area = [[-6, 11], [6, 11], [-6, -11], [6, -8], [0, 0], [0, -8.5], [-6, 3], [6, -4]]
    L.props = [[-7.5, -12], [7.5, 9], [0, 5]]
    L.coins = [[-2, 12.5], [2, 12.5], [-7.5, 6], [7.5, 1], [-2, 0], [2, -1], [-7.5, -8], [7.5, -8], [0, -12.5], [3, 7]]
    L.gate((-7.5, -13), (7.5, 13))
    L.gate((-7.5, 4), (7.5, -5))
    for x, z in [(-8.2, 10), (8.2, -11), (-8.2, -3), (8.2, 6)]:
        L.deco("barrel", x, z)
    L.deco("lifebuoy", -4.8, 13.5)
    L.deco("lifebuoy", 4.8, 13.5)
    L.deco("lantern", 4.6, 0)
    L.deco("lantern", -4.6, 0, yaw=180)
    return L


@level
def L10():
    # A greenhouse: planting beds in rows under glass, a potting shed behind a
    # timing door, puddles from the watering. Drawn at 24 units and spread to
    # 28 (k), where the balance runs showed the seeker too strong.
    k = 28 / 24
    s = lambda *v: [round(c * k, 2) for c in v]
    L = Level(10, ("greenhouse", "#8bc34a", "#e0f7fa", "#6d4c41", "#e0f2f1", "#f06292"), (28, 28),
              (0, -12.5, 0), [s(-10, 10), s(10, 10), s(-10, -3) + [90], s(10, -4) + [270], s(0, 7.5), s(4, -2)])
    for x in (-7, -2.5, 2.5, 7):
        L.box(*s(x, 5), 1.6, 5, h=1.3, color="#6d4c41")
        L.box(*s(x, -4), 1.6, 5, h=1.3, color="#6d4c41")
    # Potting shed in the south-east corner.
    L.wall_x(-8.75, 7, 14, gaps=[(9.33, 2)], color="#b2dfdb")
    L.wall_z(7, -14, -8.75, color="#b2dfdb")
    L.door(9.33, -8.75, True, timing=True)
    L.box(*s(10.5, -10.5), 1.6, 1, h=1.2, color="#a1887f")
    L.area = [s(*p) for p in [(-10, 9), (10, 9), (-10, -9), (9, -10), (0, 0.5), (-4.8, 5), (4.8, -4), (0, 10)]]
    L.props = [s(*p) for p in [(-11, 0.5), (11, 0.5), (0, -9)]]
    L.coins = [s(*p) for p in [(-4.8, -4), (4.8, 5), (-9, 5), (9, -3), (0, 5), (0, -4), (-6, 10.5), (6, 10.5),
                               (7.5, -10.5), (-8, -10)]]
    L.mud(*s(-4.8, 0.5), 2.5, 1.8)
    L.mud(*s(4.8, 0.5), 2.5, 1.8)
    L.mud(*s(-9, -8), 2.5, 2)
    for x, z in [(-11.2, 11.2), (11.2, 11.2), (-11.2, -5), (-11.2, 5), (4, -11.2), (11.2, 4)]:
        L.deco("plantPot", *s(x, z))
    for x, z in [(-7, 8), (-2.5, 2.7), (2.5, -1.7), (7, 7.7)]:
        L.deco("flower", *s(x, z + 0.1), color="#ff80ab")
    L.deco("cactus", *s(-3, -11.2))
    return L


@level
def L11():
    # A warehouse: a maze of crate stacks, an office behind a door, a loading
    # bay behind a timing door, a gate between the far corners.
    L = Level(11, ("warehouse", "#b0a48f", "#78909c", "#c89b5c", "#90a4ae", "#ffca28"), (28, 24),
              (-12, -10.5, 0), [(-12, 10.5), (12, 10.5), (12, -10.5, 0), (2, 11), (-4, -2), (5, 2)])
    L.wall_z(-6, 4, 12, gaps=[(8, 2)], color="#607d8b")
    L.wall_x(4, -14, -6, gaps=[(-10, 2)], color="#607d8b")
    L.door(-10, 4, True)
    L.wall_z(8, -12, -5, gaps=[(-8.5, 2)], color="#607d8b")
    L.wall_x(-5, 8, 14, color="#607d8b")
    L.door(8, -8.5, False, timing=True)
    for x, z, sx, sz in [(-9, -2, 3, 1.6), (-9, -7, 1.6, 3), (-3, -7, 3, 1.6), (-3, 1, 1.6, 3), (2, -3, 3, 1.6),
                         (2, 6, 1.6, 3), (-1, 9, 3, 1.6), (6, 9, 3, 1.6), (11, 1, 3, 1.6), (6, -1, 1.6, 3),
                         (2, -9, 1.6, 2.5)]:
        L.box(x, z, sx, sz, h=1.8)
    L.area = [[-11, 8], [11, 8], [-11, -8], [11, -9], [0, 0], [-4, 6], [5, -6], [10, 4]]
    L.hiders = L.area[:6]   # start where the seeker walks: staying put is no hiding
    L.props = [[-12.5, 0], [12.5, -2], [0, 3.5]]
    L.coins = [[-8, 10.5], [8, 11], [-12.5, -5], [12.5, 6], [-6, -4], [4, 0], [-1, -5], [9, -11], [-2, 11], [4, 11]]
    L.gate((-12.5, -11), (12.5, 11))
    for x, z in [(-13.2, 11.2), (13.2, 11.2), (-6.5, -11.2), (13.2, -4)]:
        L.deco("crate", x, z, yaw=x * 7)
    L.deco("barrel", 6.8, -11.2)
    L.deco("barrel", -13.2, 2, color="#1e88e5")
    L.deco("lamp", 0, -11.3)
    return L


@level
def L12():
    # A funfair: a ring of stalls around the carousel, balloons everywhere.
    L = Level(12, ("funfair", "#ffe0b2", "#ba68c8", "#ef5350", "#ffccbc", "#26c6da"), (26, 26),
              (0, -11.5, 0), [(-11, 11), (11, 11), (-11, -11, 0), (11, -11, 0), (0, 11.5), (-11.5, 0, 90)])
    # The carousel: a turned pair of squares in the middle.
    L.box(0, 0, 3.5, 3.5, h=1.6, color="#f06292")
    L.box(0, 0, 3.5, 3.5, h=1.6, rot=45, color="#ffd54f")
    # A ring of stalls with gaps between them.
    for x, z, sx, sz in [(-6, 6, 3, 1.2), (6, 6, 3, 1.2), (-6, -6, 3, 1.2), (6, -6, 3, 1.2),
                         (-7, 0, 1.2, 3), (7, 0, 1.2, 3), (0, 7, 3, 1.2), (0, -7, 3, 1.2)]:
        L.box(x, z, sx, sz, h=1.6)
    for x, z, r in [(-10, 6, 30), (10, -6, 30), (-9, -9, 0), (9, 9, 0), (4, 10, 0), (-4, -10, 0)]:
        L.box(x, z, 1.6, 1.6, h=1.4, rot=r, color="#7e57c2")
    L.area = [[-9, 9], [10.5, 7.5], [-10.5, -7.5], [9, -9], [0, 4], [0, -4], [-4, 0], [4, 0]]
    L.hiders = L.area[:6]   # start where the seeker walks: staying put is no hiding
    L.props = [[-12, 12], [12, -12], [-3.5, 3.5]]
    L.coins = [[-4, 4], [4, -4], [-4, -4], [4, 4], [-12, -4], [12, 4], [-6, 11], [6, -11], [10, 2], [-10, -2]]
    L.mud(-3.5, 9, 2.5, 2)
    L.mud(3.5, -9, 2.5, 2)
    L.gate((-12, -12), (12, 12))
    for x, z in [(-12.2, 8), (12.2, -8), (-8, 12.2), (8, -12.2), (12.2, 12.2), (-12.2, -12.2)]:
        L.deco("balloon", x, z, color=["#e91e63", "#42a5f5", "#66bb6a", "#ffca28"][int(abs(x + z)) % 4])
    L.deco("toy", 12.2, 0)
    L.deco("toy", -12.2, 3, yaw=40)
    L.deco("lamp", 2, 12.3)
    L.deco("lamp", -2, -12.3)
    return L


@level
def L13():
    # A night garden: hedge alleys lit by lanterns, a secret lawn behind a door.
    L = Level(13, ("night garden", "#3e6b4a", "#1b3a2a", "#2e7d32", "#101833", "#ffe082"), (24, 24),
              (0, -10.5, 0), [(-10, 10), (10, 10), (-10, -10, 0), (10, -10, 0), (0, 8), (-4, 0)])
    hedge = "#2e5e3a"
    L.wall_x(6, -9, 9, gaps=[(0, 2), (-6, 1.6)], color=hedge)
    L.wall_x(-6, -9, 9, gaps=[(3, 1.6), (-5, 1.6)], color=hedge)
    L.wall_z(-6, -3, 3, gaps=[(0, 1.6)], color=hedge)
    L.wall_z(6, -3, 3, color=hedge)
    L.door(0, 6, True)
    for x, z in [(-2, 0), (2, 2), (9, 0), (-9, -2.5), (8.5, 9), (-3, -9)]:
        L.box(x, z, 1.4, 1.4, h=1.4, color="#33691e")
    L.area = [[-9, 9], [10.5, 7], [-9, -9], [9, -9], [0, 9], [-8, 0], [8, 2], [0, -3]]
    # The hiders start in the open south half, on the seeker's first walk:
    # staying put is no hiding.
    L.hiders = [(0, -3), (3, -2), (-9, -9), (9, -9), (6, -9), (-8, -4)]
    L.props = [[-11, 3], [11, -3], [2, -8]]
    L.coins = [[-5, 9], [5, 10], [-11, -8], [11, 8], [-3, 3], [3, -2], [-8, -4], [8, 4], [0, -9.5], [6, -9]]
    L.mud(-8, 3.5, 3, 2)
    L.mud(8, -3.5, 3, 2)
    for x, z in [(-11.3, 11.3), (11.3, 11.3), (-11.3, -11.3), (11.3, -11.3), (-6.3, 0.5), (6.4, -2), (1.2, 5.6)]:
        L.deco("lantern", x, z, yaw=x * 9)
    L.deco("mushroom", -4, 11.2, color="#7e57c2")
    L.deco("flower", 4, 7.5, color="#b39ddb")
    L.deco("flower", -3, 7.5, color="#80deea")
    return L


@level
def L14():
    # A desert canyon: two halves split by a ridge, joined by a narrow pass
    # behind a timing door and by gates.
    L = Level(14, ("desert canyon", "#e8c07d", "#b5651d", "#c68642", "#ffcc80", "#4db6ac"), (28, 22),
              (-8, -9.5, 0), [(-12, 9.5), (12, 9.5), (12, -9.5, 0), (6, 0), (-4, 8), (8, 6)])
    L.wall_z(0, -11, 11, gaps=[(3, 2), (-6, 1.8)], color="#a0522d")
    L.door(0, 3, False, timing=True)
    for x, z, sx, sz, r in [(-6, 4, 2.4, 1.6, 20), (-9, -3, 1.6, 2.4, 0), (-4, -5, 1.6, 1.6, 45), (6, 4, 2, 2, 30),
                            (9, -4, 2.4, 1.6, 0), (4, -6, 1.6, 2, 10), (-11, 5, 1.6, 1.6, 0), (11, 2, 1.6, 1.6, 0),
                            (-3, 9, 1.6, 1.2, 0), (3, 9, 1.6, 1.2, 0)]:
        L.box(x, z, sx, sz, h=1.5, rot=r)
    L.area = [[-11, 8], [11, 8], [-11, -8], [11, -8], [-4, 0], [4, 0], [-6, 8], [6, -9]]
    L.hiders = L.area[:6]   # start where the seeker walks: staying put is no hiding
    L.props = [[-13, 0], [13, 0], [-2, -9]]
    L.coins = [[-8, 9], [8, 9], [-13, -9], [13, -9], [-2, 6], [2, -3], [-7, -1], [7, -1], [-1, -6], [1, 10]]
    L.gate((-12.5, -10), (12.5, 10))
    L.gate((-3, 10), (3, -10))
    for x, z in [(-13.2, 10.2), (13.2, -10.2), (-7, -10.3), (7, 10.3), (-13.2, -4), (13.2, 4)]:
        L.deco("cactus", x, z, yaw=x * 11)
    L.deco("rock", -1.2, -10.3, color="#a1887f")
    L.deco("rock", 1.2, 10.3, color="#a1887f")
    return L


@level
def L15():
    # A castle courtyard: a keep in the middle ringed by walls with doors,
    # towers at the corners.
    L = Level(15, ("castle", "#a1a48a", "#9e9e9e", "#757575", "#90caf9", "#c62828"), (26, 26),
              (0, -11.5, 0), [(-11, 11), (11, 11), (-11, -11, 0), (11, -11, 0), (0, 2), (-8, 0, 90)])
    stone = "#8d8d8d"
    L.wall_x(5, -5, 5, gaps=[(0, 2)], color=stone)
    L.wall_x(-5, -5, 5, gaps=[(0, 2)], color=stone)
    L.wall_z(-5, -5, 5, gaps=[(2, 1.6)], color=stone)
    L.wall_z(5, -5, 5, gaps=[(-2, 1.6)], color=stone)
    L.door(0, 5, True)
    L.door(0, -5, True)
    L.box(0, -1, 1.6, 1.6, h=1.4, color="#6d4c41")     # the well
    for x, z in [(-11, 11), (11, 11), (-11, -11), (11, -11)]:
        L.box(x * 0.82, z * 0.82, 2.4, 2.4, h=2.0, color="#757575")
    for x, z, sx, sz in [(-9, 0, 1.2, 3), (9, 0, 1.2, 3), (0, 9, 3, 1.2), (0, -9, 3, 1.2), (-6, 8, 2, 1.2),
                         (6, -8, 2, 1.2), (7, 7, 1.2, 2), (-7, -7, 1.2, 2)]:
        L.box(x, z, sx, sz, h=1.4)
    L.area = [[-11, 7], [11, 7], [-11, -7], [11, -7], [0, 3], [-3, -3], [7, 11.5], [-7, -11.5]]
    L.hiders = L.area[:6]   # start where the seeker walks: staying put is no hiding
    L.props = [[-12, 0], [12, 0], [3, 1]]
    L.coins = [[-3, 3.5], [3, -3], [-12, 11.5], [12, -12], [-7, 3], [7, -3], [2, 11], [-2, -11], [-11, -4], [11, 4]]
    for x, z in [(-5.6, 5.6), (5.6, 5.6), (-5.6, -5.6), (5.6, -5.6)]:
        L.deco("lamp", x, z, color="#ffcc80")
    L.deco("barrel", -12.2, 4)
    L.deco("crate", 12.2, -4)
    L.deco("pine", -3, 12.2, scale=0.8)
    L.deco("pine", 3, -12.2, scale=0.8)
    return L


@level
def L16():
    # A coral reef: corals and clams on the sea floor, seaweed that slows.
    # Spread apart (1.2): drawn at 24 units, it left the hiders too exposed.
    L = Level(16, ("coral reef", "#e6d3a3", "#26a69a", "#ff8a65", "#006994", "#ffeb3b"), (24, 24),
              (0, 10.8, 0), [(-10, 10), (10, 10), (-10, -10, 0), (10, -10, 0), (0, -10.5), (3, 0)], spread=1.2)
    for x, z, sx, sz, r, c in [(-6, 6, 2.4, 1.4, 30, "#ff7043"), (6, 6, 1.4, 2.4, 10, "#ab47bc"),
                               (-6, -5, 1.6, 2.4, 60, "#ec407a"), (6, -6, 2.4, 1.6, 20, "#ffa726"),
                               (0, 5, 2, 1.2, 0, "#ef5350"), (-2, -2, 1.6, 1.6, 45, "#7e57c2"),
                               (-9, 0, 1.2, 3, 0, "#ff8a65"), (9, 2, 1.2, 2.5, 15, "#ff8a65"),
                               (3, -8, 2, 1.2, 0, "#f06292"), (-3, 9, 1.6, 1.2, 0, "#ba68c8"),
                               (9, 9, 1.4, 1.4, 0, "#ffb74d"), (-9, -9, 1.4, 1.4, 0, "#4db6ac")]:
        L.box(x, z, sx, sz, h=1.4, rot=r, color=c)
    # Rocks, added where the balance runs showed the hiders too exposed.
    for x, z, sx, sz in [(8.6, -2.5, 2.2, 0.8), (-1.5, -6.3, 0.8, 2.2), (3.5, 8.6, 2.2, 0.8), (-5.7, -0.1, 0.8, 2.2)]:
        L.box(x, z, sx, sz, h=1.4)
    L.wall_x(1.5, 2, 7, color="#00897b")
    L.wall_z(-4, -10, -6, color="#00897b")
    L.area = [[-9, 8], [9, 6], [-8, -8], [8, -9], [0, 1], [-5, 2], [5, -2], [0, -3]]
    L.props = [[-11, 5], [11, -4], [1, 8]]
    L.coins = [[-4, 4], [4, 4], [-5, -8], [4, -4], [-11, -4], [11, 4], [-7, 10], [7, -11], [0, -10], [1, 3.5]]
    L.mud(-3, 1, 2.5, 2)
    L.mud(6, 9, 2.5, 2)
    L.mud(-6, -10, 2.5, 2)
    L.gate((-11, 11), (11, -11))
    for x, z, c in [(-11.2, 11.2, "#f48fb1"), (11.2, 11.2, "#ce93d8"), (-11.2, -3, "#80cbc4"), (11.2, -7, "#ffcc80")]:
        L.deco("mushroom", x, z, color=c, scale=1.2)
    for x, z in [(-5, 11.3), (5, -11.3), (11.3, 0), (-11.3, 7)]:
        L.deco("shell", x, z, yaw=z * 13)
    L.deco("rock", 2.5, 11.2, color="#78909c")
    return L


@level
def L17():
    # A space station: modules joined by corridors, airlocks (doors) and
    # blast doors (timing doors), a teleporter between the far modules.
    L = Level(17, ("space station", "#cfd8dc", "#546e7a", "#90a4ae", "#0d1030", "#00e5ff"), (26, 26),
              (0, -11.5, 0), [(-11, 11), (11, 11), (-11, -3, 90), (11, 3, 270), (-3, 7), (2, -6)])
    metal = "#455a64"
    # A cross of corridors: four modules around a hub.
    L.wall_x(4, -13, -4, gaps=[(-8.5, 2)], color=metal)
    L.wall_x(-4, -13, -4, gaps=[(-8.5, 2)], color=metal)
    L.wall_x(4, 4, 13, gaps=[(8.5, 2)], color=metal)
    L.wall_x(-4, 4, 13, gaps=[(8.5, 2)], color=metal)
    L.wall_z(-4, 4, 13, gaps=[(8.5, 2)], color=metal)
    L.wall_z(4, 4, 13, gaps=[(8.5, 2)], color=metal)
    L.wall_z(-4, -13, -4, gaps=[(-8.5, 2)], color=metal)
    L.wall_z(4, -13, -4, gaps=[(-8.5, 2)], color=metal)
    L.door(-8.5, 4, True)
    L.door(8.5, -4, True)
    L.door(-4, -8.5, False, timing=True)
    L.door(4, 8.5, False, timing=True)
    L.box(0, 0, 2, 2, h=1.4, rot=45, color="#00acc1")
    for x, z in [(-9, 9), (9, 9), (-9, -9), (9, -9)]:
        L.box(x, z, 1.6, 1.6, h=1.3)
    for x, z, sx, sz in [(-9, 0, 1.6, 1.2), (9, 0, 1.6, 1.2), (0, 9, 1.2, 1.6), (0, -9, 1.2, 1.6)]:
        L.box(x, z, sx, sz, h=1.3, color="#b0bec5")
    L.area = [[-11, 11], [11, 11], [-11, -11], [11, -11], [0, 3], [-3, -2], [7, 1], [1, -7]]
    L.props = [[-12, -1], [12, 1], [2, 12]]
    L.coins = [[-6, 6], [6, 6], [-6, -6], [6, -6], [-12, 2], [12, -2], [-2, 12], [2, -12], [3, 3], [-3, 2]]
    L.gate((-12, -12), (12, 12))
    for x, z in [(-4.5, 4.6), (4.5, -4.6), (-12.2, 12.2), (12.2, -12.2)]:
        L.deco("lamp", x, z, color="#80deea")
    L.deco("crate", 12.2, 6, color="#b0bec5")
    L.deco("crate", -12.2, -6, color="#b0bec5")
    return L


@level
def L18():
    # An autumn wood: trees everywhere, fallen logs, a fenced orchard behind a
    # timing door, mud puddles.
    L = Level(18, ("autumn wood", "#c9a66b", "#8d6e63", "#6d4c41", "#ffd9a0", "#ff7043"), (28, 28),
              (0, -12.5, 0), [(-12, 12), (12, 12), (-12, -2, 90), (12, -3, 270), (-2, 7), (6, 3)])
    fence = "#a1887f"
    L.wall_x(5, 5, 14, gaps=[(9, 2)], color=fence)
    L.wall_z(5, 5, 14, gaps=[(9.5, 1.6)], color=fence)
    L.door(9, 5, True, timing=True)
    for x, z, sx, sz, r in [(-8, 8, 3, 0.8, 20), (-4, 3, 0.8, 3, 0), (0, -4, 3.5, 0.8, 10), (-9, -6, 0.8, 3, 0),
                            (6, -8, 3, 0.8, 30), (9, -2, 0.8, 3, 0), (-3, -10, 3, 0.8, 0), (2, 9, 0.8, 3, 0),
                            (-11, 2, 2.5, 0.8, 0), (4, 1, 2, 2, 0)]:
        L.box(x, z, sx, sz, h=1.4, rot=r, color="#795548")
    L.area = [[-11, 11], [11, 11], [-11, -11], [11, -11], [-2, 4], [4, -5], [-6, -2], [8, 8]]
    L.props = [[-13, -2], [13, -2], [-1, 1]]
    L.coins = [[-6, 12], [10, 12], [-13, -9], [13, -12], [-6, 5], [6, -2], [-1, -7], [2, -12], [-10, -1], [0, 11]]
    L.mud(-6, -8, 3, 2.5)
    L.mud(4, 5.5, 3, 2)
    L.mud(-10, 5, 2.5, 2)
    trees = [(-13, 13), (-7, 13), (-13, 6), (-6, 0), (-13, -13), (-7, -13), (7, -13), (13, -13), (2, -1.5),
             (-1.5, 8), (7, 2), (13, -7), (-4, -6), (9, 12), (12, 7)]
    for i, (x, z) in enumerate(trees):
        L.deco("tree", x, z, color=["#ff7043", "#ffb300", "#e53935", "#8d6e63"][i % 4], scale=0.9 + 0.05 * (i % 4))
    for x, z in [(-8, 2.5), (3, -9), (10, 9)]:
        L.deco("mushroom", x, z, scale=0.8)
    return L


def main(argv):
    wanted = [int(a) for a in argv] or sorted(LEVELS)
    for n in wanted:
        j = LEVELS[n]().data()
        with open(os.path.join(OUT, "Level%d.json" % n), "w") as f:
            f.write(dump(j))
    print("wrote", ", ".join("Level%d" % n for n in wanted))


if __name__ == "__main__":
    main(sys.argv[1:])
