"""The two keepers drawn from one little rig, pose by pose (front view, reference point at the hips)."""
from common import *

SH = 15            # half the shoulder width
SH_Y = -33
UPPER, FORE = 17, 16
HIP_X, HIP_Y = 8, 9
THIGH, SHIN = 19, 19
HEAD_Y, HEAD_R = -54, 15

KITS = {
    "goleiro": dict(shirt="#1E6FD9", rim="#1656AD", deep="#0E3B7A", band="#F6C343", shorts="#1B2A3A", number="#FFFFFF",
                    sock="#1E6FD9", skin="#F1C6A0", skin2="#D9A57A", hair="#C9792F", girl=False),
    "goleira": dict(shirt="#EC7A12", rim="#C25F08", deep="#7F3C03", band="#FFFFFF", shorts="#1F3B73", number="#1B2A3A",
                    sock="#EC7A12", skin="#C98B5C", skin2="#A86E45", hair="#3B2417", girl=True),
}


def d(angle, length):
    a = math.radians(angle)
    return (math.sin(a) * length, math.cos(a) * length)


def add(p, q):
    return (p[0] + q[0], p[1] + q[1])


POSES = {
    # arms: (upper, fore) for the left (screen-left) and right arm; legs: (thigh, shin)
    "Pronto":    dict(arms=((-108, -148), (108, 148)), legs=((-24, -6), (24, 6)), face="smile", sh=0),
    "Mergulho":  dict(arms=((-170, -174), (170, 174)), legs=((-6, -3), (6, 3)), face="o", sh=-4),
    "Salto":     dict(arms=((-160, -172), (160, 172)), legs=((-42, 14), (42, -14)), face="o", sh=-3),
    "Defesa":    dict(arms=((-14, 84), (14, -84)), legs=((-14, -5), (14, 5)), face="grin", sh=0),
    "Agachado":  dict(arms=((-30, -4), (30, 4)), legs=((-62, 18), (62, -18)), face="flat", sh=0),
    "MaosCabeca": dict(arms=((-155, 140), (155, -140)), legs=((-7, -3), (7, 3)), face="sad", sh=0),
}


def joints(pose):
    p = POSES[pose]
    out = {}
    for side, (up, fo) in zip(("L", "R"), p["arms"]):
        s = (-SH if side == "L" else SH, SH_Y + p["sh"])
        e = add(s, d(up, UPPER))
        w = add(e, d(fo, FORE))
        g = add(w, d(fo, 5))
        out[side + "arm"] = (s, e, w, g, fo)
    out.update(pernas(p["legs"]))
    return out


def pernas(legs):
    """Hip, knee, ankle and shin angle of both legs, from (thigh, shin) angles."""
    out = {}
    for side, (th, sn) in zip(("L", "R"), legs):
        h = (-HIP_X if side == "L" else HIP_X, HIP_Y)
        k = add(h, d(th, THIGH))
        a = add(k, d(sn, SHIN))
        out[side + "leg"] = (h, k, a, sn)
    return out


def glove_mid(pose):
    j = joints(pose)
    gl, gr = j["Larm"][3], j["Rarm"][3]
    return ((gl[0] + gr[0]) / 2, (gl[1] + gr[1]) / 2)


def ground_height(pose):
    """How far below the hips the soles are."""
    j = joints(pose)
    return max(j["Lleg"][2][1], j["Rleg"][2][1]) + 4.5


def seg(p, q, colour, width):
    return '<path d="M%s %s L%s %s" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (f(p[0]), f(p[1]), f(q[0]), f(q[1]), colour, width)


def perna(leg, skin, sock, sock_from, band_at):
    """A leg of the rig: the bare thigh, the sock from below the knee and its white band."""
    h, kn, an, sn = leg
    return [seg(h, kn, skin, 10.5), seg(add(kn, d(sn, sock_from)), an, sock, 10.5),
            seg(add(kn, d(sn, band_at)), add(add(kn, d(sn, band_at)), d(sn, 2.5)), "#FFFFFF", 10.6)
            .replace('stroke-linecap="round"', 'stroke-linecap="butt"')]


def calcao(j, legs, colour, edge):
    """The shorts over the tops of both thighs."""
    b = []
    for side, (th, sn) in zip(("L", "R"), legs):
        h = j[side + "leg"][0]
        b.append(seg(h, add(h, d(th, 7)), colour, 14).replace('stroke-linecap="round"', 'stroke-linecap="butt"'))
    b.append('<path d="M-16 -4 L16 -4 L17 11 L-17 11 Z" fill="%s" stroke="%s" stroke-width="1.2" stroke-linejoin="round"/>'
             % (colour, edge))
    return b


