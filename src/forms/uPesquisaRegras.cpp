/*
 * Holds pieces shared by the searches: the text forms of the last search and of the grid layout,
 * the like condition, and the clauses of the seller, user, order and code/description searches.
 * Two writers have a reader that undoes them, CodificarUltimaPesquisa with
 * DecodificarUltimaPesquisa and TextoLayoutGrade with LerLayoutGrade, so a change of format
 * touches both sides. The Sql functions fill a TClausulasPesquisa from the field number and the
 * typed text, which enters the statement through core::QuotedSqlStr or core::SqlNumber. No state
 * is kept between calls.
 */
#include "uPesquisaRegras.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace forms {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes give four characters: "cam" becomes "Y2Ft". One byte left over gives two characters
// and "==", two give three and "=".
std::string Base64Encode(const std::string& in) {
    std::string out;
    std::size_t i = 0;
    // Written as a sum because in.size() - 2 would wrap to a huge value on an input shorter than
    // two bytes.
    while (i + 2 < in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += kBase64[v >> 18 & 63];
        out += kBase64[v >> 12 & 63];
        out += kBase64[v >> 6 & 63];
        out += kBase64[v & 63];
        i += 3;
    }
    std::size_t rest = in.size() - i;
    if (rest == 1) {
        unsigned v = (unsigned char)in[i] << 16;
        out += kBase64[v >> 18 & 63];
        out += kBase64[v >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += kBase64[v >> 18 & 63];
        out += kBase64[v >> 12 & 63];
        out += kBase64[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Collects six bits per character and emits a byte once eight are ready: "YQ" gives 24 and 16,
// twelve bits, whose upper eight are 97, 'a'. The four left over are dropped, so missing '=' signs
// are accepted. An empty input decodes to an empty string, not to nullopt.
std::optional<std::string> Base64Decode(const std::string& in) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : in) {
        if (c == '\r' || c == '\n' || c == ' ') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        // After the first '=' only more of them, blanks and line breaks may follow; anything else
        // rejects the whole text.
        if (padding) return std::nullopt;
        const char* p = std::char_traits<char>::find(kBase64, 64, c);
        if (!p) return std::nullopt;
        acc = acc << 6 | unsigned(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(acc >> bits & 0xFF);
        }
    }
    return out;
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

[[noreturn]] void CampoNaoImplementadoPesquisaRegras() {
    throw core::EOperacaoInvalida("Campo de Pesquisa não implementado");
}

}  // namespace

std::string ChaveUltimaPesquisa(const std::string& formName) {
    return "Pesquisas." + (formName.size() > 3 ? formName.substr(3) : std::string());
}

// valor has to be a single line, because the reader works line by line. An '=' inside it survives,
// since the reader splits at the first one only.
std::string CodificarUltimaPesquisa(int campo, const std::string& valor) {
    return Base64Encode("campo=" + std::to_string(campo) + "\r\nvalor=" + valor + "\r\n");
}

std::optional<TUltimaPesquisa> DecodificarUltimaPesquisa(const std::string& texto) {
    auto decoded = Base64Decode(texto);
    if (!decoded) return std::nullopt;
    TUltimaPesquisa r;
    bool any = false;
    std::istringstream in(*decoded);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        any = true;
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (SameText(name, "campo")) {
            try {
                std::size_t used = 0;
                int v = std::stoi(value, &used);
                // stoi stops at the first character that is no digit, so the length check is what
                // rejects "2x". Such text, like a number too large for int, gives field 1.
                r.campo = used == value.size() ? v : 1;
            } catch (const std::exception&) {
                r.campo = 1;
            }
        } else if (SameText(name, "valor")) {
            r.valor = value;
        }
    }
    // One line with an '=' is enough for a result, whatever its name; a field that was not found
    // keeps its default.
    if (!any) return std::nullopt;
    return r;
}

std::string ArquivoLayoutGrade(const std::string& formName) {
    return (formName.size() > 6 ? formName.substr(6) : std::string()) + ".col";
}

// The title goes last because it may contain ';' and the reader cuts only at the first two. A
// column reads anome=120;1;Nome.
std::string TextoLayoutGrade(const std::vector<TColunaLayout>& colunas) {
    std::string out = "[Colunas]\n";
    for (const auto& c : colunas)
        out += c.fieldName + "=" + std::to_string(c.width) + ";" + (c.visible ? "1" : "0") + ";" + c.title + "\n";
    return out;
}

// An unusable line is skipped on its own, so a damaged text still gives its other columns. The
// result follows the order of the text and may hold fewer columns than conhecidas.
std::vector<TColunaLayout> LerLayoutGrade(const std::string& texto, const std::vector<std::string>& conhecidas) {
    std::vector<TColunaLayout> out;
    std::istringstream in(texto);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '[') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        TColunaLayout c;
        c.fieldName = line.substr(0, eq);
        bool known = false;
        for (const auto& k : conhecidas) known = known || SameText(k, c.fieldName);
        if (!known) continue;
        // The flag is reused here: a second line for the same column turns it off, so the first
        // one counts.
        for (const auto& d : out)
            if (SameText(d.fieldName, c.fieldName)) known = false;
        if (!known) continue;
        std::string rest = line.substr(eq + 1);
        std::size_t s1 = rest.find(';');
        std::size_t s2 = s1 == std::string::npos ? std::string::npos : rest.find(';', s1 + 1);
        if (s2 == std::string::npos) continue;
        try {
            // A negative width becomes 0. stoi throws when the part does not start with a number,
            // and only this line is lost.
            c.width = std::max(0, std::stoi(rest.substr(0, s1)));
        } catch (const std::exception&) {
            continue;
        }
        c.visible = rest.substr(s1 + 1, s2 - s1 - 1) != "0";
        c.title = rest.substr(s2 + 1);
        out.push_back(std::move(c));
    }
    return out;
}

