#!/usr/bin/env python3
"""Writes the question banks assets/parteN/parteN_faseM.banco.json from the
questions in tabelas.py, with the near misses of erradas.py as wrong answers.

The banks it writes are what the game reads, and a teacher may correct them
by hand (textos/LEIA-ME-perguntas.txt); this script only spares writing 1,400
wrong answers one by one. Whoever runs it again carries such corrections into
tabelas.py first. Part 3 phase 1 keeps the bank the game shipped with.

    python3 tools/bancos/gerar.py          then: build/golvix-validar-bancos
"""
import json, os, sys
from fractions import Fraction as F

import erradas as W
import tabelas as T
from numeros import ler, texto, valor, termos, escrever, pode_ser_certo, quociente, cabe

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
# Advance widths of Quicksand Bold at size 100: an answer card's text field takes
# 152 units at size 32, the panel's 456 at size 44 (a test measures the real texts).
LARGURA = dict(zip("0123456789,:?=+-x ", [61, 36, 53, 52, 70, 57, 54, 56, 58, 54, 27, 27, 52, 61, 57, 39, 48, 28]))


def cabe_no_cartao(t):
    return sum(LARGURA[c] for c in t) * 0.32 <= 150


def cabe_no_painel(t):
    return sum(LARGURA[c] for c in t) * 0.44 <= 450


def com_igual(n, m):
    """Phases 2 to 4 of the first three parts ask the value of an expression with " = ?"."""
    return n <= 3 and m >= 2


def termos_ok(n, m, op, ts):
    """The ranges that bind the terms of a target number's answers."""
    if any(t < 1 or t.denominator != 1 for t in ts):
        return False
    if op == "-" and ts[0] <= ts[1]:
        return False
    regras = {
        (1, 1): lambda: all(t <= 50 for t in ts),
        (2, 1): lambda: all(t <= 81 for t in ts),
        (2, 4): lambda: all(t <= 986 for t in ts),
        (3, 2): lambda: sorted(ts)[0] in range(2, 9) and sorted(ts)[1] in range(12, 100),
        (3, 4): lambda: all(t <= 704 for t in ts),
        (4, 1): lambda: ts[0] <= 84 and ts[1] in range(2, 10) and ts[0] % ts[1] == 0,
        (4, 4): lambda: ts[1] in range(2, 10) and ts[0] % ts[1] == 0,
    }
    regras[3, 3] = regras[3, 2]
    return regras.get((n, m), lambda: True)()


def escolher(pergunta, certo, candidatos, ok, evitar=()):
    out = []
    for c in candidatos:
        if c is None or c == certo or c in out or c in evitar or not cabe_no_cartao(c) or not ok(c):
            continue
        out.append(c)
        if len(out) == 3:
            return out
    sys.exit("question %d (%s): not enough wrong answers, give them in tabelas.py" % (pergunta, certo))


def como_texto(c):
    if c is None or isinstance(c, str):
        return c
    c = F(c)
    return texto(c) if c >= 0 and cabe(c, 2) else None


def numeros_errados(v, cands, decimais_ok, minimo=1):
    """Numbers as texts, none of which a teacher could call the value v."""
    def ok(t):
        x = ler(t)
        return x is not None and x[0] >= minimo and (decimais_ok or x[1] == 0) and not pode_ser_certo(t, v)
    return ok, [como_texto(c) for c in cands]


def alvo(n, m, q, p, evitar):
    op, ts = termos(p.expr)
    v = valor(p.expr)
    painel = texto(v)
    if p.erradas:
        return painel, [p.expr] + p.erradas
    a, b = ts[0], ts[1]
    if op == ":":
        cands = [(a + b, b), (a - b, b), (a + 2 * b, b), ((b + 1) * (v + 1), b + 1), ((b - 1) * (v - 1), b - 1)]
        cands += W.rodar([(k * (v + dq), k) for dq in (1, -1, 2, -2) for k in range(2, 10)], q)
    elif len(ts) == 3:
        c = ts[2]
        cands = W.rodar([(a, b, c + 1), (a + 1, b, c), (a, b - 1, c), (a, b, c + 10), (a - 10, b, c),
                         (a, b + 10, c), (a - 1, b, c)], q)
        if p.misto:
            cands = [(a + b, c + 1), (a, b + c - 1)] + cands
    else:
        cands = W.rodar([(a, b + 1), (a + 1, b), (a, b - 1), (a - 1, b), (a + 10, b), (a, b - 10), (a, b + 10),
                         (a - 10, b)], q) + [(a + 1, b + 1), (a - 1, b - 1), (a + 2, b), (a, b + 2)]
    textos = [escrever(op, list(map(F, c))) for c in cands if termos_ok(n, m, op, list(map(F, c)))]
    ok = lambda e: not pode_ser_certo(painel, valor(e))
    return painel, [p.expr] + escolher(q, p.expr, textos, ok, evitar)


