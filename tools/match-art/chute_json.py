"""parteN/Golvix_tela_de_jogo.json: the kick, drawn over the phase screen (nothing but what moves).
Every part's folder holds the same kick, as the phase screens load it from their own folder;
only the kicker's shirt differs, in the part's colour."""
import json
from common import *
import goleiro, fase_json, chute_pecas, batedor
from fase_json import dump, merge
from pecas import PARTES

A = "../art/Golvix_tela_de_jogo/"
FRAMES = 440
GL = 440                      # goal line: the keeper's feet
LY = 428                      # hips of a keeper lying on the grass
NET_FLOOR = 404               # back of the goal, on the grass
S = fase_json.BALL            # ball on the spot
SS = fase_json.BALL_SCALE
R_BALL = 22                   # radius of bola.svg at scale 1

LABELS = {"chute1_erro": 2, "chute1_acerto": 42, "chute2_erro": 126, "chute2_acerto": 164,
          "chute3_erro": 234, "chute3_acerto": 271, "chute4_erro": 342, "chute4_acerto": 372}
ENDS = [41, 125, 163, 233, 270, 341, 371, 440]
BALL_EVENTS = {
    "24": "call tocarSom_torcida_erro", "41": ["call terminoAnimacao", "stop"],
    "56": "mvTorcida.play", "60": ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], "125": ["call terminoAnimacao", "stop"],
    "145": "call tocarSom_torcida_erro", "163": ["call terminoAnimacao", "stop"],
    "175": "mvTorcida.gotoAndPlay 2", "178": ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], "233": ["call terminoAnimacao", "stop"],
    "252": "call tocarSom_torcida_erro", "270": ["call terminoAnimacao", "stop"],
    "283": "mvTorcida.gotoAndPlay 2", "286": ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], "341": ["call terminoAnimacao", "stop"],
    "361": "call tocarSom_torcida_erro", "371": ["call terminoAnimacao", "stop"],
    "385": "mvTorcida.gotoAndPlay 2", "389": ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], "440": ["call terminoAnimacao", "stop"],
}


def sy(pose):
    """Hips of a keeper standing in that pose on the goal line."""
    return GL - goleiro.ground_height(pose)


# ---------------------------------------------------------------- keeper
class Keeper:
    """Segments of one pose each: (pose, first, last, keys of the hips)."""

    def __init__(self):
        self.segs = []

    def seg(self, pose, a, b, keys):
        for k in keys:
            assert a <= k["frame"] <= b, (pose, a, b, k)
        self.segs.append((pose, a, b, keys))

    def at(self, frame):
        for pose, a, b, keys in self.segs:
            if a <= frame <= b:
                return pose, value_at(keys, frame, "x"), value_at(keys, frame, "y"), value_at(keys, frame, "rotation") or 0
        raise KeyError(frame)

    def point(self, frame, local):
        pose, x, y, r = self.at(frame)
        return place(x, y, 1, 1, r, local)


def K(frame, x, y, rot=0, ease="linear"):
    return {"frame": frame, "x": x, "y": y, "rotation": rot, "ease": ease}


def walk(f0, f1, x0, x1, y, hop=5, step=6):
    """Little hops from x0 to x1."""
    keys = []
    n = max(1, round((f1 - f0) / step))
    for i in range(n + 1):
        fr = round(f0 + (f1 - f0) * i / n)
        keys.append(K(fr, x0 + (x1 - x0) * i / n, y, 0, "out"))
        if i < n:
            mid = round(f0 + (f1 - f0) * (i + 0.5) / n)
            keys.append(K(mid, x0 + (x1 - x0) * (i + 0.5) / n, y - hop, 0, "in"))
    return keys


def getting_up(kp, a, b, x0, x1, side):
    """From lying on one side to crouching upright."""
    kp.seg("Agachado", a, b, [K(a, x0, LY - 10, 55 * side, "out"), K(b, x1, sy("Agachado"), 0)])


