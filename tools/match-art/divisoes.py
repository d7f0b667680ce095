"""The pictorial questions of the division's semifinal and final: each a long division
written out as a Brazilian school notebook has it (the key method), with one number
left as an empty box.

Every picture is drawn from the `figura` record of its question in the bank
(parte4/parte4_faseM.banco.json), whose right answer is the missing number, so the
picture and the answer cannot disagree. After changing a record, run build.py again.

All pictures share one board (quadroConta.svg) and one question on the empty panel
(perguntaConta.svg); each question's file holds only its numbers, lines and box.
Reference point: the board's top-left corner, which the phase screen puts on
`mcPosicao` at 0.9 of the size."""
import json, os
from fractions import Fraction as F
from common import *

W, H = 250, 206            # the board, in its own units
ESCALA = 0.9               # as the phase screen shows it
POSICAO = (104, 320)       # mcPosicao: under cards 1 and 2, left of the keeper
PAINEL = (400, 142)        # centre of the question panel, which a pictorial question leaves empty
TOPO = 12
FONTE, LINHA, COLUNA, VIRGULA = 34, 34, 22, 9
TINTA, CHAVE, CAIXA = "#1B2A3A", "#1E6FD9", "#EC7A12"
DIVISOES = FASE + "/divisoes"


def quadro():
    defs = ('<linearGradient id="@papel" x1="0" y1="0" x2="0" y2="%d" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#FFFDF5"/><stop offset="1" stop-color="#FCF1D2"/></linearGradient>' % H)
    b = ['<rect x="4" y="7" width="%d" height="%d" rx="16" fill="#0F3A1A" opacity=".3"/>' % (W - 6, H - 7),
         '<rect x="0" y="0" width="%d" height="%d" rx="16" fill="#C9921A"/>' % (W - 2, H - 3),
         '<rect x="3" y="3" width="%d" height="%d" rx="13" fill="#F6C343"/>' % (W - 8, H - 9),
         '<rect x="7" y="7" width="%d" height="%d" rx="10" fill="url(#@papel)"/>' % (W - 16, H - 17)]
    svg(FASE + "/quadroConta.svg", (0, 0, W, H), "\n".join(b), defs)
    # The question on the panel, in the panel's own type (Quicksand Bold 40 on the stage).
    svg(FASE + "/perguntaConta.svg", (-255, -33, 510, 66),
        '<text x="0" y="15" font-family="Quicksand" font-weight="bold" font-size="%s" text-anchor="middle" '
        'fill="%s">Que número falta?</text>' % (f(40 / ESCALA), TINTA))


def passos(dividendo, divisor, casas):
    """The long division: its columns of digits, each step's partial dividend, and the quotient."""
    inteiro, _, decimais = dividendo.partition(",")
    digitos = [int(c) for c in inteiro + decimais] + [0] * (casas - len(decimais))
    i, p = 0, digitos[0]
    while p < divisor and i + 1 < len(digitos):
        i += 1
        p = p * 10 + digitos[i]
    feitos = []
    while True:
        q = p // divisor
        assert q > 0 or not feitos, "a zero in the quotient makes a muddled picture: %s:%d" % (dividendo, divisor)
        feitos.append((i, p, q, q * divisor, p - q * divisor))
        if i + 1 >= len(digitos):
            break
        i += 1
        p = (p - q * divisor) * 10 + digitos[i]
    n = len(inteiro)
    cols = {c: q for c, _, q, _, _ in feitos}
    parte_inteira = "".join(str(cols[c]) for c in range(n) if c in cols) or "0"
    parte_decimal = "".join(str(cols[c]) for c in range(n, len(digitos)))
    quociente = parte_inteira + ("," + parte_decimal if parte_decimal else "")
    return digitos, len(inteiro), feitos, quociente


