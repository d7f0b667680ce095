# Draws the match art and writes the phase screen and kick module files.
import fundo, pecas, goleiro, divisoes, fase_json, chute_pecas, chute_json
fundo.write(); pecas.write(); goleiro.write(); divisoes.write(); chute_pecas.write(); fase_json.write(); chute_json.write()
