# Draws the match art and writes the phase screen and kick module files, then
# states each picture's viewBox in them (tools/art-boxes), as every shipped
# module file does.
import pathlib, subprocess, sys

import fundo, pecas, goleiro, batedor, avisos, divisoes, fase_json, chute_pecas, chute_json
fundo.write(); pecas.write(); goleiro.write(); batedor.write(); avisos.write(); divisoes.write(); chute_pecas.write()
fase_json.write(); chute_json.write()

here = pathlib.Path(__file__).resolve().parent
subprocess.run([sys.executable, str(here.parent / "art-boxes")], check=True)
