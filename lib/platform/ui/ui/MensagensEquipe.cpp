// The texts of the run-time and data layers as staff read them.
#include "ui/MensagensEquipe.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <vector>

namespace ui {

namespace {

// Shared by two rules below. It serves as the replacement format of a regex, where "$" is special,
// so a literal dollar in it would have to be written "$$".
const char kAlteradoEmOutraEstacao[] =
    "O registro foi excluído ou alterado em outra estação enquanto estava aberto aqui; abra-o de novo e refaça a "
    "alteração";
// Used both as a regex replacement and as the sentence of some server phrases. It has no "$1", so
// the field, index or parameter named in the English text is dropped.
const char kErroInterno[] = "Erro interno do programa ao acessar os dados";

// A text of the run-time or dataset layer and its sentence ($1, $2: what the
// pattern took from it). A dataset's message may come after the dataset's
// name ("cdsClientes: Record not found"): the name goes with it.
struct TRegra {
    // Case counts here, unlike in the server's phrases, which are searched in a lowered copy.
    std::regex padrao;
    // Only the pointer is kept, so it must point to a literal or a static array that lives as long
    // as the rules.
    const char* troca;
};

std::regex R(const std::string& padrao) { return std::regex(padrao, std::regex::ECMAScript); }

// The name of a dataset before its message, when the message is the text's start.
const std::string kComponente = "(?:^[A-Za-z_][A-Za-z0-9_]*: )?";

// Built on the first call and then shared, so each regex is compiled once. The order is part of
// the rules: each one works on the result of those before it, so a longer message must stand
// before a shorter one that is its beginning.
const std::vector<TRegra>& Regras() {
    static const std::vector<TRegra> regras = [] {
        // The capture is lazy and may hold apostrophes: in "'d'água' is not a valid date" it grows
        // past the inner quote until "' is not a valid " follows, so $1 is "d'água". It stops at a
        // line break.
        const std::string valor = "'([^\\n]*?)' is not a valid ";
        // The second capture, $2 in the three rules that use it; a field name ends at the first
        // apostrophe.
        const std::string campo = " for field '([^'\\n]*)'";
        std::vector<TRegra> r;
        // Conversions of what was typed.
        r.push_back({R(valor + "integer value" + campo), "'$1' não é um número inteiro válido para o campo '$2'"});
        r.push_back({R(valor + "floating point value" + campo), "'$1' não é um número válido para o campo '$2'"});
        r.push_back({R(valor + "boolean value" + campo), "'$1' não é um valor válido (Sim/Não) para o campo '$2'"});
        // The forms without a field come after those with one. Put first, this rule would turn
        // "'abc' is not a valid integer value for field 'X'" into a Portuguese sentence still
        // ending in "for field 'X'".
        r.push_back({R(valor + "integer value"), "'$1' não é um número inteiro válido"});
        r.push_back({R(valor + "floating point value"), "'$1' não é um número válido"});
        r.push_back({R(valor + "boolean value"), "'$1' não é um valor válido (Sim/Não)"});
        // Must stay before the plain date rule, which would otherwise match the beginning and
        // leave "and time" behind.
        r.push_back({R(valor + "date and time"), "'$1' não é uma data e hora válida"});
        r.push_back({R(valor + "date"), "'$1' não é uma data válida"});
        r.push_back({R(valor + "time"), "'$1' não é uma hora válida"});
        r.push_back({R("Could not convert variant of type \\([^)\\n]*\\) into type \\([^)\\n]*\\)"),
                     "O valor informado não é do tipo que o campo aceita"});
        r.push_back({R("Invalid argument to date encode"), "Data inválida"});
        r.push_back({R("Invalid argument to time encode"), "Hora inválida"});
        r.push_back({R("Invalid floating point operation"), "Operação numérica inválida"});
        r.push_back({R("Floating point division by zero"), "Divisão por zero"});
        r.push_back({R("No argument for format '([^'\\n]*)'"), "Formato '$1' sem valor"});
        r.push_back({R("Format '([^'\\n]*)' invalid or incompatible with argument"),
                     "Formato '$1' inválido ou incompatível com o valor"});
        // Fields and records.
        r.push_back({R(kComponente + "Field '([^'\\n]*)' cannot be modified"), "O campo '$1' não pode ser alterado"});
        // The component prefix is a non-capturing group, so $1 is still the field: "cdsClientes:
        // Field 'NOME' must have a value" gives "O campo 'NOME' deve ser preenchido".
        r.push_back({R(kComponente + "Field '([^'\\n]*)' must have a value"), "O campo '$1' deve ser preenchido"});
        r.push_back({R(kComponente + "Field '([^'\\n]*)' (?:is not a dataset field|cannot be used in an index)"),
                     kErroInterno});
        r.push_back({R(kComponente + "Field '([^'\\n]*)' not found"), "Campo '$1' não encontrado"});
        // Must precede the plain "Record not found" rule below, which would leave "or changed by
        // another user" in English after its own sentence.
        r.push_back({R(kComponente + "Record not found or changed by another user"), kAlteradoEmOutraEstacao});
        // The optional full stop is taken too, so the sentence gets the same ending with or
        // without it.
        r.push_back({R(kComponente + "Update Failed\\.?"), kAlteradoEmOutraEstacao});
        r.push_back({R(kComponente + "Record not found"), "Registro não encontrado"});
        r.push_back({R(kComponente + "Dataset not in edit or insert mode"), "O registro não está em edição"});
        r.push_back({R(kComponente + "Cannot modify a read-only dataset"), "Estes dados não podem ser alterados"});
        r.push_back(
            {R(kComponente + "Cannot perform this operation on a closed dataset"), "Os dados não estão abertos"});
        r.push_back({R(kComponente + "Cannot perform this operation on an open dataset"), "Os dados já estão abertos"});
        r.push_back({R(kComponente + "Cannot perform this operation on an empty dataset"),
                     "Não há registro para esta operação"});
        r.push_back({R(kComponente + "Must apply updates before refreshing data"),
                     "Grave ou cancele as alterações antes de atualizar os dados"});
        // Messages about the program's own set-up, which staff can't act on, share one sentence.
        // The outer (?:...) makes the component prefix apply to each alternative; without it the
        // prefix would belong to the first one only.
        r.push_back(
            {R(kComponente + "(?:Parameter '[^'\\n]*' not found|Duplicate field name '[^'\\n]*'|Invalid number of key "
                             "values|Cannot run statements through this dataset|Dataset does not support command "
                             "text|Dataset does not support executing statements|Missing DataSet property|Dynamic SQL "
                             "text is not allowed|Unable to resolve records\\.  Table name not found\\.|Unable to find "
                             "record\\. No key specified|No transaction to take the key of a new record|Detail dataset "
                             "'[^'\\n]*' not found|Missing data provider or data packet|Index '[^'\\n]*' not "
                             "found|Duplicate index name '[^'\\n]*'|Database not assigned|Transaction not assigned|SQL "
                             "statement is empty|Unsupported column type: [^\\n]*)"),
             kErroInterno});
        // Files and lists.
        r.push_back({R("Cannot open file \"([^\"\\n]*)\"\\.[^\\n]*"), "Não foi possível abrir o arquivo \"$1\""});
        // Whatever follows the quoted name and its full stop, up to the end of the line, is
        // dropped; only the file name is carried over.
        r.push_back({R("Cannot read file \"([^\"\\n]*)\"\\.[^\\n]*"), "Não foi possível ler o arquivo \"$1\""});
        r.push_back({R("Cannot create file \"([^\"\\n]*)\"\\.[^\\n]*"), "Não foi possível criar o arquivo \"$1\""});
        r.push_back({R("Cannot write file \"([^\"\\n]*)\"\\.[^\\n]*"), "Não foi possível gravar o arquivo \"$1\""});
        // The name has no quotes here, so the rest of the line is taken as the name.
        r.push_back({R("Unable to read from ([^\\n]*)"), "Não foi possível ler o arquivo $1"});
        r.push_back({R("Unable to write to ([^\\n]*)"), "Não foi possível gravar o arquivo $1"});
        // The sign is optional in the pattern, so an index of -1 is matched and shown as "(-1)".
        r.push_back({R("List index out of bounds \\((-?[0-9]+)\\)"), "Índice de lista fora dos limites ($1)"});
        r.push_back({R("Operation not allowed on sorted list"), "Operação não permitida em lista ordenada"});
        r.push_back({R("String list does not allow duplicates"), "A lista não aceita itens repetidos"});
        return r;
    }();
    return regras;
}

// The server's messages (found ignoring case): the message is replaced from
// the first of its phrases on, by the sentence of the phrase that comes first
// in this list (the precise ones before the general ones).
struct TFraseServidor {
    // Must be written in lower case: it is searched in a lowered copy of the message, and a
    // capital here would never match.
    const char* frase;
    // Joined to the text as it stands, not used as a regex format.
    const char* sentenca;
};

const char kDuplicado[] =
    "Já existe um registro com o mesmo código ou com os mesmos dados que não podem se repetir; este registro não foi "
    "gravado";
const char kConflito[] = "O registro está sendo alterado em outra estação ao mesmo tempo; tente novamente";
const char kGrandeDemais[] = "Um valor informado é maior do que o campo aceita; nada foi gravado";
const char kConexao[] = "A conexão com o banco de dados foi perdida; verifique a rede e tente novamente";
const char kComando[] = "Erro interno do programa no comando enviado ao banco de dados";

// Order picks the sentence, not the place of the cut. "arithmetic exception, numeric overflow, or
// string truncation" followed by "Integer divide by zero" gets the division sentence, because that
// phrase is listed earlier, yet the text is cut at "arithmetic exception", which comes first in
// the message.
const TFraseServidor kFrasesServidor[] = {
    {"violation of primary or unique key constraint", kDuplicado},
    {"attempt to store duplicate value", kDuplicado},
    {"violation of foreign key constraint",
     "O registro está ligado a outros dados, ou indica um dado que não existe; a operação não foi feita"},
    {"divide by zero", "Divisão por zero num cálculo; a operação não foi feita"},
    {"string right truncation", kGrandeDemais},
    {"numeric value is out of range", kGrandeDemais},
    {"arithmetic exception, numeric overflow, or string truncation", kGrandeDemais},
    {"deadlock", kConflito},
    {"update conflicts with concurrent update", kConflito},
    {"lock conflict on no wait transaction", kConflito},
    {"lock time-out on wait transaction", kConflito},
    {"concurrent transaction number", kConflito},
    {"validation error for column", "Um valor informado não é aceito pelo banco de dados; nada foi gravado"},
    {"conversion error from string", "Um valor informado não pôde ser convertido para o tipo do campo"},
    {"error reading data from the connection", kConexao},
    {"error writing data to the connection", kConexao},
    {"connection shutdown", kConexao},
    {"connection lost to database", kConexao},
    {"unable to complete network request", kConexao},
    {"failed to establish a connection", kConexao},
    {"connection rejected by remote interface", kConexao},
    {"your user name and password are not defined", "O banco de dados recusou o usuário ou a senha da estação"},
    {"no permission for", "O usuário do banco de dados não tem permissão para esta operação"},
    {"i/o error during", "Erro de leitura ou gravação no arquivo do banco de dados"},
    {"database shutdown", "O banco de dados está fechado para manutenção; tente mais tarde"},
    {"operation was cancelled", "A operação foi cancelada"},
    {"dynamic sql error", kComando},
    {"unsuccessful metadata update", kComando},
    {"invalid request blr", kComando},
    {"invalid transaction handle", kErroInterno},
    {"invalid database handle", kErroInterno},
    {"internal firebird consistency check", kComando},
};

// Changes byte for byte and keeps the length, so a position found in the result is valid in the
// original. The unsigned char matters: std::tolower is undefined for negative values other than
// EOF, which accented bytes can give.
std::string Minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An exception raised by a trigger or procedure of our own database: its text
// is ours; the lines the server puts around it ("exception 5", its name, "At
// trigger ...") go.
std::string SemMoldurasDeExcecao(const std::string& texto) {
    // Matches only at the start of the text or of a line; the line break before it is captured and
    // put back as $1.
    static const std::regex cabecalho("(^|\\n)exception [0-9]+\\r?\\n[^\\n]*\\r?\\n");
    static const std::regex local("\\r?\\nAt (?:trigger|procedure|block|function) [^\\n]*");
    std::string r = std::regex_replace(texto, cabecalho, "$1");
    // Without an exception header the text is returned whole, "At trigger" lines included.
    if (r == texto) return texto;
    // "exception 5", "EX_SALDO", "Saldo insuficiente", "At trigger ..." on four lines ends as
    // "Saldo insuficiente": the break before the "At" line goes with it.
    return std::regex_replace(r, local, "");
}

// The table, column or procedure a statement names and the database lacks,
// which whoever wrote the statement needs to read.
std::string ObjetoDesconhecido(const std::string& texto) {
    // The name is taken from the line after the "unknown" line, without its line ending.
    static const std::regex desconhecido("(Table|Column|Procedure) unknown\\r?\\n([^\\r\\n]+)",
                                         std::regex::ECMAScript | std::regex::icase);
    std::smatch m;
    if (!std::regex_search(texto, m, desconhecido)) return {};
    // The pattern ignores case, so the captured word is lowered before it is compared.
    const std::string tipo = Minusculas(m[1].str());
    const char* nome = tipo == "table"    ? "tabela desconhecida"
                       : tipo == "column" ? "coluna desconhecida"
                                          : "procedimento desconhecido";
    return std::string(" (") + nome + ": " + m[2].str() + ")";
}

// Makes one pass over the phrases, tracking the sentence and the cut separately, since the phrase
// that gives the sentence need not be the first one in the text.
std::string SemTextoDoServidor(const std::string& texto) {
    const std::string minusculas = Minusculas(texto);
    std::size_t onde = std::string::npos;
    const char* sentenca = nullptr;
    for (const TFraseServidor& f : kFrasesServidor) {
        const std::size_t p = minusculas.find(f.frase);
        if (p == std::string::npos) continue;
        // Keeps the first match in list order, while the next line goes on looking for the
        // smallest position.
        if (!sentenca) sentenca = f.sentenca;
        if (onde == std::string::npos || p < onde) onde = p;
    }
    if (!sentenca) return texto;
    // The unknown object is looked up in the whole text, because its lines lie in the part being
    // cut off. It adds nothing when no object is named.
    return texto.substr(0, onde) + sentenca + ObjetoDesconhecido(texto);
}

}  // namespace

// The steps run in this order so that the exception frames and the server's detail lines are gone
// before the rules run. The rules then see what is left, including text a caller put in front. A
// text that nothing matches comes back unchanged.
std::string TextoParaEquipe(const std::string& texto) {
    if (texto.empty()) return texto;
    std::string r = SemMoldurasDeExcecao(texto);
    r = SemTextoDoServidor(r);
    // Replaces each occurrence in the text, not just the first, and copies the rest as it is.
    for (const TRegra& regra : Regras()) r = std::regex_replace(r, regra.padrao, regra.troca);
    return r;
}

}  // namespace ui