def desenhar(nome, rec):
    dividendo, divisor, falta = rec["dividendo"], int(rec["divisor"]), rec["falta"]
    casas = len(rec["quociente"].partition(",")[2])
    digitos, n_inteiros, feitos, quociente = passos(dividendo, divisor, casas)
    resto_final = feitos[-1][4]
    # The picture and the record must tell the same division.
    assert quociente == rec["quociente"], (nome, quociente, rec)
    assert F(resto_final, 10 ** casas) == F(rec["resto"].replace(",", ".")), (nome, resto_final, rec)

    tem_virgula = "," in dividendo
    ncol = len(digitos)

    def x(col, linha=1):
        """Centre of a digit column. The dividend's comma takes a little room of its own on the
        first line only, so that the lines below read as whole numbers ("15", not "1 5")."""
        if not (tem_virgula and linha == 0):
            return (col + 1) * COLUNA
        return (col + 1) * COLUNA + (VIRGULA if col >= n_inteiros else -VIRGULA) / 2

    linhas = 1 + 2 * len(feitos)
    largura_conta = x(ncol - 1, 0) + COLUNA / 2 + 14 + 10 + max(len(rec["divisor"]), len(quociente)) * COLUNA
    x0 = (W - 2 - largura_conta) / 2
    y0 = TOPO + (H - 15 - TOPO - linhas * LINHA) / 2
    b = ['<desc>%s</desc>' % json.dumps(rec, ensure_ascii=False, sort_keys=True)]

    def topo(linha):
        return y0 + linha * LINHA

    def numero(texto, col_fim, linha):
        """Digits right-aligned at column col_fim."""
        for k, c in enumerate(reversed(texto)):
            b.append('<text x="%s" y="%s" font-family="Quicksand" font-weight="bold" font-size="%d" '
                     'text-anchor="middle" fill="%s">%s</text>' % (f(x0 + x(col_fim - k, linha)), f(topo(linha) + 28), FONTE, TINTA, c))

    def caixa(esq, dir, linha):
        b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="6" fill="#FFFFFF" stroke="%s" stroke-width="3"/>'
                 % (f(esq - 3), f(topo(linha) + 1), f(dir - esq + 6), f(LINHA - 5), CAIXA))

    # the dividend, with its comma in a narrow column of its own
    if falta == "dividendo":
        caixa(x0 + x(0, 0) - COLUNA / 2, x0 + x(ncol - 1, 0) + COLUNA / 2, 0)
    else:
        numero("".join(map(str, digitos)), ncol - 1, 0)
        if tem_virgula:
            b.append('<text x="%s" y="%s" font-family="Quicksand" font-weight="bold" font-size="%d" '
                     'text-anchor="middle" fill="%s">,</text>' % (f(x0 + (x(n_inteiros - 1, 0) + x(n_inteiros, 0)) / 2),
                                                                 f(topo(0) + 28), FONTE, TINTA))
    # the steps: minus and product, the line, what is left with the next digit brought down
    for k, (col, _, _, produto, resto) in enumerate(feitos):
        lp = 1 + 2 * k
        numero(str(produto), col, lp)
        esq = x0 + x(col - len(str(produto)) + 1) - COLUNA / 2
        b.append('<path d="M%s %s h10" stroke="%s" stroke-width="3" stroke-linecap="round"/>'
                 % (f(esq - 12), f(topo(lp) + 18), TINTA))
        b.append('<path d="M%s %s H%s" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>'
                 % (f(esq - 14), f(topo(lp) + LINHA - 1), f(x0 + x(col) + COLUNA / 2), TINTA))
        if k + 1 < len(feitos):
            proximo = feitos[k + 1][1]
            numero(str(resto) + str(proximo % 10) if resto else "0" + str(proximo % 10), col + 1, lp + 1)
        elif falta == "resto":
            caixa(x0 + x(col - len(str(resto)) + 1) - COLUNA / 2, x0 + x(col) + COLUNA / 2, lp + 1)
        else:
            numero(str(resto), col, lp + 1)
    # the key: a line down beside the dividend, a line under the divisor, the quotient below it
    xc = x0 + x(ncol - 1, 0) + COLUNA / 2 + 14
    b.append('<path d="M%s %s V%s H%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>'
             % (f(xc), f(topo(0) + 1), f(topo(1) - 1), f(xc + 10 + max(len(rec["divisor"]), len(quociente)) * COLUNA + 4), CHAVE))
    if falta == "divisor":
        caixa(xc + 10, xc + 10 + len(rec["divisor"]) * COLUNA, 0)
    else:
        b.append('<text x="%s" y="%s" font-family="Quicksand" font-weight="bold" font-size="%d" fill="%s">%s</text>'
                 % (f(xc + 10), f(topo(0) + 28), FONTE, TINTA, rec["divisor"]))
    b.append('<text x="%s" y="%s" font-family="Quicksand" font-weight="bold" font-size="%d" fill="%s">%s</text>'
             % (f(xc + 10), f(topo(1) + 28), FONTE, TINTA, quociente))
    os.makedirs(DIVISOES, exist_ok=True)
    svg(DIVISOES + "/%s.svg" % nome, (0, 0, W, H), "\n".join(b))


def figuras():
    """(phase, question, record) of every pictorial question, from the banks."""
    out = []
    for fase in (3, 4):
        with open(ROOT + "/parte4/parte4_fase%d.banco.json" % fase) as fh:
            banco = json.load(fh)
        for q, p in enumerate(banco["perguntas"], 1):
            if "figura" in p:
                out.append((fase, q, p["figura"]))
    return out


def simbolos(fase):
    """The library symbols of one phase screen: fase3_alternativa11 and so on."""
    px, py = ((PAINEL[0] - POSICAO[0]) / ESCALA, (PAINEL[1] - POSICAO[1]) / ESCALA)
    return {"fase%d_alternativa%d" % (m, q): {"mouse": False, "children": [
        {"name": "pergunta", "kind": "art", "art": "../art/fase/perguntaConta.svg", "x": round(px, 2), "y": round(py, 2)},
        {"name": "quadro", "kind": "art", "art": "../art/fase/quadroConta.svg"},
        {"name": "conta", "kind": "art", "art": "../art/fase/divisoes/fase%d_alternativa%d.svg" % (m, q)}]}
        for m, q, _ in figuras() if m == fase}


def write():
    quadro()
    for old in os.listdir(DIVISOES) if os.path.isdir(DIVISOES) else []:
        os.remove(os.path.join(DIVISOES, old))
    for m, q, rec in figuras():
        desenhar("fase%d_alternativa%d" % (m, q), rec)
