/*
 * Validates customer attachments and writes stored ones to disk for opening. GravarAnexoTemporario
 * reduces the name to its base, checks the extension against the permitted list, and only then
 * joins it to the folder from PastaPrivada, which is made once and shared by later calls.
 * RecusaAssunto reports a refusal as text to show, while the writing path raises exceptions.
 */
#include "uAnexosClientes.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace forms {

// Descriptions and patterns alternate between the bars. PodeAbrirAnexo repeats these extensions,
// so a new type has to go into both lists.
const char* const kFiltroAnexos =
    "Todos os arquivos suportados|*.jpg;*.jpeg;*.doc;*.docx;*.xls;*.xlsx;*.csv;*.txt;*.xml;*.pdf|Imagem JPEG|*.jpg;*."
    "jpeg|Documentos do Word|*.doc;*.docx|Documento do Excel|*.xls;*.xlsx;*.csv|Arquivo Texto|*.txt|Arquivo "
    "XML|*.xml|Portable Document File|*.pdf";

namespace {

std::string AparadoAnexo(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Keeps the dot and looks from the last one: "a.b.pdf" gives ".pdf", and a name without a dot
// gives "".
std::string Extensao(const std::string& nome) {
    const auto p = nome.rfind('.');
    return p == std::string::npos ? std::string() : nome.substr(p);
}

// This process's private folder (mode 0700), made on first use.
const std::string& PastaPrivada() {
    // The flag lets a single thread make the folder while others wait. A failed mkdtemp still
    // counts as done, so later calls raise the exception below without trying again.
    static std::once_flag once;
    static std::string pasta;
    std::call_once(once, [] {
        std::string modelo = (std::filesystem::temp_directory_path() / "roderad_anexos_XXXXXX").string();
        if (::mkdtemp(modelo.data())) pasta = modelo;
    });
    if (pasta.empty()) throw rtl::Exception("Não foi possível criar a pasta temporária dos anexos");
    return pasta;
}

}  // namespace

std::string RecusaAssunto(const std::string& assunto, const std::vector<std::string>& existentes) {
    // Blanks at the ends do not count towards the length: " abc " has 3 characters and is refused.
    if (rtl::Utf8Length(AparadoAnexo(assunto)) <= 4) return "Informe um assunto/descrição válido e tente novamente.";
    const std::string chave = rtl::AnsiUpperCase(assunto);
    for (const auto& e : existentes)
        if (rtl::AnsiUpperCase(e) == chave)
            return "Já existe um anexo com este mesmo assunto/descrição, informe outro e tente novamente.";
    return {};
}

bool RecomprimirAnexo(const std::string& caminho) {
    // The folder part is dropped first, so a dot in a folder name is not taken for the start of an
    // extension.
    const std::string ext = Extensao(std::filesystem::path(caminho).filename().string());
    return ext == ".jpg" || ext == ".jpeg";
}

std::string NomeBaseAnexo(const std::string& nomeArquivo) {
    std::string nome = nomeArquivo;
    // Either separator ends the folder part, whatever system stored the name: "C:\docs\nota.pdf"
    // becomes "nota.pdf".
    const auto barra = nome.find_last_of("/\\");
    if (barra != std::string::npos) nome = nome.substr(barra + 1);
    // A dot name would point at a folder, and an embedded NUL would end the path early in system
    // calls.
    if (nome == "." || nome == ".." || nome.find('\0') != std::string::npos) return {};
    return AparadoAnexo(nome);
}

bool PodeAbrirAnexo(const std::string& nomeArquivo) {
    // Trimming comes before the extension is taken, so "nota.PDF " yields ".pdf" and is accepted.
    const std::string ext = rtl::AnsiLowerCase(Extensao(NomeBaseAnexo(nomeArquivo)));
    for (const char* t : {".jpg", ".jpeg", ".doc", ".docx", ".xls", ".xlsx", ".csv", ".txt", ".xml", ".pdf"})
        if (ext == t) return true;
    return false;
}

std::string GravarAnexoTemporario(const std::string& nomeArquivo, const std::string& conteudo) {
    const std::string nome = NomeBaseAnexo(nomeArquivo);
    if (nome.empty() || !PodeAbrirAnexo(nome))
        throw rtl::Exception(rtl::Format("Tipo de arquivo não permitido: %s", nomeArquivo));
    const std::string caminho = (std::filesystem::path(PastaPrivada()) / nome).string();
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::Exception(rtl::Format("Não foi possível gravar o arquivo: %s", caminho));
    out.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    return caminho;
}

}  // namespace forms