def walk_back(kp, a, b, x0, sad=True):
    pose = "MaosCabeca" if sad else "Pronto"
    kp.seg(pose, a, b, walk(a, b, x0, 400, sy(pose)))


def stand_end(kp, a, b):
    kp.seg("Pronto", a, b, [K(a, 400, sy("Pronto"))])


def dive_hips(catch, rot, pose="Mergulho"):
    """Where the hips are when the gloves meet `catch` at rotation `rot`."""
    g = goleiro.glove_mid(pose)
    gx, gy = place(0, 0, 1, 1, rot, g)
    return catch[0] - gx, catch[1] - gy


def plan_keeper():
    kp = Keeper()
    P = sy("Pronto")
    kp.seg("Pronto", 1, 1, [K(1, 400, P)])
    # 1 miss: dives left and holds the ball at card 1
    hx, hy = dive_hips(CATCH1, -78)
    kp.seg("Pronto", 2, 4, [K(2, 400, P, 0, "out"), K(4, 392, P + 5, -4)])
    kp.seg("Mergulho", 5, 41, [K(5, 380, 372, -24, "out"), K(14, hx, hy, -78, "in"), K(21, hx - 12, LY, -92, "out"),
                               K(24, hx - 13, LY - 5, -91, "in"), K(27, hx - 13, LY, -90, "inout"), K(33, hx - 13, LY, -90, "inout"),
                               K(40, hx - 13, LY - 3, -80)])
    # 2 goal at card 1: dives left, the ball flies over his gloves
    kp.seg("Pronto", 42, 44, [K(42, 400, P, 0, "out"), K(44, 395, P + 5, -3)])
    kp.seg("Mergulho", 45, 84, [K(45, 384, 378, -20, "out"), K(57, 300, 352, -82, "in"), K(64, 288, LY, -92, "out"),
                                K(67, 287, LY - 4, -91, "in"), K(70, 286, LY, -90)])
    getting_up(kp, 85, 92, 290, 300, -1)
    walk_back(kp, 93, 118, 300)
    stand_end(kp, 119, 125)
    # 3 miss: leaps for a ball that hits the crossbar above card 2
    S_ = sy("Salto")
    kp.seg("Pronto", 126, 128, [K(126, 400, P, 0, "out"), K(128, 395, P + 5, 0)])
    kp.seg("Salto", 129, 145, [K(129, 388, S_ - 4, -8, "out"), K(137, 354, 322, -18, "in"), K(145, 348, S_, -4)])
    kp.seg("Pronto", 146, 163, [K(146, 348, P + 4, 0, "out"), K(149, 348, P, 0)] + walk(150, 160, 348, 400, P, 4, 5))
    # 4 goal at card 2: dives low to the left, the ball goes in high
    kp.seg("Pronto", 164, 166, [K(164, 400, P, 0, "out"), K(166, 398, P + 4, 0)])
    kp.seg("Mergulho", 167, 204, [K(167, 390, 384, -30, "out"), K(177, 318, 412, -96, "in"), K(182, 314, LY, -92, "out"),
                                  K(185, 313, LY - 3, -91, "in"), K(188, 313, LY, -90)])
    getting_up(kp, 205, 212, 316, 322, -1)
    walk_back(kp, 213, 228, 322)
    stand_end(kp, 229, 233)
    # 5 miss: jumps and catches the ball at card 3, hugs it and walks back
    hx, hy = dive_hips(CATCH3, 12, "Salto")
    kp.seg("Pronto", 234, 235, [K(234, 400, P, 0, "out"), K(235, 402, P + 4, 0)])
    kp.seg("Salto", 236, 248, [K(236, 410, S_ - 6, 6, "out"), K(246, hx, hy, 12, "in"), K(248, hx + 1, hy + 6, 9)])
    D = sy("Defesa")
    kp.seg("Defesa", 249, 270, [K(249, hx + 2, hy + 14, 6, "in"), K(254, 466, D + 4, 0, "out"), K(256, 466, D, 0)]
           + walk(257, 268, 466, 436, D, 4, 6) + [K(270, 436, D)])
    # 6 goal at card 3: dives low to the right
    kp.seg("Pronto", 271, 273, [K(271, 400, P, 0, "out"), K(273, 402, P + 4, 0)])
    kp.seg("Mergulho", 274, 310, [K(274, 410, 384, 30, "out"), K(284, 482, 412, 96, "in"), K(289, 486, LY, 92, "out"),
                                  K(292, 487, LY - 3, 91, "in"), K(295, 487, LY, 90)])
    getting_up(kp, 311, 318, 484, 478, 1)
    walk_back(kp, 319, 336, 478)
    stand_end(kp, 337, 341)
    # 7 miss: dives right, the ball flies wide of the post
    kp.seg("Pronto", 342, 344, [K(342, 400, P, 0, "out"), K(344, 404, P + 5, 3)])
    kp.seg("Mergulho", 345, 371, [K(345, 414, 380, 24, "out"), K(355, 546, 392, 86, "in"), K(361, 556, LY, 92, "out"),
                                  K(364, 557, LY - 4, 91, "in"), K(367, 558, LY, 90)])
    # 8 goal at card 4: dives right, beaten
    kp.seg("Pronto", 372, 374, [K(372, 400, P, 0, "out"), K(374, 405, P + 5, 3)])
    kp.seg("Mergulho", 375, 404, [K(375, 415, 378, 20, "out"), K(386, 500, 352, 82, "in"), K(393, 512, LY, 92, "out"),
                                  K(396, 513, LY - 4, 91, "in"), K(399, 513, LY, 90)])
    getting_up(kp, 405, 411, 510, 500, 1)
    walk_back(kp, 412, 434, 500)
    stand_end(kp, 435, 440)
    # every frame belongs to exactly one segment
    for fr in range(1, FRAMES + 1):
        n = sum(1 for _, a, b, _ in kp.segs if a <= fr <= b)
        assert n == 1, (fr, n)
    return kp


