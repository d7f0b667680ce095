"""The phase screen's pieces: panel, answer card, top strip, indicators, buttons, question clock, ball."""
from common import *

CARD_W, CARD_H = 160, 98


def gloss(idn, y0, y1, op=".3"):
    return ('<linearGradient id="@%s" x1="0" y1="%s" x2="0" y2="%s" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#FFFFFF" stop-opacity="%s"/><stop offset=".55" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>'
            % (idn, f(y0), f(y1), op))


# Each part's cards in the colour of its button in the main menu: face gradient, rim, outline.
# The faces are a shade deeper than the buttons so the white numerals keep 3.5:1 at the top.
PARTES = {"Adicao": ("#3D86E8", "#1A5FC0", "#1656AD", "#0E3B7A"),
          "Subtracao": ("#E85247", "#C02B22", "#B02A22", "#8A1F19"),
          "Multiplicacao": ("#DB6D0E", "#BD5C02", "#9E4A03", "#7F3C03"),
          "Divisao": ("#9A6BE0", "#7443C2", "#6239A6", "#43246F")}


def cartao(parte):
    # The card hangs from the crossbar on two straps; its reference point is its centre.
    topo, fundo, aro, contorno = PARTES[parte]
    w, h = CARD_W, CARD_H
    x0, y0 = -w / 2, -h / 2
    defs = ('<linearGradient id="@face" x1="0" y1="%s" x2="0" y2="%s" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % (f(y0), f(-y0), topo, fundo)
            + gloss("brilho", y0, -y0, ".34"))
    b = []
    for sx in (-52, 52):   # straps up to the crossbar
        b.append('<path d="M%s %s L%s %s" stroke="#E8EEF5" stroke-width="3.2" stroke-linecap="round"/>' % (sx, f(y0 - 12), sx, f(y0 + 6)))
        b.append('<circle cx="%s" cy="%s" r="3.6" fill="#F6C343" stroke="#C9921A" stroke-width="1.4"/>' % (sx, f(y0 + 3)))
    b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="22" fill="#0E1F45" opacity=".3"/>' % (f(x0 + 3), f(y0 + 6), f(w - 6), f(h)))
    b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="22" fill="%s"/>' % (f(x0), f(y0), f(w), f(h), aro))
    b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="17" fill="url(#@face)"/>' % (f(x0 + 5), f(y0 + 5), f(w - 10), f(h - 11)))
    b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="17" fill="url(#@brilho)"/>' % (f(x0 + 5), f(y0 + 5), f(w - 10), f(h - 11)))
    b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="14" fill="none" stroke="#FFFFFF" stroke-opacity=".22" stroke-width="2" stroke-dasharray="6 5"/>'
             % (f(x0 + 11), f(y0 + 11), f(w - 22), f(h - 23)))
    b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="22" fill="none" stroke="%s" stroke-width="2.5"/>' % (f(x0), f(y0), f(w), f(h), contorno))
    svg(FASE + "/cartao%s.svg" % parte, (x0 - 1, y0 - 16, w + 4, h + 16 + 8), "\n".join(b), defs)


PANEL = (140, 104, 660, 180)   # left, top, right, bottom on the stage


def painel():
    # Placed at (0, 0): the question board hangs from two cables that run up behind the strip.
    l, t, r, bt = PANEL
    w, h = r - l, bt - t
    defs = ('<linearGradient id="@creme" x1="0" y1="%d" x2="0" y2="%d" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#FFFBEE"/><stop offset="1" stop-color="#FCEFC8"/></linearGradient>' % (t, bt))
    b = []
    for cx in (l + 180, r - 180):
        b.append('<path d="M%d 40 L%d %d" stroke="#0E1F45" stroke-width="3.5" stroke-linecap="round"/>' % (cx, cx, t + 6))
        b.append('<rect x="%d" y="%d" width="14" height="10" rx="3" fill="#C9921A"/>' % (cx - 7, t - 6))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="20" fill="#0E1F45" opacity=".35"/>' % (l + 4, t + 8, w - 8, h))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="20" fill="#C9921A"/>' % (l, t, w, h))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="16" fill="#F6C343"/>' % (l + 4, t + 4, w - 8, h - 8))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="12" fill="url(#@creme)"/>' % (l + 9, t + 9, w - 18, h - 18))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="12" fill="none" stroke="#D9C48F" stroke-width="2"/>' % (l + 9, t + 9, w - 18, h - 18))
    svg(FASE + "/painelPergunta.svg", (l, 36, w, bt + 8 - 36), "\n".join(b), defs)


