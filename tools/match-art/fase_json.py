"""parteN/parteN_faseM.json: the sixteen phase screens, one match drawn once.

They differ only in the colour of their answer cards (the part's colour in the main
menu) and, in the division's semifinal and final, in the pictures of their pictorial
questions and the place `mcPosicao` where the screen shows them."""
import json
from common import *
import goleiro, divisoes, avisos, batedor
from pecas import PARTES

CARDS = [(141, 261), (314, 261), (486, 261), (659, 261)]
KEEPER_FEET = (400, 440)
BALL = (400, 508)          # centre of the ball resting on the penalty spot
BALL_SCALE = 1.2
BALL_SHADOW = (400, 535)
KICKER = (345, 525)        # hips of the kicker waiting behind and left of the ball
CLOCK = (712, 142)         # the question clock beside the board
POINTS = (561, 31)         # middle of the points on the top strip
A = "../art/fase/"


def text(name, x, y, w, h, size, colour="#FFFFFF", align="center", txt=""):
    return {"name": name, "kind": "text", "x": x, "y": y, "width": w, "height": h, "font": "Quicksand", "bold": True,
            "size": size, "color": colour, "align": align, "text": txt, "mouse": False}


def art(name, path, x=0, y=0, **kw):
    e = {"name": name, "kind": "art", "art": path, "x": x, "y": y}
    e.update(kw)
    return e


def relogio():
    # 452 frames: frame 1 full and still; 2..452 the 15 seconds run out clockwise.
    last, half = 452, 227
    # green for 8 seconds, yellow for 4, red for the last 3; quick changes so no muddy mix shows
    fade_y = [{"frame": 1, "alpha": 0}, {"frame": 238, "alpha": 0, "ease": "inout"}, {"frame": 246, "alpha": 1}]
    fade_r = [{"frame": 1, "alpha": 0}, {"frame": 358, "alpha": 0, "ease": "inout"}, {"frame": 366, "alpha": 1}]
    ch = [art("caixa", A + "relogioCaixa.svg"),
          art("corVerde", A + "relogioVerde.svg"),
          art("corAmarelo", A + "relogioAmarelo.svg", keys=fade_y),
          art("corVermelho", A + "relogioVermelho.svg", keys=fade_r),
          art("brancoA", A + "relogioMeioBranco.svg",
              keys=[{"frame": 1, "rotation": -180}, {"frame": 2, "rotation": -180}, {"frame": half, "rotation": 0}]),
          art("meioVerde", A + "relogioMeioVerde.svg", span=[1, half - 1]),
          art("meioAmarelo", A + "relogioMeioAmarelo.svg", span=[1, half - 1], keys=fade_y),
          art("meioVermelho", A + "relogioMeioVermelho.svg", span=[1, half - 1], keys=fade_r),
          art("brancoB", A + "relogioMeioBranco.svg", span=[half, last],
              keys=[{"frame": half, "rotation": 0}, {"frame": last, "rotation": 180}]),
          art("frente", A + "relogioFrente.svg"),
          art("ponteiro", A + "relogioPonteiro.svg",
              keys=[{"frame": 1, "rotation": 0}, {"frame": 2, "rotation": 0}, {"frame": last, "rotation": 360}])]
    for c in ch:
        c.pop("x"); c.pop("y")
    return {"frames": last, "autoplay": False, "mouse": False,
            "events": {"1": "stop", "452": "call acabouTempo15Segundos"}, "children": ch}


def goleiro_fase(kit):
    # The keeper waiting on the goal line, shifting his weight from foot to foot.
    gh = goleiro.ground_height("Pronto")
    body = art("corpo", A + kit + "Pronto.svg", 0, -gh, keys=[
        {"frame": 1, "x": 0, "y": -gh, "ease": "inout"}, {"frame": 23, "x": -4, "y": -gh + 1.5, "ease": "inout"},
        {"frame": 45, "x": 0, "y": -gh, "ease": "inout"}, {"frame": 67, "x": 4, "y": -gh + 1.5, "ease": "inout"},
        {"frame": 88, "x": 0, "y": -gh}])
    shadow = art("sombra", A + "goleiroSombra.svg", 0, 0, keys=[
        {"frame": 1, "x": 0, "ease": "inout"}, {"frame": 23, "x": -4, "ease": "inout"}, {"frame": 45, "x": 0, "ease": "inout"},
        {"frame": 67, "x": 4, "ease": "inout"}, {"frame": 88, "x": 0}])
    return {"kind": "clip", "x": KEEPER_FEET[0], "y": KEEPER_FEET[1], "alpha": 0, "frames": 88, "mouse": False,
            "children": [shadow, body]}


