"""The game's writing of numbers and sums, read and computed exactly."""
import re
from fractions import Fraction as F

NUMERO = re.compile(r"(0|[1-9][0-9]*)(,[0-9]{1,2})?")
OPS = {"+": lambda a, b: a + b, "-": lambda a, b: a - b, "x": lambda a, b: a * b, ":": lambda a, b: a / b}


def ler(t):
    """A number as the game writes it, and its decimals; None for any other text."""
    if not NUMERO.fullmatch(t):
        return None
    if "," in t:
        i, d = t.split(",")
        return F(int(i + d), 10 ** len(d)), len(d)
    return F(int(t)), 0


def texto(v, casas=2):
    """v cut after `casas` decimals, written with a comma and no trailing zeros."""
    v = F(v)
    p = 10 ** casas
    n = int(v * p) if v >= 0 else -int(-v * p)
    s = "%d" % (abs(n) // p)
    d = ("%0*d" % (casas, abs(n) % p)).rstrip("0") if casas else ""
    return ("-" if n < 0 else "") + s + ("," + d if d else "")


def cabe(v, casas):
    return (F(v) * 10 ** casas).denominator == 1


def trunc(v, k):
    p = 10 ** k
    return F(int(v * p), p)


def arred(v, k):
    p = 10 ** k
    return F(int(v * p * 2 + 1) // 2, p)


def quociente(a, b):
    """The right answer to a:b: exact when it ends within two decimals, else cut after two."""
    return texto(F(a) / F(b), 2)


def termos(expr):
    """'12 + 9' -> ('+', [12, 9]); 'a:b' -> (':', [a, b])."""
    if ":" in expr:
        a, b = expr.split(":")
        return ":", [ler(a)[0], ler(b)[0]]
    partes = expr.split(" ")
    ops = set(partes[1::2])
    assert len(ops) == 1, expr
    return ops.pop(), [ler(p)[0] for p in partes[0::2]]


def valor(expr):
    op, ts = termos(expr)
    v = ts[0]
    for t in ts[1:]:
        v = OPS[op](v, t)
    return v


def pode_ser_certo(t, v):
    """A number text that a teacher could call the value v: v itself, or v cut or
    rounded to the decimals the text has (for 7:3, "2", "2,3" and "2,33")."""
    n = ler(t)
    if n is None:
        return False
    x, k = n
    return x == v or (not cabe(v, k) and x in (trunc(v, k), arred(v, k)))


def escrever(op, ts):
    if op == ":":
        return "%s:%s" % (texto(ts[0]), texto(ts[1]))
    return (" %s " % op).join(texto(t) for t in ts)
