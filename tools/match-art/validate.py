"""Validation of the sixteen phase screens, the kick module files and their artwork."""
import json, os, re, subprocess, sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
ok = True
todos = {}


def err(*a):
    global ok
    ok = False
    print("ERROR", *a)


EVENT = re.compile(r"^(stop|play|call [A-Za-z_][A-Za-z0-9_]*|gotoAndStop \d+|gotoAndPlay \d+|[A-Za-z_][A-Za-z0-9_]*\.(play|stop|show|hide|gotoAndPlay \d+|gotoAndStop \d+))$")
TABLE = {24: ["call tocarSom_torcida_erro"], 41: ["call terminoAnimacao", "stop"],
         56: ["mvTorcida.play"], 60: ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], 125: ["call terminoAnimacao", "stop"],
         145: ["call tocarSom_torcida_erro"], 163: ["call terminoAnimacao", "stop"],
         175: ["mvTorcida.gotoAndPlay 2"], 178: ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], 233: ["call terminoAnimacao", "stop"],
         252: ["call tocarSom_torcida_erro"], 270: ["call terminoAnimacao", "stop"],
         283: ["mvTorcida.gotoAndPlay 2"], 286: ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], 341: ["call terminoAnimacao", "stop"],
         361: ["call tocarSom_torcida_erro"], 371: ["call terminoAnimacao", "stop"],
         385: ["mvTorcida.gotoAndPlay 2"], 389: ["mvRede.gotoAndPlay 2", "call tocarSom_torcida"], 440: ["call terminoAnimacao", "stop"]}
LABELS = {"chute1_erro": 2, "chute1_acerto": 42, "chute2_erro": 126, "chute2_acerto": 164, "chute3_erro": 234,
          "chute3_acerto": 271, "chute4_erro": 342, "chute4_acerto": 372}


def walk(e, path, lib, mod_dir, parent_frames, names):
    if "symbol" in e:
        if e["symbol"] not in lib:
            err(path, "no symbol")
        base = dict(lib[e["symbol"]]); base.update({k: v for k, v in e.items() if k != "symbol"}); e = base
    names.append((e.get("name", ""), path))
    frames = e.get("frames", 1)
    for k in e.get("keys", []):
        if not (1 <= k["frame"] <= parent_frames):
            err(path, "key outside the parent's frames", k["frame"], parent_frames)
    if "span" in e:
        a, b = e["span"]
        if not (1 <= a <= b <= parent_frames):
            err(path, "span", e["span"], parent_frames)
    for l, f in e.get("labels", {}).items():
        if not 1 <= f <= frames:
            err(path, "label", l, f)
    for f, ev in e.get("events", {}).items():
        if not 1 <= int(f) <= frames:
            err(path, "event frame", f)
        for x in ([ev] if isinstance(ev, str) else ev):
            if not EVENT.match(x):
                err(path, "event", x)
    if e.get("kind") == "art":
        p = os.path.normpath(os.path.join(mod_dir, e["art"]))
        if not os.path.exists(p):
            err(path, "no file", p)
    for i, c in enumerate(e.get("children", [])):
        walk(c, path + "/" + (c.get("name") or str(i)), lib, mod_dir, frames, names)


FASES = ["parte%d/parte%d_fase%d.json" % (n, n, m) for n in range(1, 5) for m in range(1, 5)]
for mod in FASES + ["parte%d/Golvix_tela_de_jogo.json" % n for n in range(1, 5)]:
    fn = os.path.join(ROOT, mod)
    subprocess.run([sys.executable, "-m", "json.tool", fn], check=True, stdout=subprocess.DEVNULL)
    d = json.load(open(fn))
    names = []
    for n, s in d["library"].items():
        walk(s, "library/" + n, d["library"], os.path.dirname(fn), 1, [])
    walk(d["root"], "root", d["library"], os.path.dirname(fn), 1, names)
    print(mod, "ok" if ok else "errors", len(names), "elements")
    if "Golvix" in mod:
        b = d["library"]["mvBola_6"]
        ev = {int(k): ([v] if isinstance(v, str) else v) for k, v in b["events"].items()}
        if ev != TABLE: err("ball events differ from the table")
        if b["labels"] != LABELS: err("ball labels")
        if b["frames"] != 440 or b.get("autoplay") is not False: err("ball frames/autoplay")
        for c in d["root"]["children"]:
            if c["name"] in ("mcGoleiro", "mcGoleira"):
                if c["labels"] != LABELS or c["frames"] != 440 or c.get("autoplay") is not False: err(c["name"])
            if c["name"] in ("mvTorcida", "mvRede"):
                if c.get("autoplay") is not False or list(c["events"].values()) != ["gotoAndStop 1"] or list(c["events"]) != [str(c["frames"])]:
                    err(c["name"])
        print("  root:", [c["name"] for c in d["root"]["children"]])
    else:
        r = d["library"]["relogio_9"]
        if r["frames"] != 452 or r["autoplay"] is not False or r["events"] != {"1": "stop", "452": "call acabouTempo15Segundos"}:
            err("relogio_9")
        # Every screen the same match; only the pictorial phases have pictures and their place.
        fora = sorted(set(n for n, _ in names) ^ set(n for n, _ in todos[FASES[0]])) if FASES[0] in todos else []
        todos[mod] = names
        banco = json.load(open(fn.replace(".json", ".banco.json")))
        pedidas = ["fase%d_alternativa%d" % (int(mod[-6]), q) for q, p in enumerate(banco["perguntas"], 1) if "figura" in p]
        figuras = sorted(k for k in d["library"] if k != "relogio_9")
        if figuras != sorted(pedidas):
            err(mod, "pictures", figuras, "but the bank asks", pedidas)
        if ("mcPosicao" in fora) != bool(pedidas) or [x for x in fora if x != "mcPosicao"]:
            err(mod, "elements differ from parte1_fase1:", fora)

# Every part's kick is the same but for the kicker's shirt.
KITS = ["Adicao", "Subtracao", "Multiplicacao", "Divisao"]
chutes = [open(os.path.join(ROOT, "parte%d/Golvix_tela_de_jogo.json" % n)).read() for n in range(1, 5)]
for n, (txt, kit) in enumerate(zip(chutes, KITS), 1):
    if kit not in txt or txt.replace("batedor" + kit, "batedor@") != chutes[0].replace("batedorAdicao", "batedor@"):
        err("parte%d's kick differs from parte1's in more than the kicker's shirt" % n)

# the artwork
pecas = [(folder, f) for folder in ("art/fase", "art/fase/divisoes", "art/Golvix_tela_de_jogo")
         for f in sorted(os.listdir(os.path.join(ROOT, folder))) if f.endswith(".svg")]
for folder, f in pecas:
    p = os.path.join(ROOT, folder, f)
    t = open(p).read()
    m = re.search(r'<svg[^>]*width="([\d.]+)" height="([\d.]+)" viewBox="([-\d. ]+)"', t)
    vb = [float(v) for v in m.group(3).split()]
    if abs(vb[2] - float(m.group(1))) > 1e-6 or abs(vb[3] - float(m.group(2))) > 1e-6:
        err(p, "size != viewBox")
    stem = f[:-4]
    for i in re.findall(r'id="([^"]+)"', t):
        if not i.startswith(stem + "-"):
            err(p, "id", i)
    if "filter" in t:
        err(p, "uses a filter")
print("ALL OK" if ok else "PROBLEMS")