STRIP = (8, 6, 622, 56)       # board; ends well clear of the shell's Home button
TAB = (14, 50, 300, 100)       # lower tab holding balls and stars


def cronometro(x, y, s, fill, stroke):
    """A small stopwatch pictogram."""
    return ('<g transform="translate(%s %s) scale(%s)"><rect x="-3" y="-15" width="6" height="5" rx="1.5" fill="%s"/>'
            '<path d="M8 -10 L11 -13" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
            '<circle r="10.5" fill="none" stroke="%s" stroke-width="3.5"/><path d="M0 0 L0 -6.5 M0 0 L4.5 2.5" stroke="%s" stroke-width="2.6" stroke-linecap="round"/></g>'
            % (f(x), f(y), f(s), fill, fill, fill, stroke))


def faixa():
    l, t, r, bt = STRIP
    tl, tt, tr, tb = TAB
    defs = ('<linearGradient id="@face" x1="0" y1="%d" x2="0" y2="%d" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#2C4F8F"/><stop offset="1" stop-color="#172E5C"/></linearGradient>' % (t, tb))
    b = []
    def rr(L, T, R, B, rad, fill, extra=""):
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"%s/>' % (f(L), f(T), f(R - L), f(B - T), f(rad), fill, extra)
    b.append(rr(l + 4, t + 6, r - 4, bt + 6, 16, "#0E1F45", ' opacity=".3"'))
    b.append(rr(tl + 4, tt + 6, tr - 4, tb + 6, 16, "#0E1F45", ' opacity=".3"'))
    for d, fill in ((0, "#C9921A"), (3, "#F6C343")):
        b.append(rr(l + d, t + d, r - d, bt - d, 16 - d, fill))
        b.append(rr(tl + d, tt + d, tr - d, tb - d, 16 - d, fill))
    b.append(rr(l + 7, t + 7, r - 7, bt - 7, 10, "url(#@face)"))
    b.append(rr(tl + 7, tt + 7, tr - 7, tb - 7, 10, "url(#@face)"))
    b.append(rr(tl + 7, tt - 2, tr - 7, tt + 12, 0, "url(#@face)"))   # joins the tab to the board
    b.append(rr(l + 12, t + 10, r - 12, t + 18, 4, "#FFFFFF", ' opacity=".08"'))
    # dividers
    for x in (292, 446):
        b.append('<path d="M%d %d V%d" stroke="#0E1F45" stroke-width="3" stroke-linecap="round"/>' % (x, t + 13, bt - 13))
        b.append('<path d="M%d %d V%d" stroke="#3A5C9E" stroke-width="1.5" stroke-linecap="round"/>' % (x + 2, t + 13, bt - 13))
    b.append('<path d="M156 %d V%d" stroke="#0E1F45" stroke-width="3" stroke-linecap="round"/>' % (tt + 14, tb - 12))
    b.append('<path d="M158 %d V%d" stroke="#3A5C9E" stroke-width="1.5" stroke-linecap="round"/>' % (tt + 14, tb - 12))
    b.append(cronometro(306, 32, 1.0, "#F6C343", "#F6C343"))
    b.append('<text x="456" y="38" font-family="Quicksand" font-weight="bold" font-size="20" fill="#F6C343">Pontos</text>')
    svg(FASE + "/faixa.svg", (l, t, r - l, tb + 8 - t), "\n".join(b), defs)


