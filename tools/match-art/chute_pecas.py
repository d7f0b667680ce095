"""The kick animation's pieces: crowd joy, the net giving way, bursts, the cover of the waiting keeper and ball."""
from common import *
import fundo, pecas

COVER = (314, 317, 470, 600)   # where the phase screen's keeper, ball and kicker wait


def copy_piece(src, dst, old_prefix):
    txt = open(src).read().replace(old_prefix + "-", "@")
    inner = txt.split(">", 1)[1].rsplit("</svg>", 1)[0]
    head = txt.split(">", 1)[0]
    vb = [float(v) for v in head.split('viewBox="')[1].split('"')[0].split()]
    defs = ""
    if "<defs>" in inner:
        defs = inner.split("<defs>")[1].split("</defs>")[0]
        inner = inner.split("</defs>")[1]
    svg(dst, vb, inner, defs)


SPARK = ('<g transform="translate(%s %s) scale(%s)"><circle r="14" fill="url(#@brilho)"/>'
         '<path d="M0 -11 Q1.5 -1.5 11 0 Q1.5 1.5 0 11 Q-1.5 1.5 -11 0 Q-1.5 -1.5 0 -11 Z" fill="#FFFFFF"/></g>')


def flashes(name, seed):
    # camera flashes where the stands show: left and right of the question board, and under it
    r = rnd(seed)
    defs = '<radialGradient id="@brilho"><stop offset="0" stop-color="#FFFFFF" stop-opacity=".85"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>'
    spots = []
    for zone, n in (((6, 130, 104, 196), 5), ((668, 790, 96, 196), 5), ((150, 650, 190, 200), 4)):
        x0, x1, y0, y1 = zone
        for _ in range(n):
            spots.append(SPARK % (f(r.uniform(x0, x1)), f(r.uniform(y0, y1)), f(r.uniform(0.7, 1.05))))
    svg(CHUTE + "/%s.svg" % name, (0, 80, 800, 130), "\n".join(spots), defs)


def bandeira(name, c1, c2):
    # a flag waved from the crowd; reference point at the bottom of its pole
    b = ('<path d="M-1.8 0 L1.8 0 L1.4 -52 L-1.4 -52 Z" fill="#E8EEF5"/><circle cx="0" cy="-53" r="3.2" fill="#F6C343"/>'
         '<path d="M1.5 -50 C10 -54 18 -46 26 -50 C31 -52 35 -53 40 -51 L40 -27 C35 -29 31 -28 26 -26 C18 -22 10 -30 1.5 -26 Z" fill="%s"/>'
         '<path d="M1.5 -42 C10 -46 18 -38 26 -42 C31 -44 35 -45 40 -43 L40 -35 C35 -37 31 -36 26 -34 C18 -30 10 -38 1.5 -34 Z" fill="%s"/>' % (c1, c2))
    svg(CHUTE + "/%s.svg" % name, (-4, -58, 46, 60), b)


def confete():
    # a handful of paper bits, centred
    r = rnd(3)
    cols = ["#F6C343", "#E03C31", "#1E6FD9", "#FFFFFF", "#2FA84F", "#D94A8C", "#EC7A12"]
    b = []
    for _ in range(16):
        x, y = r.uniform(-44, 44), r.uniform(-30, 30)
        w, h = r.uniform(7, 11), r.uniform(4, 6)
        b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="1" transform="rotate(%d %s %s)" fill="%s"/>'
                 % (f(x - w / 2), f(y - h / 2), f(w), f(h), r.randint(0, 179), f(x), f(y), r.choice(cols)))
    svg(CHUTE + "/confete.svg", (-50, -36, 100, 72), "\n".join(b))


def rede_onda():
    # the back and side nets below the cards, bowed as if the ball had just hit them;
    # reference point at the middle of the back net
    cx, cy = 400, 362
    bl, br, bt, bb = fundo.BACK
    top = 322
    p = []
    n = 32
    for i in range(1, n):
        x = bl + (br - bl) * i / n
        bow = (x - 400) * 0.06
        p.append("M%s %sQ%s %s %s %s" % (f(x - cx), f(top - cy), f(x - bow - cx), f((top + bb) / 2 - cy), f(x - cx), f(bb - cy)))
    for j in range(1, 5):
        y = top + (bb - top) * j / 5
        p.append("M%s %sQ400 %s %s %s" % (f(bl - cx), f(y - cy), f(y - 12 * math.sin(math.pi * j / 5) - cy), f(br - cx), f(y - cy)))
    p = "".join(p).replace("Q400 ", "Q0 ")
    side = []
    for sgn, fx, bx in ((-1, fundo.POST_L + 6, bl), (1, fundo.POST_R - 6, br)):
        for j in range(6, 12):
            t = j / 12
            y0 = fundo.BAR_Y + 6 + (fundo.GOAL_LINE - fundo.BAR_Y - 6) * t
            y1 = bt + (bb - bt) * t
            mx = (fx + bx) / 2
            side.append("M%s %sQ%s %s %s %s" % (f(fx - cx), f(y0 - cy), f(mx + sgn * 6 - cx), f((y0 + y1) / 2 + 4 - cy), f(bx - cx), f(y1 - cy)))
    defs = ('<radialGradient id="@luz" cx="0" cy="0" r="300" gradientTransform="scale(1 .3)" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#FFFFFF" stop-opacity=".45"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
    b = ['<ellipse cx="0" cy="0" rx="300" ry="50" fill="url(#@luz)"/>',
         '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="1.8" stroke-linecap="round"/>' % p,
         '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round" stroke-opacity=".9"/>' % "".join(side)]
    svg(CHUTE + "/redeOnda.svg", (-360, -50, 720, 90), "\n".join(b), defs)


def impacto():
    # the clang of the ball on the crossbar: a white star of lines
    rays = []
    for k in range(8):
        a = math.radians(k * 45 + 22)
        r0, r1 = (8, 20) if k % 2 == 0 else (9, 15)
        rays.append("M%s %sL%s %s" % (f(r0 * math.cos(a)), f(r0 * math.sin(a)), f(r1 * math.cos(a)), f(r1 * math.sin(a))))
    b = ['<path d="%s" stroke="#C9921A" stroke-width="6" stroke-linecap="round"/>' % "".join(rays),
         '<path d="%s" stroke="#F6C343" stroke-width="4" stroke-linecap="round"/>' % "".join(rays),
         '<path d="%s" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/>' % "".join(rays)]
    svg(CHUTE + "/impacto.svg", (-24, -24, 48, 48), "\n".join(b))


def write():
    fundo.write_crop(CHUTE + "/tampa.svg", COVER)
    pecas.bola(CHUTE)
    a = ROOT + "/art/abertura/"
    copy_piece(a + "golBalao.svg", CHUTE + "/golBalao.svg", "golBalao")
    copy_piece(a + "redeImpacto.svg", CHUTE + "/redeImpacto.svg", "redeImpacto")
    copy_piece(a + "estrela.svg", CHUTE + "/estrela.svg", "estrela")
    flashes("flashes1", 11)
    flashes("flashes2", 12)
    bandeira("bandeiraVermelha", "#E03C31", "#FFFFFF")
    bandeira("bandeiraAzul", "#1E6FD9", "#F6C343")
    bandeira("bandeiraAmarela", "#F6C343", "#1E6FD9")
    confete()
    rede_onda()
    impacto()
