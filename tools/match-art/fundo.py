"""The phase screen's backdrop: sky, stands, boards, striped pitch, the goal seen from the penalty spot."""
from common import *

GOAL_LINE = 440
POST_L, POST_R = 40, 760          # post centre lines
BAR_Y = 194                       # crossbar centre line
BACK = (104, 696, 208, 404)       # back frame: left, right, top, bottom
SIX_YARD = 482
SPOT = (400, 536)

DEFS = """
<linearGradient id="@ceu" x1="0" y1="0" x2="0" y2="230" gradientUnits="userSpaceOnUse">
<stop offset="0" stop-color="#7EC8F0"/><stop offset="1" stop-color="#BDE6FA"/></linearGradient>
<linearGradient id="@arquibancada" x1="0" y1="70" x2="0" y2="206" gradientUnits="userSpaceOnUse">
<stop offset="0" stop-color="#172E5C"/><stop offset="1" stop-color="#1F3B73"/></linearGradient>
<linearGradient id="@profundidade" x1="0" y1="228" x2="0" y2="600" gradientUnits="userSpaceOnUse">
<stop offset="0" stop-color="#0F3A1A" stop-opacity=".3"/><stop offset=".3" stop-color="#0F3A1A" stop-opacity="0"/>
<stop offset=".82" stop-color="#0F3A1A" stop-opacity="0"/><stop offset="1" stop-color="#0F3A1A" stop-opacity=".14"/></linearGradient>
<radialGradient id="@luz" cx="400" cy="470" r="430" gradientUnits="userSpaceOnUse" gradientTransform="translate(0 470) scale(1 .55) translate(0 -470)">
<stop offset="0" stop-color="#FFFFFF" stop-opacity=".17"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>
<linearGradient id="@dentro" x1="0" y1="404" x2="0" y2="440" gradientUnits="userSpaceOnUse">
<stop offset="0" stop-color="#0F3A1A" stop-opacity=".34"/><stop offset="1" stop-color="#0F3A1A" stop-opacity=".12"/></linearGradient>
"""

CROWD = ["#F6C343", "#E03C31", "#1E6FD9", "#FFFFFF", "#3FA34D", "#7EC8F0", "#F08A3C"]


def cloud(x, y, s, op):
    return ('<g transform="translate(%s %s) scale(%s)" fill="#FFFFFF" opacity="%s"><ellipse cx="0" cy="6" rx="46" ry="14"/>'
            '<circle cx="-20" cy="0" r="16"/><circle cx="4" cy="-8" r="22"/><circle cx="28" cy="0" r="14"/></g>' % (f(x), f(y), f(s), f(op)))


def flag(x, y, c1, c2, pole=46):
    return ('<g transform="translate(%s %s)"><path d="M-1.6 0 L1.6 0 L1.6 %s L-1.6 %s Z" fill="#E8EEF5"/><circle cx="0" cy="-1" r="3" fill="#F6C343"/>'
            '<path d="M1.5 2 C10 -2 18 6 26 2 C31 0 34 -1 38 1 L38 23 C34 21 31 22 26 24 C18 28 10 20 1.5 24 Z" fill="%s"/>'
            '<path d="M1.5 10 C10 6 18 14 26 10 C31 8 34 7 38 9 L38 15 C34 13 31 14 26 16 C18 20 10 12 1.5 16 Z" fill="%s"/></g>'
            % (f(x), f(y), pole, pole, c1, c2))


