"""The penalty taker: a child seen from behind in the part's shirt, drawn pose by pose from a
little rig like the keepers' (reference point at the hips). One kit per part: the shirt is the
part's colour in the main menu, and boys and girls take turns."""
from common import *
import goleiro
from goleiro import d, add, seg, perna, pernas, calcao
from pecas import PARTES

SCALE = 1.25        # nearer the camera than the keeper on his line
SH = 14
SH_Y = -33
UPPER, FORE = 15, 14
HEAD_Y, HEAD_R = -54, 15

# part: skin, shade of the skin, hair, a girl (with a ponytail)
PESSOAS = {"Adicao": ("#F1C6A0", "#D9A57A", "#6B3E1E", False),
           "Subtracao": ("#8D5A3B", "#6E4229", "#1B1210", True),
           "Multiplicacao": ("#C98B5C", "#A86E45", "#2A1A10", False),
           "Divisao": ("#F1C6A0", "#D9A57A", "#C98A2E", True)}

POSES = {
    # arms: (upper, fore) for the screen-left and screen-right arm; legs: (thigh, shin).
    # Seen from behind the right foot is on the screen's right: it is the kicking foot.
    "Espera":     dict(arms=((-16, -6), (16, 6)), legs=((-12, -5), (12, 5))),
    "Corrida":    dict(arms=((-28, -80), (24, 40)), legs=((-16, -58), (10, 4))),
    "Chute":      dict(arms=((-118, -96), (36, 14)), legs=((-6, 2), (30, 62))),
    "Seguida":    dict(arms=((-112, -82), (58, 30)), legs=((-4, 0), (92, 118))),
    "Parado":     dict(arms=((-12, -4), (12, 4)), legs=((-8, -3), (8, 3))),
    "Comemora":   dict(arms=((-150, -166), (150, 166)), legs=((-16, -6), (16, 6))),
    "MaosCabeca": dict(arms=((-152, 142), (152, -142)), legs=((-7, -3), (7, 3))),
}


def kit(parte):
    topo, fundo, aro, contorno = PARTES[parte]
    skin, skin2, hair, girl = PESSOAS[parte]
    return dict(shirt=fundo, rim=aro, deep=contorno, skin=skin, skin2=skin2, hair=hair, girl=girl)


def joints(pose):
    p = POSES[pose]
    out = {}
    for side, (up, fo) in zip(("L", "R"), p["arms"]):
        s = (-SH if side == "L" else SH, SH_Y)
        e = add(s, d(up, UPPER))
        w = add(e, d(fo, FORE))
        out[side + "arm"] = (s, e, w, fo)
    out.update(pernas(p["legs"]))  # the keepers' legs
    return out


def ankle(pose, side):
    return joints(pose)[side + "leg"][2]


def sole(pose):
    """How far below the hips the standing foot's sole is."""
    return joints(pose)["Lleg"][2][1] + 4.5