def bola_fase():
    # Frames 1-16: a new ball bounces onto the spot; 17-46: it hops gently, again and again.
    bx, by = BALL
    s = BALL_SCALE
    drop = by - 90
    ball_keys = [{"frame": 1, "y": drop, "ease": "bounce"}, {"frame": 16, "y": by},
                 {"frame": 17, "y": by, "ease": "out"}, {"frame": 24, "y": by - 9, "ease": "in"}, {"frame": 31, "y": by},
                 {"frame": 46, "y": by}]
    rot = [{"frame": 1, "rotation": -40, "ease": "out"}, {"frame": 16, "rotation": 0}]
    squash = [{"frame": 1, "scaleX": s, "scaleY": s}, {"frame": 31, "scaleX": s, "scaleY": s, "ease": "out"},
              {"frame": 33, "scaleX": s * 1.06, "scaleY": s * 0.93, "ease": "out"}, {"frame": 37, "scaleX": s, "scaleY": s}]
    sh = [{"frame": 1, "scaleX": 0.5, "scaleY": 0.5, "alpha": 0.3, "ease": "bounce"}, {"frame": 16, "scaleX": s, "scaleY": s, "alpha": 1},
          {"frame": 17, "scaleX": s, "scaleY": s, "alpha": 1, "ease": "out"}, {"frame": 24, "scaleX": s * 0.82, "scaleY": s * 0.82, "alpha": 0.75, "ease": "in"},
          {"frame": 31, "scaleX": s, "scaleY": s, "alpha": 1}]
    return {"frames": 46, "mouse": False, "events": {"46": "gotoAndPlay 17"}, "children": [
        art("sombra", A + "bolaSombra.svg", BALL_SHADOW[0], BALL_SHADOW[1], keys=sh),
        art("bola", A + "bola.svg", bx, by, keys=merge(ball_keys, rot, squash)),
        art("bolaBrilho", A + "bolaBrilho.svg", bx, by, keys=merge(ball_keys, squash))]}


def batedor_fase(parte):
    # The kicker waiting for the answer, rocking a little on his feet.
    s = batedor.SCALE
    gh = batedor.sole("Espera") * s
    body = art("corpo", A + "batedor%sEspera.svg" % parte, 0, 0, scaleX=s, scaleY=s, keys=[
        {"frame": 1, "y": 0, "rotation": 0, "ease": "inout"}, {"frame": 20, "y": 1.5, "rotation": -1.5, "ease": "inout"},
        {"frame": 40, "y": 0, "rotation": 0, "ease": "inout"}, {"frame": 60, "y": 1.5, "rotation": 1.5, "ease": "inout"},
        {"frame": 80, "y": 0, "rotation": 0}])
    shadow = art("sombra", A + "batedorSombra.svg", 0, gh, scaleX=s, scaleY=s)
    return {"kind": "clip", "x": KICKER[0], "y": KICKER[1], "frames": 80, "mouse": False, "children": [shadow, body]}


def luz():
    # The right card lit while a miss plays: the halo breathes, the tick stays.
    halo = art("halo", A + "cartaoLuz.svg", keys=[{"frame": 1, "alpha": 1, "ease": "inout"}, {"frame": 15, "alpha": 0.45, "ease": "inout"},
                                                  {"frame": 30, "alpha": 1}])
    tick = art("certa", A + "cartaoCerta.svg", 72, -44)
    halo.pop("x"); halo.pop("y")
    return {"name": "luz", "visible": False, "frames": 30, "autoplay": False, "mouse": False,
            "events": {"30": "gotoAndPlay 1"}, "children": [halo, tick]}