def upper():
    b = ['<rect width="800" height="232" fill="url(#@ceu)"/>']
    b.append(cloud(598, 30, 0.62, 0.75))
    b.append(cloud(718, 92, 0.45, 0.6))
    # stands: a bowl whose rim sags towards the middle, rows of supporters below it
    b.append('<path d="M0 84 Q400 52 800 84 L800 206 L0 206 Z" fill="url(#@arquibancada)"/>')
    b.append('<path d="M0 84 Q400 52 800 84" fill="none" stroke="#3A5C9E" stroke-width="5"/>')
    r = rnd(7)
    rows = 7
    for i in range(rows):
        t = i / (rows - 1)
        top = 84 + 10 + t * 0   # rim height at the edges
        yedge = 98 + t * 96
        sag = 26 * (1 - t) ** 1.3
        rad = 3.8 + 2.6 * t
        line_y = yedge - rad - 3.5
        b.append('<path d="M0 %s Q400 %s 800 %s" fill="none" stroke="#2C4F8F" stroke-width="2.5"/>'
                 % (f(line_y), f(line_y - 2 * sag * 0.9), f(line_y)))
        groups = {c: [] for c in CROWD}
        step = rad * 2.55
        x = -6 + r.random() * step
        while x < 806:
            u = x / 800
            y = yedge - sag * 4 * u * (1 - u) * 0.9 + r.uniform(-1.2, 1.2)
            c = r.choice(CROWD)
            groups[c].append('<circle cx="%s" cy="%s" r="%s"/>' % (f(x), f(y), f(rad)))
            x += step + r.uniform(-0.8, 1.6)
        for c, dots in groups.items():
            if dots:
                b.append('<g fill="%s">%s</g>' % (c, "".join(dots)))
    b.append(flag(22, 102, "#E03C31", "#FFFFFF"))
    b.append(flag(86, 108, "#F6C343", "#1E6FD9", 42))
    b.append(flag(758, 100, "#3FA34D", "#F6C343"))
    # advertising boards: the four signs of the game
    b.append('<rect x="0" y="204" width="800" height="26" fill="#1B2A3A"/>')
    signs = [("#1E6FD9", "+", "#FFFFFF"), ("#E03C31", "−", "#FFFFFF"), ("#F6C343", "×", "#1B2A3A"), ("#FFFFFF", "÷", "#1B2A3A")]
    for i in range(8):
        c, s, tc = signs[i % 4]
        x = 2 + i * 100
        b.append('<rect x="%d" y="206" width="96" height="21" rx="3" fill="%s"/>' % (x, c))
        # behind the net and the cards a sign could not be read: the boards there stay plain
        if BACK[0] < x + 48 < BACK[1]:
            continue
        # and outside the posts, which stand in front of the boards with the side nets
        cx = (POST_L - 22) if x + 48 < 400 else (POST_R + 22)
        b.append('<text x="%d" y="223" font-family="Quicksand" font-weight="bold" font-size="20" text-anchor="middle" fill="%s">%s</text>'
                 % (cx, tc, s))
    return "\n".join(b)


def stripes():
    edges = [228, 240, 254, 271, 292, 317, 347, 383, 426, 478, 540, 600]
    # one solid ground under the light stripes, so no edge between two stripes lets anything show through
    out = ['<rect x="0" y="%d" width="800" height="%d" fill="#2E8B3A"/>' % (edges[0], 600 - edges[0])]
    for i in range(0, len(edges) - 1, 2):
        c = "#3FA34D"
        out.append('<rect x="0" y="%d" width="800" height="%d" fill="%s"/>' % (edges[i], edges[i + 1] - edges[i], c))
    return out


def lerp(a, b, t):
    return a + (b - a) * t


def net_paths():
    bl, br, bt, bb = BACK
    fl, fr = POST_L + 6, POST_R - 6      # inner faces of the posts
    ft, fb = BAR_Y + 6, GOAL_LINE
    p = []
    # back net
    n = 32
    for i in range(1, n):
        x = lerp(bl, br, i / n)
        p.append("M%s %sL%s %s" % (f(x), f(bt), f(x), f(bb)))
    m = 11
    for j in range(1, m):
        y = lerp(bt, bb, j / m)
        p.append("M%s %sL%s %s" % (f(bl), f(y), f(br), f(y)))
    # side nets: strands from the post to the back post, and a few upright ones
    for side in (0, 1):
        fx = fl if side == 0 else fr
        bx = bl if side == 0 else br
        for j in range(1, 12):
            t = j / 12
            p.append("M%s %sL%s %s" % (f(fx), f(lerp(ft, fb, t)), f(bx), f(lerp(bt, bb, t))))
        for k in range(1, 4):
            t = k / 4
            x = lerp(fx, bx, t)
            p.append("M%s %sL%s %s" % (f(x), f(lerp(ft, bt, t)), f(x), f(lerp(fb, bb, t))))
    # roof: short strands from the crossbar back to the top bar
    for i in range(0, 33):
        t = i / 32
        p.append("M%s %sL%s %s" % (f(lerp(fl, fr, t)), f(ft), f(lerp(bl, br, t)), f(bt)))
    return "".join(p)


