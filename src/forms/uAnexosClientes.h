#pragma once
// The rules of the customer attachments that need no screen: the checks of a
// new attachment, which files are recompressed, the size limit, and where a
// stored attachment is written to be opened.
//
// A stored file name comes from the database: only its base name is used, the
// file is written into a private temporary folder of this process, and only the
// types that the attach filter allows are ever opened (never programs,
// scripts or desktop launchers).
#include <cstdint>
#include <string>
#include <vector>

namespace forms {

// The open-file filter of the attach button.
extern const char* const kFiltroAnexos;
// The largest file stored: 2097152 bytes.
constexpr std::uintmax_t kTamanhoMaximoAnexo = 2097152;

// The refusal of a subject ("" when it is accepted): longer than 4 characters
// after trimming, and no attachment of the customer with that subject (letter
// case ignored).
std::string RecusaAssunto(const std::string& assunto, const std::vector<std::string>& existentes);
// Whether a file is recompressed before it is stored: its extension, as
// written, is ".jpg" or ".jpeg" (a capitalised one is stored unchanged).
bool RecomprimirAnexo(const std::string& caminho);
// The base name of a stored file name ("" when nothing usable is left).
std::string NomeBaseAnexo(const std::string& nomeArquivo);
// Whether a stored attachment of that name may be opened (its extension, in
// any letter case, is one of the attach filter's types).
bool PodeAbrirAnexo(const std::string& nomeArquivo);
// Writes the bytes into this process's private temporary folder under the
// base name (replacing a file of that name there) and returns the path.
// Raises rtl::Exception for a name that cannot be used or opened.
std::string GravarAnexoTemporario(const std::string& nomeArquivo, const std::string& conteudo);

}  // namespace forms