def tempo_esgotado():
    # Frame 1 shows nothing; the code plays it from frame 2 when a question's time runs out.
    n = 40
    tx, ty = avisos.TAG
    cx, cy = CLOCK
    tag = art("tempo", A + "tempoEsgotado.svg", tx, ty, span=[2, n], keys=[
        {"frame": 2, "scaleX": 0.2, "scaleY": 0.2, "rotation": -16, "alpha": 1, "ease": "back"},
        {"frame": 9, "scaleX": 1, "scaleY": 1, "rotation": -6, "ease": "inout"},
        {"frame": 20, "rotation": -3, "ease": "inout"}, {"frame": 32, "rotation": -6, "alpha": 1, "ease": "in"},
        {"frame": n, "scaleX": 0.9, "scaleY": 0.9, "alpha": 0}])
    flash = []
    for fr in range(2, 30, 6):
        flash += [{"frame": fr, "alpha": 1, "ease": "out"}, {"frame": fr + 3, "alpha": 0.15, "ease": "in"}]
    flash += [{"frame": 30, "alpha": 1, "ease": "in"}, {"frame": 36, "alpha": 0}]
    ring = art("alarme", A + "relogioAlarme.svg", cx, cy, span=[2, 36], keys=flash)
    shake = []
    for i, fr in enumerate(range(2, 28, 2)):
        shake.append({"frame": fr, "rotation": 9 if i % 2 == 0 else -9, "alpha": 1, "ease": "inout"})
    shake.append({"frame": 30, "rotation": 0, "alpha": 0})
    toque = art("toque", A + "relogioToque.svg", cx, cy, span=[2, 30], keys=shake)
    return {"frames": n, "autoplay": False, "mouse": False, "events": {str(n): "gotoAndStop 1"}, "children": [ring, toque, tag]}


def menos_um():
    n = 26
    px, py = POINTS
    return {"frames": n, "autoplay": False, "mouse": False, "events": {str(n): "gotoAndStop 1"}, "children": [
        # it drops out of the score and drifts left, clear of "Tempo!" on the board
        art("menosUm", A + "menosUm.svg", px, py, span=[2, n], keys=[
            {"frame": 2, "x": px, "y": py + 4, "scaleX": 0.5, "scaleY": 0.5, "alpha": 1, "ease": "back"},
            {"frame": 8, "x": px - 14, "y": py + 22, "scaleX": 1, "scaleY": 1, "ease": "out"},
            {"frame": 18, "x": px - 30, "y": py + 28, "alpha": 1, "ease": "in"},
            {"frame": n, "x": px - 40, "y": py + 32, "alpha": 0}])]}


def resultado():
    # The phase's result while the final whistle blows; hidden until then.
    h = avisos.RESULT_H
    ch = [art("cartao", A + "resultado.svg"),
          dict(text("textoResultado", -232, -h / 2 + 62, 464, 54, 20, "#1B2A3A"), font="Andika", wrap=True)]
    for k, x in enumerate((-150, -106, -62), 1):
        ch.append(art("estrelaResultado%d" % k, A + "estrela.svg", x, 40, scaleX=1.1, scaleY=1.1))
    for k, x in enumerate((62, 106, 150), 1):
        ch.append(art("bolaResultado%d" % k, A + "bolaOuro.svg", x, 40, scaleX=1.05, scaleY=1.05))
    t = text("pontosResultado", -232, 70, 464, 28, 20, "#1B2A3A")
    t.update(font="Andika", bold=False)
    ch.append(t)
    for c in ch[:1]:
        c.pop("x"); c.pop("y")
    return {"x": avisos.RESULT[0], "y": avisos.RESULT[1], "visible": False, "mouse": False, "children": ch}


def merge(*lists):
    """Key lists of different fields side by side: each field follows only the keys that set it."""
    out = [k for l in lists for k in l]
    return sorted(out, key=lambda k: k["frame"])