// Choosing the same column again toggles the direction: "anome" gives "anome DESC"; the next time
// the two texts differ, so plain "anome" comes back.
std::string AlternarOrdenacao(const std::string& atual, const std::string& coluna) {
    if (!SameText(coluna, atual)) return coluna;
    return coluna + " DESC";
}

std::string HintCampos(const std::vector<std::string>& itens) {
    std::string hint = "Campo de Pesquisa. Use as teclas:";
    for (std::size_t i = 0; i < itens.size(); ++i) hint += "\r\n<F" + std::to_string(i + 2) + "> - " + itens[i];
    return hint;
}

// Without a '%' the text is a prefix: PAR gives like 'PAR%'. With one typed anywhere it is used as
// it stands, so %PAR finds values ending in PAR. expressao enters the statement unquoted and must
// be a fixed text.
std::string CondicaoLike(const std::string& expressao, const std::string& texto) {
    std::string v = texto.find('%') == std::string::npos ? texto + "%" : texto;
    return expressao + " like " + core::QuotedSqlStr(v);
}

std::string ParametroLike(const std::string& marcador, const std::string& padrao) {
    // The length is in characters, not bytes: AÇO% needs 4 although it takes 5 bytes in UTF-8. The
    // minimum of 1 avoids a varchar(0) for an empty pattern.
    const std::size_t caracteres = std::max<std::size_t>(1, rtl::Utf8Length(padrao));
    return "cast(" + marcador + " as varchar(" + std::to_string(caracteres) + ") character set ISO8859_1)";
}

rtl::TDateTime DataPesquisada(const std::string& texto) {
    rtl::TDateTime dia = 0;
    if (!rtl::TryStrToDate(Trim(texto), dia)) throw core::EValidationError("Data inválida");
    return dia;
}

