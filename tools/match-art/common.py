"""Shared helpers of the match art generator: SVG writing, the engine's eases and key interpolation."""
import math, os, random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
FASE = ROOT + "/art/fase"
CHUTE = ROOT + "/art/Golvix_tela_de_jogo"

def f(v):
    """Short number text."""
    if abs(v - round(v)) < 1e-6:
        return str(int(round(v)))
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s

def svg(path, vb, body, defs=""):
    x, y, w, h = vb
    name = os.path.splitext(os.path.basename(path))[0]
    txt = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%s %s %s %s">\n'
           % (f(w), f(h), f(x), f(y), f(w), f(h)))
    if defs:
        txt += "<defs>\n" + defs.strip() + "\n</defs>\n"
    txt += body.strip() + "\n</svg>\n"
    txt = txt.replace("@", name + "-")  # ids carry the file's name
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        fh.write(txt)
    return path

# --- the runtime's eases (platform/core/Ease.cpp) ---
def elastic_out(t):
    if t <= 0: return 0.0
    if t >= 1: return 1.0
    p = 0.3
    return 2 ** (-10 * t) * math.sin((t - p / 4) * 2 * math.pi / p) + 1

def bounce_out(t):
    if t <= 0: return 0.0
    if t >= 1: return 1.0
    n, d = 7.5625, 2.75
    if t < 1 / d: return n * t * t
    if t < 2 / d:
        t -= 1.5 / d; return n * t * t + 0.75
    if t < 2.5 / d:
        t -= 2.25 / d; return n * t * t + 0.9375
    t -= 2.625 / d
    return n * t * t + 0.984375

def ease(name, t):
    if t <= 0: return 0.0
    if t >= 1: return 1.0
    if name == "linear": return t
    if name == "in": return t * t
    if name == "out": return 1 - (1 - t) ** 2
    if name == "inout": return 2 * t * t if t < 0.5 else 1 - 2 * (1 - t) ** 2
    if name == "elastic": return elastic_out(t)
    if name == "bounce": return bounce_out(t)
    if name == "back":
        s = 1.70158; u = t - 1
        return u * u * ((s + 1) * u + s) + 1
    raise ValueError(name)

def value_at(keys, frame, field):
    """As Track::apply: keys that set the field; the earlier key's ease runs."""
    before = after = None
    for k in sorted(keys, key=lambda k: k["frame"]):
        if field not in k: continue
        if k["frame"] <= frame: before = k
        else:
            after = k; break
    if before is None and after is None: return None
    if before is None: return after[field]
    e = before.get("ease", "linear")
    if after is None or e == "hold": return before[field]
    t = (frame - before["frame"]) / (after["frame"] - before["frame"])
    return before[field] + (after[field] - before[field]) * ease(e, t)

def place(x, y, sx, sy, rot, p):
    r = math.radians(rot)
    cs, sn = math.cos(r), math.sin(r)
    px, py = p
    return (cs * sx * px - sn * sy * py + x, sn * sx * px + cs * sy * py + y)

def rnd(seed):
    return random.Random(seed)

def clean_keys(keys):
    out = []
    for k in keys:
        d = {"frame": int(k["frame"])}
        for fld in ("x", "y", "scaleX", "scaleY", "rotation", "alpha"):
            if fld in k:
                d[fld] = round(k[fld], 2)
        if "ease" in k and k["ease"] != "linear":
            d["ease"] = k["ease"]
        out.append(d)
    return out
