"""What the phase screen tells the child besides the score: the right card lit after a miss,
the stopwatch ringing with "Tempo!" on the board, the point that flies off, and the card with
the phase's result while the final whistle blows."""
from common import *
import pecas

TAG = (586, 96)         # "Tempo!" on the top right of the question board
RESULT = (400, 338)     # the result card, over the goal mouth
RESULT_W, RESULT_H = 500, 236

CHECK = "M-7 0 L-2 5.5 L8 -6"


def luz():
    # A gold halo around the card and a green tick on its corner: the right answer, by
    # more than colour. Centred like the card.
    w, h = pecas.CARD_W + 14, pecas.CARD_H + 14
    b = ['<rect x="%s" y="%s" width="%s" height="%s" rx="28" fill="none" stroke="#FFF3C4" stroke-width="12" opacity=".7"/>'
         % (f(-w / 2), f(-h / 2), f(w), f(h)),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="28" fill="none" stroke="#F6C343" stroke-width="6"/>'
         % (f(-w / 2), f(-h / 2), f(w), f(h))]
    svg(FASE + "/cartaoLuz.svg", (-w / 2 - 8, -h / 2 - 8, w + 16, h + 16), "\n".join(b))
    b = ['<circle cy="2" r="17" fill="#0E1F45" opacity=".35"/>',
         '<circle r="17" fill="#FFFFFF"/><circle r="14" fill="#1E7A34"/>',
         '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/>' % CHECK]
    svg(FASE + "/cartaoCerta.svg", (-18, -18, 36, 38), "\n".join(b))


def tempo():
    # The tag: a red label with a little stopwatch and the word, its point at the centre.
    w, h = 166, 52
    x0, y0 = -w / 2, -h / 2
    b = ['<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#0E1F45" opacity=".35"/>' % (f(x0 + 3), f(y0 + 5), f(w - 6), f(h), f(h / 2)),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#8E1B1B"/>' % (f(x0), f(y0), f(w), f(h), f(h / 2)),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#C62828"/>' % (f(x0 + 4), f(y0 + 4), f(w - 8), f(h - 8), f(h / 2 - 4)),
         pecas.cronometro(x0 + 30, 2, 0.95, "#FFFFFF", "#FFFFFF"),
         '<text x="21" y="11" font-family="Quicksand" font-weight="bold" font-size="30" text-anchor="middle" fill="#FFFFFF">Tempo!</text>']
    svg(FASE + "/tempoEsgotado.svg", (x0 - 1, y0 - 1, w + 5, h + 8), "\n".join(b))
    # The ring of the stopwatch: short strokes on both sides and a red rim that flashes.
    R = pecas.CLOCK_R + 8
    arcs = []
    for side in (-1, 1):
        for k, (r0, r1) in enumerate(((R + 6, R + 14), (R + 8, R + 18), (R + 6, R + 14))):
            a = math.radians(side * (50 + k * 28))
            arcs.append("M%s %sL%s %s" % (f(r0 * math.sin(a)), f(-r0 * math.cos(a)), f(r1 * math.sin(a)), f(-r1 * math.cos(a))))
    b = ['<path d="%s" stroke="#C62828" stroke-width="4.5" stroke-linecap="round"/>' % "".join(arcs)]
    svg(FASE + "/relogioToque.svg", (-R - 20, -R - 20, 2 * R + 40, 2 * R + 40), "\n".join(b))
    b = ['<circle r="%s" fill="none" stroke="#FFFFFF" stroke-width="7" opacity=".9"/>' % f(R + 1),
         '<circle r="%s" fill="none" stroke="#E03C31" stroke-width="4"/>' % f(R + 1)]
    svg(FASE + "/relogioAlarme.svg", (-R - 6, -R - 6, 2 * R + 12, 2 * R + 12), "\n".join(b))
    # The point that goes: "−1" on a red pill.
    b = ['<rect x="-25" y="-17" width="50" height="34" rx="17" fill="#8E1B1B"/>',
         '<rect x="-22" y="-14" width="44" height="28" rx="14" fill="#C62828"/>',
         '<text x="0" y="8.5" font-family="Quicksand" font-weight="bold" font-size="24" text-anchor="middle" fill="#FFFFFF">\u22121</text>']
    svg(FASE + "/menosUm.svg", (-26, -18, 52, 36), "\n".join(b))


def resultado():
    # The result card: a cream card with a navy header, centred on its reference point.
    w, h = RESULT_W, RESULT_H
    x0, y0 = -w / 2, -h / 2
    head = 50
    defs = ('<clipPath id="@recorte"><rect x="%s" y="%s" width="%s" height="%s" rx="24"/></clipPath>' % (f(x0), f(y0), f(w), f(h)) +
            '<linearGradient id="@faixa" x1="0" y1="%s" x2="0" y2="%s" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#2C4F8F"/><stop offset="1" stop-color="#172E5C"/></linearGradient>' % (f(y0), f(y0 + head)))
    b = ['<rect x="%s" y="%s" width="%s" height="%s" rx="24" fill="#0E1F45" opacity=".4"/>' % (f(x0 + 5), f(y0 + 9), f(w - 10), f(h)),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="24" fill="#FFF6DC"/>' % (f(x0), f(y0), f(w), f(h)),
         '<g clip-path="url(#@recorte)"><rect x="%s" y="%s" width="%s" height="%s" fill="url(#@faixa)"/>'
         '<rect x="%s" y="%s" width="%s" height="4" fill="#C9921A"/></g>' % (f(x0), f(y0), f(w), f(head), f(x0), f(y0 + head), f(w)),
         '<rect x="%s" y="%s" width="%s" height="%s" rx="24" fill="none" stroke="#C9921A" stroke-width="4"/>' % (f(x0), f(y0), f(w), f(h)),
         pecas.cronometro(x0 + 36, y0 + head / 2 + 1, 1.05, "#F6C343", "#F6C343"),
         pecas.cronometro(-x0 - 36, y0 + head / 2 + 1, 1.05, "#F6C343", "#F6C343"),
         '<text x="0" y="%s" font-family="Quicksand" font-weight="bold" font-size="30" text-anchor="middle" fill="#FFFFFF">Fim de jogo!</text>' % f(y0 + 36)]
    svg(FASE + "/resultado.svg", (x0 - 1, y0 - 1, w + 8, h + 12), "\n".join(b), defs)


def write():
    luz(); tempo(); resultado()