def draw(parte, pose):
    k = kit(parte)
    j = joints(pose)
    b = []
    # legs: thigh, sock from the knee with its white band, the heel of the boot
    for side in ("L", "R"):
        h, kn, an, sn = j[side + "leg"]
        b += perna(j[side + "leg"], k["skin"], k["shirt"], 4, 6)
        foot = add(an, d(sn, 2.5))
        b.append('<ellipse cx="%s" cy="%s" rx="6.5" ry="5.5" transform="rotate(%s %s %s)" fill="#1B2A3A"/>'
                 % (f(foot[0]), f(foot[1]), f(-sn), f(foot[0]), f(foot[1])))
        b.append('<ellipse cx="%s" cy="%s" rx="3" ry="1.6" transform="rotate(%s %s %s)" fill="#F6C343"/>'
                 % (f(foot[0]), f(foot[1] - 1), f(-sn), f(foot[0]), f(foot[1] - 1)))
    b += calcao(j, POSES[pose]["legs"], "#F5F7F2", "#B8C2CC")
    # the shirt from behind, with its number
    sy = SH_Y
    b.append('<path d="M-14 1 L-16 %s Q-16 %s -8 %s L8 %s Q16 %s 16 %s L14 1 Q0 3 -14 1 Z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
             % (f(sy + 4), f(sy - 5), f(sy - 6), f(sy - 6), f(sy - 5), f(sy + 4), k["shirt"], k["deep"]))
    b.append('<path d="M-14 -3 Q0 -1 14 -3 L14 1 Q0 3 -14 1 Z" fill="%s"/>' % k["deep"])
    b.append('<text x="0" y="-9" font-family="Quicksand" font-weight="bold" font-size="15" text-anchor="middle" fill="#FFFFFF">10</text>')
    # arms: sleeve, then the bare arm and hand
    for side in ("L", "R"):
        s, e, w, fo = j[side + "arm"]
        up = POSES[pose]["arms"][0 if side == "L" else 1][0]
        b.append(seg(e, w, k["skin"], 7.5))
        b.append('<circle cx="%s" cy="%s" r="4.6" fill="%s"/>' % (f(add(w, d(fo, 2))[0]), f(add(w, d(fo, 2))[1]), k["skin"]))
        b.append(seg(s, add(s, d(up, UPPER * 0.55)), k["shirt"], 10))
    # neck, collar, the back of the head
    b.append('<rect x="-4.5" y="%s" width="9" height="9" fill="%s"/>' % (f(HEAD_Y + 8), k["skin2"]))
    b.append('<path d="M-7 %s Q0 %s 7 %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
             % (f(sy - 5), f(sy - 2), f(sy - 5), k["deep"]))
    hy = HEAD_Y
    b.append('<circle cx="-15" cy="%s" r="4" fill="%s"/><circle cx="15" cy="%s" r="4" fill="%s"/>' % (f(hy + 2), k["skin2"], f(hy + 2), k["skin2"]))
    b.append('<circle cx="0" cy="%s" r="%s" fill="%s"/>' % (f(hy), HEAD_R, k["hair"]))
    b.append('<path d="M-9 %s Q-4 %s 0 %s Q4 %s 9 %s" fill="none" stroke="#FFFFFF" stroke-opacity=".18" stroke-width="2" stroke-linecap="round"/>'
             % (f(hy - 6), f(hy - 11), f(hy - 9), f(hy - 11), f(hy - 6)))
    if k["girl"]:
        b.append('<path d="M-5 %s Q-7 %s 0 %s Q7 %s 5 %s Z" fill="%s"/>' % (f(hy + 4), f(hy + 22), f(hy + 28), f(hy + 22), f(hy + 4), k["hair"]))
        b.append('<rect x="-5" y="%s" width="10" height="4" rx="2" fill="%s"/>' % (f(hy + 6), k["shirt"]))
    else:
        b.append('<path d="M-11 %s Q0 %s 11 %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
                 % (f(hy + 10), f(hy + 14), f(hy + 10), k["hair"]))
    # tight box around the drawing
    pts = []
    for side in ("L", "R"):
        s, e, w, fo = j[side + "arm"]
        pts += [s, e, w, add(w, d(fo, 7))]
        h, kn, an, sn = j[side + "leg"]
        pts += [h, kn, add(an, d(sn, 8))]
    xs = [p[0] for p in pts] + [-20, 20]
    ys = [p[1] for p in pts] + [HEAD_Y - HEAD_R - 3, 16, HEAD_Y + 30]
    x0, x1 = math.floor(min(xs) - 9), math.ceil(max(xs) + 9)
    y0, y1 = math.floor(min(ys) - 6), math.ceil(max(ys) + 9)
    svg(CHUTE + "/batedor%s%s.svg" % (parte, pose), (x0, y0, x1 - x0, y1 - y0), "\n".join(x for x in b if x))


def poeira():
    # a puff of dust where the standing foot lands
    b = ['<g fill="#E9E2C8" opacity=".85"><ellipse cx="-14" cy="0" rx="12" ry="6"/><ellipse cx="4" cy="-3" rx="14" ry="7"/>'
         '<ellipse cx="18" cy="1" rx="9" ry="5"/></g>']
    svg(CHUTE + "/poeira.svg", (-28, -12, 58, 20), "\n".join(b))


def write():
    for parte in PARTES:
        for pose in POSES:
            draw(parte, pose)
    poeira()
    svg(CHUTE + "/batedorSombra.svg", (-30, -8, 60, 16), '<ellipse rx="26" ry="6" fill="#0F3A1A" opacity=".3"/>')
    # the phase screen shows the waiting kicker from its own folder
    import shutil
    for parte in PARTES:
        shutil.copy(CHUTE + "/batedor%sEspera.svg" % parte, FASE + "/batedor%sEspera.svg" % parte)
    shutil.copy(CHUTE + "/batedorSombra.svg", FASE + "/batedorSombra.svg")
