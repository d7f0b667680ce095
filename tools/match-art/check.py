"""Checks of the kick: the ball behind the keeper never overlaps him; labels, spans, events."""
import json, math, os
import chute_json as c, goleiro
from common import value_at, place

doc = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "parte3", "Golvix_tela_de_jogo.json")))
ball = doc["library"]["mvBola_6"]
kp = c.plan_keeper()
bk = next(ch for ch in ball["children"] if ch.get("name") == "bola")["keys"]
shk = next(ch for ch in ball["children"] if ch.get("name") == "sombra")["keys"]


def keeper_points(fr):
    pose, x, y, r = kp.at(fr)
    j = goleiro.joints(pose)
    pts = [(0, goleiro.HEAD_Y), (0, -20), (0, 0)]
    for side in "LR":
        s, e, w, g, fo = j[side + "arm"]
        pts += [s, e, w, g]
        h, k, a, sn = j[side + "leg"]
        pts += [h, k, a]
    return [place(x, y, 1, 1, r, p) for p in pts]


bad = []
for fr in range(1, 441):
    bx, by, s = value_at(bk, fr, "x"), value_at(bk, fr, "y"), value_at(bk, fr, "scaleX")
    ground = value_at(shk, fr, "y")
    if ground > c.NET_FLOOR + 1 or value_at(bk, fr, "alpha") == 0:   # in front of the net, or drawn by the keeper clip
        continue
    rb = 22 * s
    for p in keeper_points(fr):
        if math.hypot(p[0] - bx, p[1] - by) < rb + 10:
            bad.append(fr)
            break
print("ball behind the keeper but drawn over him at frames:", bad)
for cl in [ball] + [ch for ch in doc["root"]["children"] if ch.get("frames")]:
    n = cl["frames"]
    for l, f in cl.get("labels", {}).items():
        assert 1 <= f <= n
    for f in cl.get("events", {}):
        assert 1 <= int(f) <= n
    print(cl.get("name", "mvBola_6"), n, "frames", len(cl.get("labels", {})), "labels", sorted(int(f) for f in cl.get("events", {})))