def draw(kit_name, pose):
    k = KITS[kit_name]
    j = joints(pose)
    P = POSES[pose]
    b = []
    # legs: skin thigh under the shorts, sock from the knee, boot
    for side in ("L", "R"):
        h, kn, an, sn = j[side + "leg"]
        b += perna(j[side + "leg"], k["skin"], k["sock"], 3, 5)
        foot = add(an, d(sn, 2.5))
        out = -1 if side == "L" else 1
        b.append('<ellipse cx="%s" cy="%s" rx="8.5" ry="5" transform="rotate(%s %s %s)" fill="#1B2A3A"/>'
                 % (f(foot[0] + out * 2.5), f(foot[1]), f(-sn), f(foot[0] + out * 2.5), f(foot[1])))
    b += calcao(j, POSES[pose]["legs"], k["shorts"], "#0E1620")
    # torso: the shirt with its band and the number 1
    sy = SH_Y + P["sh"]
    b.append('<path d="M-14 1 L-17 %s Q-17 %s -8 %s L8 %s Q17 %s 17 %s L14 1 Q0 4 -14 1 Z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
             % (f(sy + 4), f(sy - 5), f(sy - 6), f(sy - 6), f(sy - 5), f(sy + 4), k["shirt"], k["rim"]))
    b.append('<path d="M-16.3 -23 L16.3 -23 L16 -17 L-16 -17 Z" fill="%s"/>' % k["band"])
    b.append('<path d="M-14 -3 Q0 0 14 -3 L14 1 Q0 4 -14 1 Z" fill="%s"/>' % k["rim"])
    b.append('<text x="0" y="-5" font-family="Quicksand" font-weight="bold" font-size="11" text-anchor="middle" fill="%s">1</text>' % k["number"])
    # neck and head
    b.append('<rect x="-4.5" y="%s" width="9" height="9" fill="%s"/>' % (f(HEAD_Y + 8), k["skin2"]))
    b.append('<path d="M-6 %s L0 %s L6 %s" fill="none" stroke="#FFFFFF" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>'
             % (f(sy - 5), f(sy), f(sy - 5)))
    hy = HEAD_Y
    if k["girl"]:
        # ponytail behind the head, tied with a white band
        b.append('<path d="M8 %s Q26 %s 22 %s Q20 %s 13 %s Z" fill="%s"/>' % (f(hy - 8), f(hy - 10), f(hy + 10), f(hy + 4), f(hy - 2), k["hair"]))
        b.append('<circle cx="11" cy="%s" r="3" fill="#FFFFFF"/>' % f(hy - 8))
    b.append('<circle cx="-15" cy="%s" r="4.2" fill="%s"/><circle cx="15" cy="%s" r="4.2" fill="%s"/>' % (f(hy + 1), k["skin2"], f(hy + 1), k["skin2"]))
    b.append('<circle cx="0" cy="%s" r="%s" fill="%s"/>' % (f(hy), HEAD_R, k["skin"]))
    if k["girl"]:
        b.append('<path d="M-15.5 %s Q-17 %s 0 %s Q17 %s 15.5 %s Q13 %s 4 %s Q-4 %s -8 %s Q-13 %s -15.5 %s Z" fill="%s"/>'
                 % (f(hy + 2), f(hy - 18), f(hy - 17), f(hy - 18), f(hy + 2), f(hy - 8), f(hy - 10), f(hy - 6), f(hy - 10), f(hy - 8), f(hy + 2), k["hair"]))
        b.append('<path d="M-13 %s Q0 %s 13 %s" fill="none" stroke="#FFFFFF" stroke-width="2.6" stroke-linecap="round"/>' % (f(hy - 9), f(hy - 15), f(hy - 9)))
    else:
        b.append('<path d="M-15 %s Q-17 %s 0 %s Q17 %s 15 %s Q12 %s 6 %s Q3 %s -2 %s Q-10 %s -15 %s Z" fill="%s"/>'
                 % (f(hy), f(hy - 19), f(hy - 18), f(hy - 19), f(hy), f(hy - 10), f(hy - 11), f(hy - 7), f(hy - 11), f(hy - 11), f(hy), k["hair"]))
    # eyes, brows, cheeks, mouth
    face = P["face"]
    for sx in (-6, 6):
        if face == "sad":
            b.append('<path d="M%s %s Q%s %s %s %s" fill="none" stroke="#1B2A3A" stroke-width="2.2" stroke-linecap="round"/>'
                     % (f(sx - 3), f(hy + 1), f(sx), f(hy - 2), f(sx + 3), f(hy + 1)))
        else:
            b.append('<ellipse cx="%s" cy="%s" rx="3.4" ry="4.2" fill="#FFFFFF"/><circle cx="%s" cy="%s" r="2.2" fill="#1B2A3A"/>'
                     % (f(sx), f(hy + 1), f(sx), f(hy + 1.8)))
        tilt = -1 if face in ("o", "flat") else 1
        if face == "sad":
            tilt = -2
        b.append('<path d="M%s %s L%s %s" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
                 % (f(sx - 3.5 * (1 if sx < 0 else -1)), f(hy - 5 + (tilt if sx < 0 else 0)), f(sx + 3.5 * (1 if sx < 0 else -1)),
                    f(hy - 6 + (0 if sx < 0 else tilt)), k["hair"]))
        b.append('<circle cx="%s" cy="%s" r="2.6" fill="#E8735A" opacity=".35"/>' % (f(sx * 1.85), f(hy + 7)))
    if face == "smile":
        b.append('<path d="M-4.5 %s Q0 %s 4.5 %s" fill="none" stroke="#1B2A3A" stroke-width="2.2" stroke-linecap="round"/>' % (f(hy + 8), f(hy + 11.5), f(hy + 8)))
    elif face == "grin":
        b.append('<path d="M-6 %s Q0 %s 6 %s Z" fill="#1B2A3A"/>' % (f(hy + 7), f(hy + 14), f(hy + 7)))
        b.append('<path d="M-4 %s Q0 %s 4 %s" fill="none" stroke="#E8735A" stroke-width="1.6" stroke-linecap="round"/>' % (f(hy + 11.5), f(hy + 12.5), f(hy + 11.5)))
    elif face == "o":
        b.append('<ellipse cx="0" cy="%s" rx="3" ry="3.6" fill="#1B2A3A"/>' % f(hy + 9.5))
    elif face == "sad":
        b.append('<path d="M-4.5 %s Q0 %s 4.5 %s" fill="none" stroke="#1B2A3A" stroke-width="2.2" stroke-linecap="round"/>' % (f(hy + 11), f(hy + 7.5), f(hy + 11)))
    else:
        b.append('<path d="M-4 %s L4 %s" stroke="#1B2A3A" stroke-width="2.2" stroke-linecap="round"/>' % (f(hy + 9.5), f(hy + 9.5)))
    # arms last: long sleeves and big gloves
    for side in ("L", "R"):
        s, e, w, g, fo = j[side + "arm"]
        b.append(seg(s, e, k["shirt"], 10))
        b.append(seg(e, w, k["shirt"], 9))
        b.append(seg(s, e, k["rim"], 1.4).replace(k["rim"], k["rim"]) if False else "")
        cuff = add(w, d(fo, 0.5))
        b.append('<g transform="translate(%s %s) rotate(%s)"><rect x="-7" y="-2" width="14" height="6" rx="2.5" fill="%s" stroke="#1B2A3A" stroke-width="1.6"/>'
                 '<rect x="-7.5" y="3" width="15" height="15" rx="6" fill="#FFFFFF" stroke="#1B2A3A" stroke-width="1.8"/>'
                 '<path d="M-3 8 V14 M1 7 V14 M5 8 V13" stroke="#C9D3DC" stroke-width="1.4" stroke-linecap="round"/></g>'
                 % (f(cuff[0]), f(cuff[1]), f(-fo), k["band"] if k["band"] != "#FFFFFF" else "#F6C343"))
    # tight box around the drawing
    pts = []
    for side in ("L", "R"):
        s, e, w, g, fo = j[side + "arm"]
        pts += [s, e, w, add(w, d(fo, 19))]
        h, kn, an, sn = j[side + "leg"]
        pts += [h, kn, an]
    xs = [p[0] for p in pts] + [-22, 22, 26 if k["girl"] else 19]
    ys = [p[1] for p in pts] + [HEAD_Y - HEAD_R - 5, 16]
    x0, x1 = math.floor(min(xs) - 10), math.ceil(max(xs) + 10)
    y0, y1 = math.floor(min(ys) - 6), math.ceil(max(ys) + 10)
    svg(CHUTE + "/%s%s.svg" % (kit_name, pose), (x0, y0, x1 - x0, y1 - y0), "\n".join(x for x in b if x))


def write():
    for kit in KITS:
        for pose in POSES:
            draw(kit, pose)
    svg(CHUTE + "/goleiroSombra.svg", (-34, -8, 68, 16), '<ellipse rx="30" ry="6" fill="#0F3A1A" opacity=".32"/>')
    # the phase screen shows the ready keepers and their shadow from its own folder
    import shutil
    for kit in KITS:
        shutil.copy(CHUTE + "/%sPronto.svg" % kit, FASE + "/%sPronto.svg" % kit)
    shutil.copy(CHUTE + "/goleiroSombra.svg", FASE + "/goleiroSombra.svg")