def keeper_clip(kp, kit):
    ch = []
    # shadow under the hips, wider when lying and fainter in the air; it follows the hips' own keys
    sk = []
    for pose, a, b, keys in kp.segs:
        last = dict(keys[-1])
        if last["frame"] < b:   # hold to the segment's end, so the next segment's first key does not pull early
            last.update(frame=b, ease="linear")
            keys = keys + [last]
        for k in keys:
            lying = min(1.0, abs(k["rotation"]) / 90)
            rest = LY if pose == "Mergulho" else sy(pose)
            height = max(0.0, rest - k["y"])
            sk.append({"frame": k["frame"], "x": k["x"], "scaleX": 1 + 0.9 * lying, "scaleY": 1 + 0.3 * lying,
                       "alpha": max(0.35, 1 - height / 120), "ease": k["ease"]})
    ch = ball_in_net(kp)
    ch.append({"name": "sombra", "kind": "art", "art": A + "goleiroSombra.svg", "x": 400, "y": GL + 1, "keys": clean_keys(sk)})
    for i, (pose, a, b, keys) in enumerate(kp.segs):
        ch.append({"kind": "art", "art": A + kit + pose + ".svg", "span": [a, b], "keys": clean_keys(keys)})
    events = {str(e): "stop" for e in ENDS}
    return {"frames": FRAMES, "autoplay": False, "mouse": False, "labels": LABELS, "events": events, "children": ch}


# ---------------------------------------------------------------- ball
CARDS = fase_json.CARDS
CATCH1 = (200, 296)
CATCH3 = (474, 298)


def shadow_of(x, y, scale, ground):
    height = max(0.0, ground - (y + R_BALL * scale))
    return {"x": x, "y": ground, "scaleX": scale, "scaleY": scale, "alpha": max(0.25, 1 - height / 220)}