def expressao(n, m, q, p, evitar):
    op, ts = termos(p.expr)
    v = valor(p.expr)
    painel = p.expr + (" = ?" if com_igual(n, m) else "")
    if op == ":":
        certo = quociente(*ts)
        cands = W.para_quociente(ts[0], ts[1], q)
        decimais = v.denominator != 1 or ts[1] % 10 == 0
    else:
        certo = texto(v)
        cands = {"+": lambda: W.para_soma(ts, v, q), "-": lambda: W.para_diferenca(ts[0], ts[1], v, q),
                 "x": lambda: W.para_produto(ts, v, q)}[op]()
        decimais = False
    if p.erradas:
        return painel, [certo] + p.erradas
    ok, textos = numeros_errados(v, cands, decimais)
    return painel, [certo] + escolher(q, certo, textos, ok, evitar)


def falta(n, m, q, p, evitar):
    lado, c = p.eq.split(" = ")
    partes = lado.split(" ")
    op = partes[1]
    ts = [None if t == "?" else ler(t)[0] for t in partes[0::2]]
    c = ler(c)[0]
    conhecidos = [t for t in ts if t is not None]
    if op == "+":
        x = c - sum(conhecidos)
    elif op == "-":
        x = ts[1] + c if ts[0] is None else ts[0] - c
    else:
        x = c / (conhecidos[0] * conhecidos[1])
    certo = texto(x)

    def verdade(y):
        vs = [y if t is None else t for t in ts]
        r = vs[0]
        for t in vs[1:]:
            r = {"+": r + t, "-": r - t, "x": r * t}[op]
        return r == c

    if p.erradas:
        return p.eq, [certo] + p.erradas
    cands = W.para_falta((op, ts, c), x, q)
    textos = [texto(y) for y in cands if y is not None and F(y).denominator == 1 and y >= 1]
    return p.eq, [certo] + escolher(q, certo, textos, lambda t: not verdade(ler(t)[0]), evitar)


def divisor(n, m, q, p, evitar):
    lado, b = p.eq.split(" = ")
    a = ler(lado.split(":")[0])[0]
    bv = ler(b)[0]
    N = a / bv
    assert N.denominator == 1, p.eq
    painel = texto(N)
    if p.erradas:
        return painel, [p.eq] + p.erradas
    cands = [((N + 1) * bv, bv), ((N - 1) * bv, bv), (a, a / (N + 1)), (a, a / (N - 1)) if N > 1 else None,
             (a, N) if bv != N else None, (a, bv + 1), (a, bv - 1), (a + N, bv)]
    cands += [((N + k) * bv, bv) for k in (2, -2, 3, -3) if N + k >= 2]
    cands += [(a, y) for y in range(2, int(a)) if a % y == 0]
    cands = W.rodar([c for c in cands if c is not None], q)
    # Each wrong equation is true for another whole divisor, as a slip of the times table gives.
    textos = ["%s:? = %s" % (texto(x), texto(y)) for x, y in cands
              if x >= 1 and y >= 1 and F(x).denominator == 1 and F(y).denominator == 1 and x % y == 0]
    ok = lambda e: not pode_ser_certo(e.split(" = ")[1], ler(e.split(":")[0])[0] / N)
    return painel, [p.eq] + escolher(q, p.eq, textos, ok, evitar)


