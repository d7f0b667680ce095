# Draws the match art and writes the phase screen and kick module files, then
# moves opacity onto fills where it draws the same (tools/art-opacity) and
# states each picture's viewBox in them (tools/art-boxes), as every shipped
# module file does.
import pathlib, subprocess, sys

import fundo, pecas, goleiro, batedor, avisos, divisoes, fase_json, chute_pecas, chute_json
fundo.write(); pecas.write(); goleiro.write(); batedor.write(); avisos.write(); divisoes.write(); chute_pecas.write()
fase_json.write(); chute_json.write()

here = pathlib.Path(__file__).resolve().parent
# Opacity onto fills and strokes where that draws the same: far cheaper for librsvg.
art = here.parent.parent / "assets" / "art"
drawn = sorted(str(p) for d in ("fase", "Golvix_tela_de_jogo") for p in (art / d).glob("*.svg"))
subprocess.run([sys.executable, str(here.parent / "art-opacity")] + drawn, check=True, stdout=subprocess.DEVNULL)
subprocess.run([sys.executable, str(here.parent / "art-boxes")], check=True)