def bola_ouro():
    """A gold football for the run indicators, 36 units, centred."""
    defs = ('<radialGradient id="@ouro" cx="-5" cy="-6" r="20" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#FFE9A3"/><stop offset=".55" stop-color="#F6C343"/><stop offset="1" stop-color="#D9A124"/></radialGradient>'
            '<clipPath id="@disco"><circle r="15.5"/></clipPath>')
    pent = []
    def poly(cx, cy, rad, rot):
        pts = []
        for k in range(5):
            a = math.radians(rot + k * 72 - 90)
            pts.append("%s %s" % (f(cx + rad * math.cos(a)), f(cy + rad * math.sin(a))))
        return "M" + " L".join(pts) + "Z"
    pent.append(poly(0, 0, 6.2, 0))
    for k in range(5):
        a = math.radians(k * 72 - 90)
        pent.append(poly(15 * math.cos(a), 15 * math.sin(a), 5.6, 36))
    lines = []
    for k in range(5):
        a = math.radians(k * 72 - 90)
        lines.append("M%s %sL%s %s" % (f(6.2 * math.cos(a)), f(6.2 * math.sin(a)), f(11 * math.cos(a)), f(11 * math.sin(a))))
    b = ['<circle cx="0" cy="2" r="16.5" fill="#0E1F45" opacity=".3"/>',
         '<circle r="16.5" fill="#C9921A"/>', '<circle r="15.5" fill="url(#@ouro)"/>',
         '<g clip-path="url(#@disco)"><path d="%s" fill="#B07A10"/><path d="%s" stroke="#B07A10" stroke-width="1.6"/></g>' % ("".join(pent), "".join(lines)),
         '<ellipse cx="-6" cy="-7" rx="5" ry="2.8" transform="rotate(-35 -6 -7)" fill="#FFFFFF" opacity=".75"/>',
         '<circle r="16.5" fill="none" stroke="#8A5E0C" stroke-width="1.4"/>']
    svg(FASE + "/bolaOuro.svg", (-18, -18, 36, 38), "\n".join(b), defs)


STAR = "M0 -17 L4.7 -6.47 L16.17 -5.25 L7.61 2.47 L9.99 13.75 L0 8 L-9.99 13.75 L-7.61 2.47 L-16.17 -5.25 L-4.7 -6.47 Z"
STAR_IN = "M0 -9 L2.35 -3.24 L8.56 -2.78 L3.8 1.24 L5.29 7.28 L0 4 L-5.29 7.28 L-3.8 1.24 L-8.56 -2.78 L-2.35 -3.24 Z"


def estrelas():
    # the empty place of a star and the gold star that lights in it (both centred)
    b = ['<path d="%s" transform="translate(0 1.5)" fill="#0E1F45" opacity=".5" stroke="#0E1F45" stroke-width="4" stroke-linejoin="round"/>' % STAR,
         '<path d="%s" fill="#3A5C9E" stroke="#7E9CD0" stroke-width="2.5" stroke-linejoin="round" stroke-dasharray="4 3"/>' % STAR]
    svg(FASE + "/estrelaVazia.svg", (-19, -19, 38, 38), "\n".join(b))
    b = ['<path d="%s" fill="#F6C343" stroke="#C9921A" stroke-width="4" stroke-linejoin="round"/>' % STAR,
         '<path d="%s" transform="translate(-2 -3)" fill="#FFF3C4" opacity=".8" stroke="#FFF3C4" stroke-width="2" stroke-linejoin="round"/>' % STAR_IN]
    svg(FASE + "/estrela.svg", (-19, -19, 38, 38), "\n".join(b))