def build(parte, fase):
    cartao = A + "cartao%s.svg" % list(PARTES)[parte - 1]
    cards = []
    for i, (x, y) in enumerate(CARDS, 1):
        cards.append({"name": "alternativa%d" % i, "x": x, "y": y, "children": [
            {"name": "cartao", "kind": "art", "art": cartao},
            text("texto", -78, -26, 156, 50, 32), luz()]})
    # The question sits in a frame centred on the board, so that a new one can pop in.
    jogo = {"name": "mcJogo", "x": 0, "y": 0, "children": [
        art("painelPergunta", A + "painelPergunta.svg", mouse=False),
        {"name": "quadroPergunta", "x": 400, "y": 142, "mouse": False, "children": [
            text("textoPergunta", -230, -30, 460, 60, 44, "#1B2A3A")]}] + cards}
    estrelas = []
    for i, x in enumerate((186, 228, 270), 1):
        estrelas.append({"name": "mcEstrela%d" % i, "x": x, "y": 75, "mouse": False, "children": [
            {"name": "vazia", "kind": "art", "art": A + "estrelaVazia.svg"},
            {"name": "fundo", "kind": "art", "art": A + "estrela.svg", "alpha": 0}]})
    root = [art("fundo", A + "fundo.svg", mouse=False), jogo,
            art("faixa", A + "faixa.svg", mouse=False),
            text("textoNomeFase", 22, 14, 260, 34, 24),
            text("textoTimer", 322, 13, 120, 36, 28, txt="00:60:0"),
            text("quantidadePontos", POINTS[0] - 35, 13, 70, 36, 28, txt="0"),
            {"name": "mcRelogio", "symbol": "relogio_9", "x": CLOCK[0], "y": CLOCK[1]},
            dict(name="mcTempoEsgotado", x=0, y=0, **tempo_esgotado()),
            dict(name="mcMenosUm", x=0, y=0, **menos_um()),
            dict(name="mcGoleiro", **goleiro_fase("goleiro")),
            dict(name="mcGoleira", **goleiro_fase("goleira"))]
    for i, x in enumerate((44, 86, 128), 1):
        root.append(art("bolaGanhada%d" % i, A + "bolaOuro.svg", x, 75, alpha=0.25, mouse=False))
    root += estrelas
    root += [art("botaoEstrela", A + "botaoEstrela.svg", 214, 542, hand=True),
             art("botaoErro", A + "botaoErro.svg", 716, 542, hand=True),
             art("botaoAcerto", A + "botaoAcerto.svg", 610, 44, hand=True),
             dict(name="mcBola", x=0, y=0, **bola_fase()),
             dict(name="mcBatedor", **batedor_fase(list(PARTES)[parte - 1]))]
    library = {"relogio_9": relogio()}
    figuras = divisoes.simbolos(fase) if parte == 4 else {}
    if figuras:
        # An empty clip: the code puts each question's picture at its position.
        root.append({"name": "mcPosicao", "x": divisoes.POSICAO[0], "y": divisoes.POSICAO[1], "mouse": False})
        library.update(figuras)
    root.append(dict(name="mcResultado", **resultado()))
    return {"format": 1, "behaviour": "fase", "library": library, "root": {"children": root}}


def write():
    for parte in range(1, 5):
        for fase in range(1, 5):
            with open(ROOT + "/parte%d/parte%d_fase%d.json" % (parte, parte, fase), "w") as fh:
                fh.write(dump(build(parte, fase)) + "\n")


def dump(doc):
    """Indented JSON with short objects (keys, spans) on one line, as the other module files are written."""
    def enc(v, ind):
        if isinstance(v, dict):
            flat = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
            if len(flat) + ind <= 118 and not any(isinstance(x, (dict, list)) and x and isinstance(x, list) and any(isinstance(y, dict) for y in x) for x in v.values()):
                return flat
            items = ['%s"%s": %s' % (" " * (ind + 2), k, enc(x, ind + 2)) for k, x in v.items()]
            return "{\n" + ",\n".join(items) + "\n" + " " * ind + "}"
        if isinstance(v, list):
            flat = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
            if len(flat) + ind <= 118 and not any(isinstance(x, dict) and any(isinstance(y, (dict, list)) for y in x.values()) for x in v):
                if not any(isinstance(x, dict) for x in v) or len(v) <= 1 and len(flat) < 100:
                    return flat
            items = [" " * (ind + 2) + enc(x, ind + 2) for x in v]
            return "[\n" + ",\n".join(items) + "\n" + " " * ind + "]"
        return json.dumps(v, ensure_ascii=False)
    return enc(doc, 0)