def figura(n, m, q, p, evitar):
    D, d = ler(p.dividendo)[0], ler(p.divisor)[0]
    quoc = F(int(D / d * 10 ** p.casas), 10 ** p.casas)
    r = D - d * quoc
    rec = {"dividendo": p.dividendo, "divisor": p.divisor, "quociente": texto(quoc), "resto": texto(r),
           "falta": p.falta}
    certo = rec[p.falta]
    if p.erradas:
        return rec, [certo] + p.erradas
    if p.falta == "dividendo":
        cands = [d * quoc, D + 1, D - 1, d * quoc - r, D + 2]
    elif p.falta == "divisor":
        cands = [d - 1, d + 1, r, quoc, d + 2]
    else:
        cands = [r + 1, r - 1, 0, d, d - r, r + 2]

    def verdade(t):
        x = ler(t)[0]
        k = {"dividendo": (x, d, r), "divisor": (D, x, r), "resto": (D, d, x)}[p.falta]
        return k[1] > 0 and k[1] * quoc + k[2] == k[0] and k[2] < k[1] * F(1, 10 ** p.casas)

    textos = [texto(c) for c in cands if 0 <= c <= 10 and F(c).denominator == 1]
    return rec, [certo] + escolher(q, certo, textos, lambda t: not verdade(t), evitar)


TIPOS = {T.A: alvo, T.E: expressao, T.M: falta, T.D: divisor, T.Fig: figura}


def chave(p):
    """What the panel shows, so that a question asked again can get other answers."""
    if isinstance(p, T.A):
        return texto(valor(p.expr))
    if isinstance(p, T.D):
        lado, b = p.eq.split(" = ")
        return texto(ler(lado.split(":")[0])[0] / ler(b)[0])
    return repr(p)


def banco(n, m, perguntas, anterior=None):
    assert len(perguntas) == 30, (n, m, len(perguntas))
    saida, ja = [], {}
    for q, p in enumerate(perguntas, 1):
        repetida = set(ja.get(chave(p), ()))
        gerar = TIPOS[type(p)]
        try:
            # A phase asking its predecessor's questions offers other wrong answers where it can.
            painel, alts = gerar(n, m, q, p, repetida | (set(anterior[q - 1]["alternativas"][1:]) if anterior else set()))
        except SystemExit:
            if not anterior:
                raise
            painel, alts = gerar(n, m, q, p, repetida)
        ja.setdefault(chave(p), set()).update(alts)
        longos = [t for t in alts if not cabe_no_cartao(t)] + ([] if isinstance(painel, dict) or cabe_no_painel(painel) else [painel])
        assert not longos, "question %d: too wide for its card or the panel: %s" % (q, longos)
        if isinstance(painel, dict):
            saida.append({"pergunta": "", "alternativas": alts, "figura": painel})
        else:
            saida.append({"pergunta": painel, "alternativas": alts})
    return saida


SOBRE = ("Perguntas da Parte %d (%s), fase %d (%s). Em cada pergunta, a primeira alternativa é a certa; "
         "o jogo embaralha a ordem no gol. Para corrigir ou trocar perguntas, leia textos/LEIA-ME-perguntas.txt.")


def escrever_banco(n, m, perguntas):
    linhas = ",\n".join("    " + json.dumps(p, ensure_ascii=False, separators=(", ", ": ")) for p in perguntas)
    var = json.dumps(T.VARIANTES[n, m], ensure_ascii=False, separators=(", ", ": "))
    txt = ('{\n  "_sobre": %s,\n  "perguntas": [\n%s\n  ],\n  "variantes": %s\n}\n'
           % (json.dumps(SOBRE % (n, T.NOMES[n], m, T.TITULOS[m]), ensure_ascii=False), linhas, var))
    with open(os.path.join(ASSETS, "parte%d" % n, "parte%d_fase%d.banco.json" % (n, m)), "w") as fh:
        fh.write(txt)


def main():
    feitos = {}
    for (n, m), perguntas in sorted(T.BANCOS.items()):
        # The semifinal of multiplication asks the quarterfinal's questions with other wrong answers.
        anterior = feitos.get((n, m - 1)) if perguntas is T.BANCOS.get((n, m - 1)) else None
        feitos[n, m] = banco(n, m, perguntas, anterior)
        escrever_banco(n, m, feitos[n, m])
    print("wrote", len(feitos), "banks")


if __name__ == "__main__":
    main()