class Ball:
    def __init__(self):
        self.keys = []        # frame, x, y, s, r, ease, ground

    def k(self, frame, x, y, s, r, ground, ease="linear"):
        self.keys.append(dict(frame=frame, x=x, y=y, s=s, r=r, g=ground, ease=ease))

    def glue(self, kp, a, b, local, s=0.5, spin=0, ground=GL):
        for fr in range(a, b + 1):
            pose, x, y, r = kp.at(fr)
            px, py = place(x, y, 1, 1, r, local)
            self.k(fr, px, py, s, spin + r, ground)

    def tracks(self):
        ks = sorted(self.keys, key=lambda k: k["frame"])
        ball = [{"frame": k["frame"], "x": k["x"], "y": k["y"], "scaleX": k["s"], "scaleY": k["s"], "rotation": k["r"], "ease": k["ease"]} for k in ks]
        shine = [{"frame": k["frame"], "x": k["x"], "y": k["y"], "scaleX": k["s"], "scaleY": k["s"], "ease": k["ease"]} for k in ks]
        sh = [dict(shadow_of(k["x"], k["y"], k["s"], k["g"]), frame=k["frame"], ease=k["ease"]) for k in ks]
        return ball, shine, sh


def back_of(p, y=330):
    return (400 + (p[0] - 400) * 0.85, y)


def plan_ball(kp):
    b = Ball()
    sx, sy_ = S
    b.k(1, sx, sy_, SS, 0, 535)

    def goal(L, mouth, net, end, spin, rest):
        # into the net behind the card, down onto the floor of the goal and away along it, clear of the keeper
        P = (CARDS[mouth][0] + (8 if CARDS[mouth][0] < 400 else -8), 268)
        B = back_of(P)
        floor = NET_FLOOR - R_BALL * 0.44 + 1
        drop = B[0] + (rest - B[0]) * 0.45
        turn = 1 if rest > B[0] else -1
        b.k(L, sx, sy_, SS, 0, 535, "out")
        b.k(net - 3, P[0], P[1], 0.52, spin, GL)
        b.k(net, B[0], B[1], 0.44, spin * 1.15, NET_FLOOR, "bounce")
        b.k(net + 12, drop, floor, 0.44, spin * 1.3, NET_FLOOR, "out")
        b.k(net + 26, rest, floor, 0.44, spin * 1.3 + turn * abs(rest - drop) * 4, NET_FLOOR)
        b.k(end, rest, floor, 0.44, spin * 1.3 + turn * abs(rest - drop) * 4, NET_FLOOR)
        return B

    # 1 miss: the keeper holds it
    b.k(2, sx, sy_, SS, 0, 535, "out")
    b.k(14, CATCH1[0], CATCH1[1], 0.5, -420, GL)
    g = goleiro.glove_mid("Mergulho")
    b.glue(kp, 15, 41, g, 0.5, -420 + 78)
    B1 = goal(42, 0, 60, 125, -520, 168)
    # 3 miss: off the crossbar and back onto the grass
    H = (300, 197)
    b.k(126, sx, sy_, SS, 0, 535, "out")
    b.k(139, H[0], H[1], 0.5, -460, GL, "in")
    b.k(149, 262, 480 - R_BALL * 0.92, 0.92, -300, 480, "out")
    b.k(155, 238, 440, 0.96, -220, 478, "in")
    b.k(161, 214, 476 - R_BALL, 1.0, -140, 476, "out")
    b.k(163, 208, 476 - R_BALL, 1.0, -120, 476)
    B2 = goal(164, 1, 178, 233, -480, 226)
    # 5 miss: caught high, then hugged
    b.k(234, sx, sy_, SS, 0, 535, "out")
    b.k(246, CATCH3[0], CATCH3[1], 0.5, 400, GL)
    b.glue(kp, 247, 248, goleiro.glove_mid("Salto"), 0.5, 400 - 12)
    hug = (0, -19)
    b.glue(kp, 251, 270, hug, 0.5, 388)
    B3 = goal(271, 2, 286, 341, 480, 574)
    # 7 miss: wide of the right post
    b.k(342, sx, sy_, SS, 0, 535, "out")
    b.k(354, 792, 352, 0.54, 460, GL)
    b.k(357, 852, 338, 0.5, 520, GL - 4)
    b.k(371, 852, 338, 0.5, 520, GL - 4)
    B4 = goal(372, 3, 389, 440, 520, 632)
    return b, {60: B1, 178: B2, 286: B3, 389: B4}