// Only a to z change; accented letters stay as they are: "ação" becomes "AçãO".
std::string MaiusculasAZ(const std::string& texto) {
    std::string out = texto;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

TClausulasPesquisa SqlPesquisaVendedor(int opcoes, int campo, const std::string& texto) {
    TClausulasPesquisa q;
    q.selectList = "o.acodvendedor, o.anome, o.aapelido, o.acodcorretor";
    q.from = "vendedores o";
    // The value 7 adds no type condition, and its bit 4 also lets the inactive sellers through.
    if (opcoes != 7) {
        if (opcoes & 1)
            q.where.push_back("atipo_vendedor = 'V'");
        else if (opcoes & 2)
            q.where.push_back("atipo_vendedor = 'C'");
    }
    if (!(opcoes & 4)) q.where.push_back("inativo = 'F'");
    bool filled = !Trim(texto).empty();
    switch (campo) {
        case 0:
            if (filled) q.where.push_back("o.acodvendedor = " + core::SqlNumber(texto));
            q.orderBy = "o.acodvendedor";
            break;
        case 1:
            if (filled) q.where.push_back(CondicaoLike("o.anome", MaiusculasAZ(texto)));
            q.orderBy = "o.anome";
            break;
        case 2:
            if (filled) q.where.push_back(CondicaoLike("o.aapelido", texto));
            q.orderBy = "o.aapelido";
            break;
        case 3:
            if (filled) q.where.push_back("o.acodcorretor = " + core::SqlNumber(texto));
            q.orderBy = "o.acodcorretor";
            break;
        default:
            CampoNaoImplementadoPesquisaRegras();
    }
    return q;
}

TClausulasPesquisa SqlPesquisaUsuario(int opcoes, int campo, const std::string& texto) {
    TClausulasPesquisa q;
    q.selectList = "o.acodusuario, o.anomeusuario";
    q.from = "usuarios o";
    if (!(opcoes & 1)) q.where.push_back("o.inativo = 'F'");
    if (opcoes & 8) q.where.push_back("o.tipo = 'G'");
    if (opcoes & 4) q.where.push_back("o.tipo = 'U'");
    bool filled = !Trim(texto).empty();
    switch (campo) {
        case 0:
            // The text is trimmed and read as a number first, so what enters the statement is the
            // number and not the typed text.
            if (filled)
                q.where.push_back("o.acodusuario = " + core::SqlNumber(std::int64_t(rtl::StrToInt(Trim(texto)))));
            q.orderBy = "o.acodusuario";
            break;
        case 1:
            if (filled) q.where.push_back(CondicaoLike("o.anomeusuario", rtl::AnsiUpperCase(texto)));
            q.orderBy = "o.anomeusuario";
            break;
        default:
            CampoNaoImplementadoPesquisaRegras();
    }
    return q;
}

std::string LetrasStatus(int filtroStatus) {
    // Both values have the bits 1, 2, 4 and 8 set and would otherwise list all four letters; the
    // empty result makes SqlPesquisaPedido leave the status condition out. A filter of 3 gives
    // "AP".
    if (filtroStatus == -1 || filtroStatus == 95) return {};
    std::string s;
    if (filtroStatus & 8) s += 'C';
    if (filtroStatus & 1) s += 'A';
    if (filtroStatus & 2) s += 'P';
    if (filtroStatus & 4) s += 'B';
    return s;
}

TClausulasPesquisa SqlPesquisaPedido(char tipo, int filtroStatus, int campo, const std::string& texto,
                                     const std::string& empresa) {
    TClausulasPesquisa q;
    q.selectList = "o.numero, o.valorpedido, o.nomecliente, o.dataemissao, o.status, o.id";
    q.from = "roderad o";
    q.where.push_back("o.tipo = " + core::QuotedSqlStr(std::string(1, tipo)));
    if (!empresa.empty()) q.where.push_back("o.acodempresa = " + core::QuotedSqlStr(empresa));
    std::string letras = LetrasStatus(filtroStatus);
    if (!letras.empty()) {
        std::string in = "o.status in (";
        for (std::size_t i = 0; i < letras.size(); ++i)
            in += (i ? ", " : "") + core::QuotedSqlStr(std::string(1, letras[i]));
        q.where.push_back(in + ")");
    }
    bool filled = !Trim(texto).empty();
    switch (campo) {
        case 0:
            if (filled) q.where.push_back("o.numero = " + core::SqlNumber(texto));
            q.orderBy = filled ? "o.numero" : "o.numero desc";
            break;
        case 1:
            // This condition is added even for an empty text, where the pattern is '%' and only
            // orders with a null name are left out.
            q.where.push_back(CondicaoLike("o.nomecliente", rtl::AnsiUpperCase(texto)));
            q.orderBy = "o.nomecliente, o.numero desc";
            break;
        case 2: {
            const rtl::TDateTime dia = DataPesquisada(texto);
            // "between" includes both ends, so the range runs to the last millisecond to take in
            // orders issued at any time of that day.
            q.where.push_back("o.dataemissao between " +
                              core::QuotedSqlStr(rtl::FormatDateTime("yyyy-mm-dd", dia) + " 00:00:00") + " and " +
                              core::QuotedSqlStr(rtl::FormatDateTime("yyyy-mm-dd", dia) + " 23:59:59.999"));
            q.orderBy = "o.dataemissao, o.numero desc";
            break;
        }
        default:
            CampoNaoImplementadoPesquisaRegras();
    }
    return q;
}

// The table and column names are pasted into the SQL as they are and must come from fixed texts. A
// campo other than 0 searches the description; no field number is refused.
TClausulasPesquisa SqlPesquisaCodDesc(const std::string& campoCodigo, const std::string& campoDescricao,
                                      const std::string& tabela, int campo, const std::string& texto) {
    TClausulasPesquisa q;
    q.selectList = campoCodigo + ", " + campoDescricao;
    q.from = tabela;
    bool filled = !texto.empty();
    if (campo == 0) {
        if (filled) q.where.push_back(campoCodigo + " = " + core::SqlNumber(std::int64_t(rtl::StrToInt(texto))));
        q.orderBy = campoCodigo;
    } else {
        if (filled)
            q.where.push_back(CondicaoLike(
                "(cast(" + campoDescricao + " as varchar(100) character set ISO8859_1) collate PT_BR)", texto));
        q.orderBy = campoDescricao;
    }
    return q;
}

}  // namespace forms