def pill(path, w, h, face, rim, deep, content, shadow_on="#0F3A1A"):
    x0, y0 = -w / 2, -h / 2
    rad = h / 2
    defs = gloss("brilho", y0, -y0, ".3")
    b = ['<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" opacity=".3"/>' % (f(x0 + 3), f(y0 + 6), f(w - 6), f(h - 4), f(rad - 2), shadow_on),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (f(x0), f(y0), f(w), f(h), f(rad), rim),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (f(x0 + 5), f(y0 + 5), f(w - 10), f(h - 10), f(rad - 5), face),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#@brilho)"/>' % (f(x0 + 5), f(y0 + 5), f(w - 10), f(h - 10), f(rad - 5)),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="none" stroke="%s" stroke-width="2.5"/>' % (f(x0), f(y0), f(w), f(h), f(rad), deep)]
    b.append(content)
    svg(path, (x0 - 1, y0 - 1, w + 2, h + 8), "\n".join(b), defs)


def shadowed(g, deep):
    return '<g transform="translate(0 2.5)" opacity=".4" fill="%s" stroke="%s">%s</g>%s' % (deep, deep, g.replace('fill="#FFFFFF"', 'fill="%s"' % deep).replace('stroke="#FFFFFF"', 'stroke="%s"' % deep), g)


def label(x, y, text, size, deep):
    return ('<text x="%s" y="%s" font-family="Quicksand" font-weight="bold" font-size="%s" text-anchor="middle" fill="%s" opacity=".45">%s</text>'
            '<text x="%s" y="%s" font-family="Quicksand" font-weight="bold" font-size="%s" text-anchor="middle" fill="#FFFFFF">%s</text>'
            % (f(x), f(y + 3), size, deep, text, f(x), f(y), size, text))


def botoes():
    # Stop the match: orange like the box it opens, a pause sign and "Parar"; the deeper
    # orange and green keep white labels readable (4.5:1 on their faces).
    deep = "#5A2B00"
    pause = '<g transform="translate(-30 0)"><rect x="-10" y="-13" width="7" height="26" rx="3" fill="#FFFFFF"/><rect x="3" y="-13" width="7" height="26" rx="3" fill="#FFFFFF"/></g>'
    pill(FASE + "/botaoErro.svg", 136, 64, "#B85A00", "#8F4600", deep, shadowed(pause, deep) + label(18, 9, "Parar", 24, deep))
    # End the phase now, keeping its stars: green, a gold star on a white disc.
    deep = "#0F4A20"
    star = ('<g transform="translate(-66 0)"><circle r="21" fill="#145726" opacity=".4" cy="2.5"/><circle r="21" fill="#FFFFFF"/>'
            '<path d="%s" transform="scale(.95)" fill="#F6C343" stroke="#C9921A" stroke-width="3.5" stroke-linejoin="round"/></g>' % STAR)
    txt = (label(24, -4, "Terminar", 20, deep) + label(24, 18, "com estrela", 19, deep))
    pill(FASE + "/botaoEstrela.svg", 196, 64, "#23853D", "#1A6B30", deep, star + txt)
    # The teachers' shortcut: a faint little star, not a button a child notices.
    b = ['<circle r="9" fill="#0E1F45" opacity=".25"/>',
         '<path d="%s" transform="scale(.36)" fill="#7E9CD0" opacity=".55"/>' % STAR]
    svg(FASE + "/botaoAcerto.svg", (-12, -12, 24, 24), "\n".join(b))


# --- the question clock: a stopwatch whose coloured wedge runs out ---
CLOCK_R = 25


def relogio():
    R = CLOCK_R
    # body: lugs, crown and the white face (drawn under the wedge)
    b = ['<circle cx="0" cy="4" r="%d" fill="#0E1F45" opacity=".35"/>' % (R + 8),
         '<rect x="-6" y="%d" width="12" height="9" rx="2.5" fill="#C9921A"/>' % (-R - 15),
         '<rect x="-9" y="%d" width="18" height="6" rx="3" fill="#F6C343" stroke="#C9921A" stroke-width="1.5"/>' % (-R - 19),
         '<path d="M%s %s L%s %s" stroke="#C9921A" stroke-width="6" stroke-linecap="round"/>' % (f(R * 0.72), f(-R * 0.95), f(R * 0.95), f(-R * 1.18)),
         '<circle r="%d" fill="#C9921A"/>' % (R + 8), '<circle r="%d" fill="#F6C343"/>' % (R + 6),
         '<circle r="%d" fill="#FFFFFF"/>' % (R + 1)]
    svg(FASE + "/relogioCaixa.svg", (-R - 10, -R - 22, 2 * R + 20, 2 * R + 36), "\n".join(b))
    colours = {"Verde": "#2FA84F", "Amarelo": "#F6B92B", "Vermelho": "#E03C31"}
    for name, c in colours.items():
        svg(FASE + "/relogio%s.svg" % name, (-R, -R, 2 * R, 2 * R), '<circle r="%d" fill="%s"/>' % (R, c))
        svg(FASE + "/relogioMeio%s.svg" % name, (-R, -R, 2 * R, 2 * R),
            '<path d="M0 %d A%d %d 0 0 0 0 %d Z" fill="%s"/>' % (-R, R, R, R, c))
    # the white half that covers the time gone (right half at rotation 0)
    svg(FASE + "/relogioMeioBranco.svg", (-R - 1, -R - 1, 2 * R + 2, 2 * R + 2),
        '<path d="M0 %d A%d %d 0 0 1 0 %d Z" fill="#FFFFFF"/>' % (-R - 1, R + 1, R + 1, R + 1))
    # face on top: ticks and a soft inner rim
    ticks = []
    for k in range(12):
        a = math.radians(k * 30)
        r0 = R - (7 if k % 3 == 0 else 4)
        ticks.append("M%s %sL%s %s" % (f(r0 * math.sin(a)), f(-r0 * math.cos(a)), f((R - 1) * math.sin(a)), f(-(R - 1) * math.cos(a))))
    b = ['<circle r="%d" fill="none" stroke="#FFFFFF" stroke-width="2.5"/>' % (R + 0.5),
         '<path d="%s" stroke="#1B2A3A" stroke-opacity=".55" stroke-width="2" stroke-linecap="round"/>' % "".join(ticks),
         '<circle r="%d" fill="none" stroke="#C9921A" stroke-width="1.5"/>' % (R + 2)]
    svg(FASE + "/relogioFrente.svg", (-R - 3, -R - 3, 2 * R + 6, 2 * R + 6), "\n".join(b))
    b = ['<path d="M0 4 L0 %d" stroke="#1B2A3A" stroke-width="3.5" stroke-linecap="round"/>' % (-R + 4),
         '<circle r="4.5" fill="#1B2A3A"/><circle r="1.8" fill="#F6C343"/>']
    svg(FASE + "/relogioPonteiro.svg", (-5, -R, 10, R + 6), "\n".join(b))


def bola(folder):
    src = open(ROOT + "/art/abertura/bola.svg").read().replace("bola-disco", "@disco")
    inner = src.split(">", 1)[1].rsplit("</svg>", 1)[0]
    defs = inner.split("<defs>")[1].split("</defs>")[0]
    body = inner.split("</defs>")[1]
    svg(folder + "/bola.svg", (-24, -24, 48, 48), body, defs)
    src = open(ROOT + "/art/abertura/bolaBrilho.svg").read().replace("bolaBrilho-sombra", "@sombra")
    inner = src.split(">", 1)[1].rsplit("</svg>", 1)[0]
    defs = inner.split("<defs>")[1].split("</defs>")[0]
    body = inner.split("</defs>")[1]
    svg(folder + "/bolaBrilho.svg", (-24, -24, 48, 48), body, defs)
    svg(folder + "/bolaSombra.svg", (-28, -8, 56, 16), '<ellipse rx="24" ry="6" fill="#0F3A1A" opacity=".35"/>')


def write():
    for parte in PARTES:
        cartao(parte)
    painel(); faixa(); bola_ouro(); estrelas(); botoes(); relogio(); bola(FASE)