def bursts(backs):
    """GOL! over the question board, a flash where the ball meets the net, stars flying out."""
    ch = []
    for net, B in backs.items():
        end = GOALS[net]
        ch.append({"kind": "art", "art": A + "redeImpacto.svg", "x": B[0], "y": B[1], "span": [net, net + 12], "keys": [
            {"frame": net, "scaleX": 0.4, "scaleY": 0.4, "alpha": 1, "ease": "out"}, {"frame": net + 12, "scaleX": 1.5, "scaleY": 1.5, "alpha": 0}]})
        for i in range(7):
            a = math.radians(-90 + (i - 3) * 32)
            dist = 70 + (i % 2) * 26
            tx, ty = B[0] + dist * math.cos(a) * 1.3, B[1] + dist * math.sin(a)
            s1 = 0.9 if i % 2 == 0 else 0.65
            ch.append({"kind": "art", "art": A + "estrela.svg", "span": [net, net + 24], "keys": [
                {"frame": net, "x": B[0], "y": B[1], "scaleX": 0.2, "scaleY": 0.2, "rotation": 0, "alpha": 1, "ease": "out"},
                {"frame": net + 14, "x": tx, "y": ty, "scaleX": s1, "scaleY": s1, "rotation": 150 if i % 2 else -150, "alpha": 1, "ease": "in"},
                {"frame": net + 24, "x": tx, "y": ty + 14, "scaleX": s1 * 0.6, "scaleY": s1 * 0.6, "rotation": 200 if i % 2 else -200, "alpha": 0}]})
        pop = net + 2
        ch.append({"kind": "art", "art": A + "golBalao.svg", "x": 400, "y": 144, "span": [pop, min(end, pop + 52)], "keys": [
            {"frame": pop, "scaleX": 0, "scaleY": 0, "rotation": -10, "ease": "back"},
            {"frame": pop + 10, "scaleX": 1.15, "scaleY": 1.15, "rotation": 0, "ease": "inout"},
            {"frame": pop + 20, "scaleX": 1.05, "scaleY": 1.05, "rotation": 3, "ease": "inout"},
            {"frame": pop + 30, "scaleX": 1.15, "scaleY": 1.15, "rotation": -2, "alpha": 1, "ease": "in"},
            {"frame": pop + 44, "scaleX": 1.12, "scaleY": 1.12, "rotation": 0, "alpha": 1, "ease": "in"},
            {"frame": min(end, pop + 52), "scaleX": 0.3, "scaleY": 0.3, "alpha": 0}]})
    # the clang on the crossbar
    ch.append({"kind": "art", "art": A + "impacto.svg", "x": 300, "y": 194, "span": [139, 148], "keys": [
        {"frame": 139, "scaleX": 0.5, "scaleY": 0.5, "rotation": 0, "alpha": 1, "ease": "out"},
        {"frame": 148, "scaleX": 1.5, "scaleY": 1.5, "rotation": 20, "alpha": 0}]})
    return ch


GOALS = {60: 125, 178: 233, 286: 341, 389: 440}   # net frame: end frame


def ball_tracks(kp):
    b, backs = plan_ball(kp)
    ball, shine, sh = b.tracks()
    return ball, shine, sh, backs


def in_net(track, net, end):
    """The part of a track from the net to the end of the sequence."""
    keys = [k for k in track if net <= k["frame"] <= end]
    assert keys and keys[0]["frame"] == net
    return clean_keys(keys)