def lower():
    b = stripes()
    b.append('<rect x="0" y="228" width="800" height="372" fill="url(#@profundidade)"/>')
    b.append('<rect x="0" y="228" width="800" height="372" fill="url(#@luz)"/>')
    b.append('<rect x="0" y="228" width="800" height="5" fill="#0F3A1A" opacity=".25"/>')
    bl, br, bt, bb = BACK
    # pitch lines in front of the goal
    b.append('<path d="M0 %d L800 %d" fill="none" stroke="#F5F7F2" stroke-width="4" stroke-linecap="round"/>' % (GOAL_LINE, GOAL_LINE))
    b.append('<path d="M0 %d L800 %d" fill="none" stroke="#F5F7F2" stroke-width="4.5" stroke-linecap="round"/>' % (SIX_YARD, SIX_YARD))
    b.append('<ellipse cx="%d" cy="%d" rx="10" ry="4.5" fill="#F5F7F2"/>' % SPOT)
    # the floor of the goal lies in shade
    b.append('<path d="M%d %d L%d %d L%d %d L%d %d Z" fill="url(#@dentro)"/>'
             % (POST_L + 6, GOAL_LINE, POST_R - 6, GOAL_LINE, br, bb, bl, bb))
    # net
    b.append('<path d="%s" fill="none" stroke="#FFFFFF" stroke-opacity=".55" stroke-width="1.2"/>' % net_paths())
    # back frame
    b.append('<path d="M%d %d L%d %d L%d %d L%d %d" fill="none" stroke="#D9E2EA" stroke-width="3" stroke-linejoin="round"/>'
             % (bl, bb, bl, bt, br, bt, br, bb))
    b.append('<path d="M%d %d L%d %d M%d %d L%d %d M%d %d L%d %d M%d %d L%d %d" fill="none" stroke="#D9E2EA" stroke-width="2.5" stroke-linecap="round"/>'
             % (POST_L + 4, GOAL_LINE, bl, bb, POST_R - 4, GOAL_LINE, br, bb, POST_L + 4, BAR_Y + 4, bl, bt, POST_R - 4, BAR_Y + 4, br, bt))
    # shadows of the posts on the grass
    b.append('<ellipse cx="%d" cy="%d" rx="14" ry="4" fill="#0F3A1A" opacity=".3"/>' % (POST_L + 4, GOAL_LINE + 2))
    b.append('<ellipse cx="%d" cy="%d" rx="14" ry="4" fill="#0F3A1A" opacity=".3"/>' % (POST_R + 4, GOAL_LINE + 2))
    # posts and crossbar, shaded on one side
    frame = "M%d %d L%d %d L%d %d L%d %d" % (POST_L, GOAL_LINE + 1, POST_L, BAR_Y, POST_R, BAR_Y, POST_R, GOAL_LINE + 1)
    b.append('<path d="%s" transform="translate(2 1.5)" fill="none" stroke="#AEBBC8" stroke-width="13" stroke-linejoin="round" stroke-linecap="round"/>' % frame)
    b.append('<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="12" stroke-linejoin="round" stroke-linecap="round"/>' % frame)
    b.append('<path d="M%d %d L%d %d" fill="none" stroke="#E6ECF2" stroke-width="3" stroke-linecap="round"/>' % (POST_L + 40, BAR_Y + 3, POST_R - 40, BAR_Y + 3))
    return "\n".join(b)


def write():
    body = upper() + "\n" + lower()
    svg(FASE + "/fundo.svg", (0, 0, 800, 600), body, DEFS)


def write_crop(path, rect):
    """A piece of the backdrop, drawn exactly where the backdrop has it (its viewBox is that rectangle)."""
    x0, y0, x1, y1 = rect
    svg(path, (x0, y0, x1 - x0, y1 - y0), lower(), DEFS)
