"""Wrong answers that teach: the near misses a child really gives.

Each function lists candidates best first; the caller keeps the first three that
are not right, not repeated and in the phase's ranges."""
from fractions import Fraction as F
from numeros import texto, trunc, cabe


def digitos(n):
    n = int(n)
    d = []
    while True:
        d.append(n % 10)
        n //= 10
        if n == 0:
            return d


def numero(ds):
    return sum(d * 10 ** i for i, d in enumerate(ds))


def trocados(v):
    """The last two digits written the other way round: 36 for 63, 675 for 657."""
    if not F(v).denominator == 1 or v < 10:
        return None
    d = digitos(v)
    if d[0] == d[1]:
        return None
    d[0], d[1] = d[1], d[0]
    return None if d[-1] == 0 else numero(d)


def soma_sem_vai_um(ts):
    """Each column's units written, its carry forgotten; the last column in full."""
    cols = max(len(digitos(t)) for t in ts)
    out = 0
    for i in range(cols):
        s = sum(digitos(t)[i] if i < len(digitos(t)) else 0 for t in ts)
        out += (s if i == cols - 1 else s % 10) * 10 ** i
    return out


def menor_do_maior(a, b):
    """In every column the smaller digit taken from the larger: 52 - 27 gives 35."""
    da, db = digitos(a), digitos(b)
    return numero([abs(x - (db[i] if i < len(db) else 0)) for i, x in enumerate(da)])


def emprestimo_esquecido(a, b):
    """Ten borrowed for a column but not taken from the next one: 70 - 48 gives 32."""
    da, db = digitos(a), digitos(b)
    out = []
    for i, x in enumerate(da):
        y = db[i] if i < len(db) else 0
        out.append(x - y + 10 if x < y else x - y)
    return numero(out)


def produto_sem_vai_um(a, b):
    """24 x 3 as 62: each digit's product written without its carry, the last in full."""
    if b >= 10 or a < 10:
        return None
    da = digitos(a)
    out = sum((x * b % 10) * 10 ** i for i, x in enumerate(da[:-1]))
    return out + da[-1] * b * 10 ** (len(da) - 1)


def so_unidades(a, b):
    """24 x 3 as 20 + 12: only the units multiplied."""
    if b >= 10 or a < 10:
        return None
    return a - a % 10 + (a % 10) * b


def rodar(lista, i):
    i %= len(lista)
    return lista[i:] + lista[:i]


def para_soma(ts, v, i):
    esp = [soma_sem_vai_um(ts)]
    if len(ts) == 3:
        esp += rodar([ts[0] + ts[1], ts[1] + ts[2]], i)
    perto = [v + 10, v - 10, v + 1, v - 1, trocados(v)]
    if v >= 100:
        perto += [v + 100, v - 100]
    return esp + rodar(perto, i) + [v + 2, v - 2, v + 20, v - 20]


def para_diferenca(a, b, v, i):
    esp = [menor_do_maior(a, b), emprestimo_esquecido(a, b)]
    perto = [v + 10, v - 10, v + 1, v - 1, trocados(v)]
    return esp + rodar(perto, i) + [v + 2, v - 2, v + 20, a + b]


def para_produto(ts, v, i):
    if len(ts) == 3:
        a, b, c = ts
        return [a * b, v * 10, v // 10 if v % 10 == 0 else None, (a * b + 1) * c, (a * b - 1) * c,
                a * (b + 1) * c, a + b + c]
    a, b = ts
    grande, pequeno = (a, b) if a >= b else (b, a)
    if pequeno % 10 == 0:
        # Times 10 or 100 (or 20): the zeros are what goes wrong.
        return [v // 10, v * 10, grande * (pequeno // 10), (grande + 1) * pequeno, (grande - 1) * pequeno,
                grande + pequeno]
    esp = [produto_sem_vai_um(grande, pequeno), so_unidades(grande, pequeno)]
    perto = [grande * (pequeno + 1), grande * (pequeno - 1), v + 10, v - 10, trocados(v), a + b]
    if grande < 10:
        perto += [(grande + 1) * pequeno, (grande - 1) * pequeno]
    return esp + rodar(perto, i) + [v + 1, v - 1, v + 2, v - 2]


def para_quociente(a, b, i):
    """Candidates as texts: the right answer is written cut after two decimals."""
    v = F(a) / F(b)
    inteiro = int(v)
    resto = a - inteiro * b
    if v.denominator == 1:
        zeros = [v * 10, v / 10 if cabe(v / 10, 2) else None] if b % 10 == 0 else []
        perto = [v + 1, trocados(v), v - 1, v + 10 if v >= 10 else v + 2, v - 10 if v > 10 else v - 2,
                 a - b if 0 < a - b and a <= 100 else None]
        return [texto(x) for x in zeros + rodar(perto, i) + [v + 1, v - 1, v + 2, v - 2, v + 3]
                if x is not None and x > 0]
    casas = 2 if not cabe(v, 1) else 1
    certo = trunc(v, 2)
    out = []
    if resto.denominator == 1 and 0 < resto < 10:
        out.append("%d,%d" % (inteiro, resto))   # the remainder written as the decimal
    passo = F(1, 10 ** casas)
    perto = [certo + 1, certo - 1, certo + passo * 2, certo - passo, certo * 10, certo / 10]
    d = texto(certo)
    if "," in d and len(d.split(",")[1]) == 2 and d[-1] != d[-2]:
        out.append(d[:-2] + d[-1] + d[-2])       # the decimals swapped
    out += [texto(x) for x in rodar(perto, i) if x > 0]
    return out


def para_falta(forma, x, i):
    """Missing numbers: `forma` is the equation's terms with None for the '?'."""
    op, ts, c = forma
    conhecidos = [t for t in ts if t is not None]
    esp, trocada = [], None
    if op == "+":
        trocada = c + sum(conhecidos)                   # added instead of taken away
        if len(conhecidos) == 1:
            esp.append(menor_do_maior(c, conhecidos[0]))
        else:
            esp += rodar([c - conhecidos[0], c - conhecidos[1]], i)   # one term forgotten
    elif op == "-":
        if ts[0] is None:
            trocada = c - ts[1] if c > ts[1] else ts[1] - c
            esp.append(soma_sem_vai_um([ts[1], c]))
        else:
            esp.append(menor_do_maior(ts[0], c))
    elif op == "x":
        a, _, k = ts
        esp += [x * k, c // k if c % k == 0 else None]
        return esp + rodar([x + 1, x - 1, x + 2, x - 2], i) + [x + 3]
    if op == "-" and ts[0] is not None:
        trocada = ts[0] + c
    perto = rodar([x + 1, x - 1, x + 10, x - 10, trocados(x)], i)
    # The other operation now and then: it is a real slip, but not the only one.
    perto.insert(0 if i % 3 == 0 else len(perto), trocada)
    return esp + perto + [x + 2, x - 2, x + 20, x + 11]