def ball_symbol(kp):
    ball, shine, sh, backs = ball_tracks(kp)
    # once a goal's ball is behind the goal line the keeper's clip draws it, under the keeper
    fade = [{"frame": 1, "alpha": 1, "ease": "hold"}]
    for net, end in GOALS.items():
        fade.append({"frame": net, "alpha": 0, "ease": "hold"})
        if end < FRAMES:
            fade.append({"frame": end + 1, "alpha": 1, "ease": "hold"})
    ch = [{"name": "sombra", "kind": "art", "art": A + "bolaSombra.svg", "keys": clean_keys(merge(sh, fade))},
          {"name": "bola", "kind": "art", "art": A + "bola.svg", "keys": clean_keys(merge(ball, fade))},
          {"name": "brilho", "kind": "art", "art": A + "bolaBrilho.svg", "keys": clean_keys(merge(shine, fade))}]
    ch += bursts(backs)
    return {"frames": FRAMES, "autoplay": False, "mouse": False, "labels": LABELS, "events": BALL_EVENTS, "children": ch}


def ball_in_net(kp):
    """The ball lying in the net after each goal, for the keepers' clips."""
    ball, shine, sh, _ = ball_tracks(kp)
    out = []
    for net, end in GOALS.items():
        for art, track in (("bolaSombra", sh), ("bola", ball), ("bolaBrilho", shine)):
            out.append({"kind": "art", "art": A + art + ".svg", "span": [net, end], "keys": in_net(track, net, end)})
    return out


# ---------------------------------------------------------------- kicker
# Where the kicker waits in the phase screen, and where his hips are when his right boot meets
# the ball. The ball leaves the spot on the first frame of every sequence, so that frame is
# the contact: the run-up shows as the trail he leaves from where he waited.
IDLE = fase_json.KICKER
KS = batedor.SCALE
_toe = batedor.ankle("Chute", "R")
CONTACT = (S[0] - R_BALL * SS - KS * _toe[0] + 4, S[1] + 32 - KS * batedor.sole("Chute"))
# sequence: its first frame, last frame, and when its outcome shows (a goal in the net, a
# ball caught, off the bar or wide)
SEQUENCES = [(2, 41, "erro", 16), (42, 125, "acerto", 60), (126, 163, "erro", 141), (164, 233, "acerto", 178),
             (234, 270, "erro", 248), (271, 341, "acerto", 286), (342, 371, "erro", 356), (372, 440, "acerto", 389)]


def KK(frame, x, y, rot=0, ease="linear"):
    return {"frame": frame, "x": x, "y": y, "rotation": rot, "scaleX": KS, "scaleY": KS, "ease": ease}


def plan_kicker():
    """Segments of one pose each: (pose, first, last, keys of the hips)."""
    cx, cy = CONTACT
    segs = [("Espera", 1, 1, [KK(1, IDLE[0], IDLE[1])])]
    for a, end, kind, outcome in SEQUENCES:
        segs.append(("Chute", a, a, [KK(a, cx, cy, -6)]))
        segs.append(("Seguida", a + 1, a + 5, [KK(a + 1, cx + 2, cy - 3, -10, "out"), KK(a + 5, cx + 5, cy - 2, -5)]))
        segs.append(("Parado", a + 6, outcome - 1, [KK(a + 6, cx + 6, cy + 2, 0, "out"), KK(a + 9, cx + 6, cy, 0)]))
        if kind == "acerto":
            keys = []
            fr = outcome
            while fr + 8 <= end - 4:
                keys += [KK(fr, cx + 6, cy, 0, "out"), KK(fr + 4, cx + 6, cy - 16, 0, "in")]
                fr += 8
            keys.append(KK(fr, cx + 6, cy))
            segs.append(("Comemora", outcome, end, keys))
        else:
            segs.append(("MaosCabeca", outcome, end, [KK(outcome, cx + 6, cy + 2, 0, "out"), KK(outcome + 4, cx + 6, cy, 0)]))
    for fr in range(1, FRAMES + 1):
        n = sum(1 for _, a, b, _ in segs if a <= fr <= b)
        assert n == 1, ("kicker", fr, n)
    return segs


