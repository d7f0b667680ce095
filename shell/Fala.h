#pragma once
// How the game's texts are said aloud: numbers in words and sums as a child
// says them ("7 x 8" is "sete vezes oito", "12 + ? = 20" is "doze mais quanto é
// igual a vinte?"), so that the voice never reads out signs.

#include <string>
#include <string_view>
#include <vector>

namespace golvix {

/// A number as the game writes it ("42", "4,5", "70400") in words: "quarenta e
/// dois", "quatro vírgula cinco", "setenta mil e quatrocentos". Empty when the
/// text is not such a number.
std::string numeroFalado(std::string_view numero);

/// Text in which numbers and sums in the game's notation are said in words
/// ("+" mais, "-" menos, "x" vezes, ":" dividido por, "=" é igual a, a "?" in a
/// sum quanto, a "?" standing alone ponto de interrogação); other words stay.
std::string falaDoTexto(std::string_view texto);

/// A question in the game's notation, said as a question when it has a "?" in
/// it: "12 + ? = 20" is "doze mais quanto é igual a vinte?".
std::string falaDaConta(std::string_view conta);

/// A long text (an instruction text with its paragraphs and bullet lines) said
/// in words and cut where a voice pauses: at paragraphs, and at sentences when
/// a paragraph is longer than `maximo` characters. The first part can then be
/// heard while the rest is still being spoken into sound.
std::vector<std::string> partesDaFala(std::string_view texto, std::size_t maximo = 300);

}  // namespace golvix