def kicker_clip(parte):
    segs = plan_kicker()
    cx, cy = CONTACT
    ch = []
    # the shadow under him, smaller while he is in the air
    sk = []
    for pose, a, b, keys in segs:
        ground = cy + KS * batedor.sole("Chute") if pose != "Espera" else IDLE[1] + KS * batedor.sole("Espera")
        for k in keys + ([dict(keys[-1], frame=b, ease="linear")] if keys[-1]["frame"] < b else []):
            lift = max(0.0, cy - k["y"]) if pose != "Espera" else 0.0
            sk.append({"frame": k["frame"], "x": k["x"], "y": ground, "scaleX": KS * (1 - lift / 60), "scaleY": KS * (1 - lift / 60),
                       "alpha": 1 - lift / 40, "ease": k["ease"]})
    ch.append({"name": "sombra", "kind": "art", "art": A + "batedorSombra.svg", "keys": clean_keys(sk)})
    for a, end, kind, outcome in SEQUENCES:
        # the trail of the run-up, from where he waited, fading as the ball goes
        for i, (t, a0) in enumerate(((0.55, 0.3), (0.2, 0.14))):
            x = IDLE[0] + (cx - IDLE[0]) * t
            y = IDLE[1] + (cy - IDLE[1]) * t
            ch.append({"kind": "art", "art": A + "batedor%sCorrida.svg" % parte, "span": [a, a + 2], "keys": clean_keys([
                dict(KK(a, x, y), alpha=a0, ease="out"), dict(KK(a + 2, x + (cx - x) * 0.3, y + (cy - y) * 0.3), alpha=0)])})
        foot = batedor.ankle("Chute", "L")
        px, py = cx + KS * foot[0], cy + KS * batedor.sole("Chute") - 2
        ch.append({"kind": "art", "art": A + "poeira.svg", "span": [a, a + 9], "keys": [
            {"frame": a, "x": round(px, 2), "y": round(py, 2), "scaleX": 0.6, "scaleY": 0.6, "alpha": 0.9, "ease": "out"},
            {"frame": a + 9, "x": round(px - 6, 2), "y": round(py - 4, 2), "scaleX": 1.4, "scaleY": 1.2, "alpha": 0}]})
    for pose, a, b, keys in segs:
        ch.append({"kind": "art", "art": A + "batedor%s%s.svg" % (parte, pose), "span": [a, b], "keys": clean_keys(keys)})
    events = {str(e): "stop" for e in ENDS}
    return {"frames": FRAMES, "autoplay": False, "mouse": False, "labels": LABELS, "events": events, "children": ch}


# ---------------------------------------------------------------- crowd and net
def torcida():
    n = 36
    ch = []
    for name, x in (("flashes1", 0), ("flashes2", 0)):
        off = 0 if name == "flashes1" else 2
        ch.append({"kind": "art", "art": A + name + ".svg", "x": 0, "y": 0, "span": [2, n], "keys": [
            {"frame": 2 + off, "alpha": 0, "ease": "out"}, {"frame": 5 + off, "alpha": 1, "ease": "inout"},
            {"frame": 9 + off, "alpha": 0.15, "ease": "inout"}, {"frame": 13 + off, "alpha": 1, "ease": "inout"},
            {"frame": 17 + off, "alpha": 0.2, "ease": "inout"}, {"frame": 21 + off, "alpha": 0.9, "ease": "inout"},
            {"frame": 26 + off, "alpha": 0.2, "ease": "inout"}, {"frame": 30 + off, "alpha": 0.7, "ease": "in"}, {"frame": n, "alpha": 0}]})
    flags = (("bandeiraVermelha", 24, 208), ("bandeiraAzul", 90, 210), ("bandeiraAmarela", 752, 208))
    for i, (art, x, y) in enumerate(flags):
        d = i % 2
        keys = [{"frame": 2, "scaleX": 1, "scaleY": 0, "rotation": 0, "ease": "back"}, {"frame": 8 + d, "scaleY": 1, "rotation": 0}]
        for w in range(4):
            fr = 9 + d + w * 5
            keys.append({"frame": fr, "rotation": -14 if (w + d) % 2 == 0 else 12, "ease": "inout"})
        keys += [{"frame": 30, "rotation": 0, "scaleY": 1, "ease": "in"}, {"frame": n, "scaleY": 0}]
        ch.append({"kind": "art", "art": A + art + ".svg", "x": x, "y": y, "span": [2, n], "keys": sorted(keys, key=lambda k: k["frame"])})
    r = rnd(5)
    # paper falls from above the left and middle; on the right it starts below the shell's buttons
    spots = [(40 + i * 56 + r.uniform(-14, 14), r.uniform(-60, -20)) for i in range(11)] + [(706, 122), (764, 128)]
    for i, (x, y0) in enumerate(spots):
        fall = r.uniform(230, 320) if y0 < 0 else r.uniform(110, 150)
        rot = r.uniform(-90, 90)
        start = 2 + (i % 3)
        a0 = 1 if y0 < 0 else 0
        ch.append({"kind": "art", "art": A + "confete.svg", "span": [start, n], "keys": [
            {"frame": start, "x": x, "y": y0, "rotation": 0, "alpha": a0, "ease": "out"},
            {"frame": start + 4, "alpha": 1},
            {"frame": n - 8, "x": x + r.uniform(-30, 30), "y": y0 + fall * 0.85, "rotation": rot, "alpha": 1, "ease": "linear"},
            {"frame": n, "x": x + r.uniform(-30, 30), "y": y0 + fall, "rotation": rot * 1.2, "alpha": 0}]})
    return {"frames": n, "autoplay": False, "mouse": False, "events": {str(n): "gotoAndStop 1"}, "children": ch}


def rede():
    n = 22
    return {"frames": n, "autoplay": False, "mouse": False, "events": {str(n): "gotoAndStop 1"}, "children": [
        {"kind": "art", "art": A + "redeOnda.svg", "x": 400, "y": 362, "span": [2, n], "keys": [
            {"frame": 2, "scaleX": 0.97, "scaleY": 0.9, "alpha": 0.2, "ease": "out"},
            {"frame": 5, "scaleX": 1.04, "scaleY": 1.12, "alpha": 1, "ease": "inout"},
            {"frame": 9, "scaleX": 0.99, "scaleY": 0.95, "alpha": 0.85, "ease": "inout"},
            {"frame": 13, "scaleX": 1.02, "scaleY": 1.05, "alpha": 0.7, "ease": "inout"},
            {"frame": 17, "scaleX": 1.0, "scaleY": 0.99, "alpha": 0.45, "ease": "in"},
            {"frame": n, "scaleX": 1.0, "scaleY": 1.0, "alpha": 0}]}]}


def build(parte):
    kp = plan_keeper()
    x0, y0, x1, y1 = chute_pecas.COVER
    root = [{"name": "tampa", "kind": "art", "art": A + "tampa.svg", "mouse": False},
            dict(name="mvTorcida", x=0, y=0, **torcida()),
            dict(name="mvRede", x=0, y=0, **rede()),
            dict(name="mcGoleiro", x=0, y=0, **keeper_clip(kp, "goleiro")),
            dict(name="mcGoleira", x=0, y=0, **keeper_clip(kp, "goleira")),
            {"name": "mcBola", "symbol": "mvBola_6", "x": 0, "y": 0},
            dict(name="mcBatedor", x=0, y=0, **kicker_clip(parte))]
    return {"format": 1, "behaviour": "Golvix_tela_de_jogo", "library": {"mvBola_6": ball_symbol(kp)}, "root": {"children": root}}, kp


def write():
    # every part's folder holds the same kick; only the kicker's shirt is the part's own
    for parte, nome in enumerate(PARTES, 1):
        doc, kp = build(nome)
        os.makedirs(ROOT + "/parte%d" % parte, exist_ok=True)
        with open(ROOT + "/parte%d/Golvix_tela_de_jogo.json" % parte, "w") as fh:
            fh.write(dump(doc) + "\n")
    return kp
