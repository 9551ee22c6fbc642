/*
 * Turns the variables of an order into the finished HTML body of an e-mail. The factory maps a
 * type letter to a generator, whose GerarCorpo hands its two constants, a file name and a built-in
 * text, to Gerar. Gerar settles which of the two is the template and walks it, calling
 * SubstituirTag for one tag after another; that method finds the name in a table sorted by length
 * and reads the values from the bundle. One replacement string is reused for a whole body.
 * SetPastaTemplate has an effect only on bodies made after it.
 */
#include "uGeradorEmail.h"

#include <sys/stat.h>

#include <charconv>
#include <utility>

#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/ProgramName.h"
#include "rtl/StrUtils.h"

namespace roderad {

// The built-in templates share one page: a grey background, a centred white
// panel at most 580 pixels wide, 14-pixel sans-serif text and a small grey
// footer.
#define RODERAD_EMAIL_INICIO(titulo)                                                                            \
    "<!DOCTYPE html>\r\n"                                                                                       \
    "<html lang=\"pt\">\r\n"                                                                                    \
    "<head>\r\n"                                                                                                \
    "<meta charset=\"UTF-8\">\r\n"                                                                              \
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\r\n"                            \
    "<title>" titulo                                                                                            \
    "</title>\r\n"                                                                                              \
    "<style>\r\n"                                                                                               \
    "body { margin: 0; padding: 0; background-color: #F6F6F6; font-family: Arial, Helvetica, sans-serif; "      \
    "font-size: 14px; color: #333333; }\r\n"                                                                    \
    ".conteudo { max-width: 580px; margin: 0 auto; padding: 24px 10px; }\r\n"                                   \
    ".painel { background-color: #FFFFFF; border-radius: 4px; padding: 24px; }\r\n"                             \
    ".painel p { margin: 0 0 14px 0; line-height: 1.5; }\r\n"                                                   \
    ".assinatura p { margin: 0; }\r\n"                                                                          \
    ".rodape { text-align: center; font-size: 11px; color: #999999; padding: 12px 0; }\r\n"                     \
    "@media only screen and (max-width: 620px) { .conteudo { width: 100% !important; padding: 0 !important; } " \
    ".painel { border-radius: 0; } }\r\n"                                                                       \
    "</style>\r\n"                                                                                              \
    "</head>\r\n"                                                                                               \
    "<body>\r\n"                                                                                                \
    "<div class=\"conteudo\">\r\n"                                                                              \
    "<div class=\"painel\">\r\n"

// Closes, in this order, the signature, the panel, the footer and the outer block, two of which
// RODERAD_EMAIL_INICIO opened, so the two macros must be used as a pair. The argument has to be a
// string literal because it is joined to its neighbours at compile time. The callers spell the
// company tag in two ways, which gives the same result since NomeTag ignores case.
#define RODERAD_EMAIL_FIM(empresa)                                      \
    "<div class=\"assinatura\">\r\n"                                    \
    "<p>Atenciosamente,</p>\r\n"                                        \
    "<p><#nomevendedor></p>\r\n"                                        \
    "<p><#telefones></p>\r\n"                                           \
    "<p>&nbsp;</p>\r\n"                                                 \
    "<p>" empresa                                                       \
    "</p>\r\n"                                                          \
    "</div>\r\n"                                                        \
    "</div>\r\n"                                                        \
    "<div class=\"rodape\">Brevanto &middot; Sistema de Controle para " \
    "empresas comerciais &middot; Ostravel Sistemas</div>\r\n"          \
    "</div>\r\n"                                                        \
    "</body>\r\n"                                                       \
    "</html>\r\n"

// SubstituirTag copies this into the body without escaping, so it has to be valid as HTML text and
// inside an attribute just as it is written here.
const char* const TCustomGeradorEmail::LinkBrevantoAuto = "http://127.0.0.1:8090/brevantoauto/";
const char* const TCustomGeradorEmail::MsgSemVariaveis =
    "Nenhum parametro (Bundle) foi informado para formatação do email. Entre em contato com a Ostravel";

// The DAV and the pre-sale send the same text.
constexpr char kTemplatePedidoVenda[] =
    RODERAD_EMAIL_INICIO("Pedido de Venda")
    "<p>Prezado, <#nomecliente>.</p>\r\n"
    "<p>Agradecemos o seu interesse em nossos produtos.</p>\r\n"
    "<p>Segue em anexo o arquivo PDF com o pedido Nº <#numeropedido> completo.</p>\r\n"
    "<p>Por favor, confira os dados do pedido e nos informe caso seja necessária alguma alteração.</p>\r\n"
    "<p>Estamos à disposição para esclarecer qualquer dúvida.</p>\r\n"
    "<p>Obrigado pela preferência!</p>\r\n"
    RODERAD_EMAIL_FIM("<#nomeEmpresa>");

// A bare file name: Gerar appends it directly to the template folder, which already ends in its
// delimiter.
const char* const TGeradorEmailDAV::ArquivoTemplate = "template_email_dav.html";
const char* const TGeradorEmailDAV::TemplatePadrao = kTemplatePedidoVenda;

const char* const TGeradorEmailPreVenda::ArquivoTemplate = "template_email_pre_venda.html";
const char* const TGeradorEmailPreVenda::TemplatePadrao = kTemplatePedidoVenda;

const char* const TGeradorEmailOrcamentoPedido::ArquivoTemplate = "template_email_pedido_orcamento.html";
// The one built-in text that does not cite the order number; the other kinds all use the
// numeropedido tag.
const char* const TGeradorEmailOrcamentoPedido::TemplatePadrao =
    RODERAD_EMAIL_INICIO("Orçamento de venda")
    "<p>Prezado, <#nomecliente>.</p>\r\n"
    "<p>Agradecemos o seu interesse em nossos produtos.</p>\r\n"
    "<p>Segue em anexo o arquivo PDF com o orçamento completo que preparamos para você.</p>\r\n"
    "<p>Estamos à disposição para esclarecer qualquer dúvida.</p>\r\n"
    "<p>Obrigado pela preferência!</p>\r\n"
    RODERAD_EMAIL_FIM("<#nomeempresa>");

const char* const TGeradorEmailOrdemServicos::ArquivoTemplate = "template_email_service_os.html";
const char* const TGeradorEmailOrdemServicos::TemplatePadrao =
    RODERAD_EMAIL_INICIO("Ordem de serviços")
    "<p>Prezado, <#nomecliente>.</p>\r\n"
    "<p>Agradecemos o seu interesse em nossos serviços.</p>\r\n"
    "<p>Segue em anexo o arquivo PDF com a OS Nº <#numeropedido> completa.</p>\r\n"
    "<p>Por favor, confira os dados da ordem de serviço e nos informe caso seja necessária alguma "
    "alteração.</p>\r\n"
    "<p>Estamos à disposição para esclarecer qualquer dúvida.</p>\r\n"
    "<p>Obrigado pela preferência!</p>\r\n"
    RODERAD_EMAIL_FIM("<#nomeEmpresa>");

const char* const TGeradorEmailOrcamentoServicos::ArquivoTemplate = "template_email_service_orcamento.html";
const char* const TGeradorEmailOrcamentoServicos::TemplatePadrao =
    RODERAD_EMAIL_INICIO("Orçamento de serviços")
    "<p>Prezado, <#nomecliente>.</p>\r\n"
    "<p>Agradecemos o seu interesse em nossos serviços.</p>\r\n"
    "<p>Segue em anexo o arquivo PDF com o orçamento Nº <#numeropedido> completo.</p>\r\n"
    "<p>Por favor, confira os dados do orçamento e nos informe caso seja necessária alguma alteração.</p>\r\n"
    "<p>Estamos à disposição para esclarecer qualquer dúvida.</p>\r\n"
    "<p>Obrigado pela preferência!</p>\r\n"
    RODERAD_EMAIL_FIM("<#nomeEmpresa>");

const char* const TGeradorEmailPedidoCompra::ArquivoTemplate = "template_email_pedido_compra.html";
// The greeting uses the same nomecliente tag as the sales texts, so for a purchase order too the
// name comes from the variable Pedido.NomeCliente.
const char* const TGeradorEmailPedidoCompra::TemplatePadrao =
    RODERAD_EMAIL_INICIO("Pedido de Compra")
    "<p>Prezado, <#nomecliente>.</p>\r\n"
    "<p>Agradecemos o seu interesse em fornecer os produtos que precisamos.</p>\r\n"
    "<p>Segue em anexo o arquivo PDF com o Pedido de Compra Nº <#numeropedido> completo.</p>\r\n"
    "<p>Por favor, confira os dados do pedido e nos informe caso seja necessária alguma alteração.</p>\r\n"
    "<p>Estamos à disposição para esclarecer qualquer dúvida.</p>\r\n"
    "<p>Obrigado pela parceria!</p>\r\n"
    RODERAD_EMAIL_FIM("<#nomeEmpresa>");

#undef RODERAD_EMAIL_INICIO
#undef RODERAD_EMAIL_FIM

namespace {

// The program's folder with its trailing delimiter (core::GetExeDir), made
// again only when the program's name changes.
std::shared_ptr<const std::string> PastaPrograma() {
    // One cache per thread, so no lock is needed around the comparison and the two assignments.
    thread_local std::shared_ptr<const std::string> nome;
    thread_local std::shared_ptr<const std::string> pasta;
    std::shared_ptr<const std::string> atual = rtl::SharedProgramFileName();
    // Compares the pointers, not the texts. That is sound because the cache keeps its own
    // reference to the old name: the string stays alive and its address cannot be reused by a
    // newer one.
    if (atual != nome || !pasta) {
        // The folder is stored before the name. If making it throws, the cached name still differs
        // from the current one and the next call tries again.
        pasta = std::make_shared<const std::string>(rtl::ExtractFilePath(*atual));
        nome = std::move(atual);
    }
    return pasta;
}

}  // namespace

// The bundle is shared, not copied: a change made to it by another holder shows up in the next
// body generated.
TCustomGeradorEmail::TCustomGeradorEmail(std::shared_ptr<core::IBundle> variaveis) : variaveis_(std::move(variaveis)) {
    // Tests the member, because the parameter has already been moved from and is null here in any
    // case. With this check the other methods can dereference variaveis_ without testing it.
    if (!variaveis_) throw core::EValidationError(MsgSemVariaveis);
    // The folder is taken once, at construction; a later change of the program's name does not
    // reach a generator that already exists.
    pastaPrograma_ = PastaPrograma();
}

TCustomGeradorEmail::~TCustomGeradorEmail() = default;

// Adds the delimiter only where it is missing, so "/a" and "/a/" both end as "/a/". An empty
// folder stays empty and still counts as set, which is why there is a separate flag: the template
// is then looked for by its bare name, relative to the current directory.
void TCustomGeradorEmail::SetPastaTemplate(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    pastaTemplate_ = std::move(pasta);
    pastaDefinida_ = true;
}

namespace {

// The HTML entity of a character that cannot stand as it is in the body; null
// for any other.
inline const char* EntidadeHtml(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        default:
            return nullptr;
    }
}

// Copies the stretches between special characters whole instead of byte by byte. For "A&B" the
// loop stops at index 1, appends "A" and the entity and sets trecho to 2; the last append adds
// "B". Going through bytes does not split UTF-8 characters, since the five special ones are ASCII
// and the bytes of a multi-byte character are all 0x80 or above.
void AcrescentarEscapado(std::string& saida, std::string_view texto) {
    std::size_t trecho = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (const char* entidade = EntidadeHtml(texto[i])) {
            saida.append(texto, trecho, i - trecho).append(entidade);
            trecho = i + 1;
        }
    }
    // When the last character was escaped, trecho equals the size; append accepts that position
    // and adds nothing.
    saida.append(texto, trecho, texto.size() - trecho);
}

// Appends one code point as one to four bytes. U+00E7 takes the second branch: 0xC0 | 3 and 0x80 |
// 0x27 give C3 A7. The value is not checked, so the caller has to pass a valid code point.
void AcrescentarUtf8(std::string& saida, char32_t c) {
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
        const char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        saida.append(b, 2);
    } else if (c < 0x10000) {
        const char b[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
        saida.append(b, 3);
    } else {
        const char b[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        saida.append(b, 4);
    }
}

// Digits, apostrophes and slashes do not start a new word, so the letter after them stays in lower
// case: "D'AVILA" becomes "D'avila".
inline bool SeparaPalavras(char32_t c) { return c == U' ' || c == U'-' || c == U'.' || c == U'_'; }

// PrimeirasMaiusculas of the text appended to `saida`; with `escapar`, HTML-escaped
// as well (the case changes touch no character that is escaped).
void AcrescentarPrimeirasMaiusculas(std::string& saida, std::string_view texto, bool escapar) {
    // The point to return to if the quick path has to be abandoned; text that was in the string
    // before this call lies in front of it and is kept.
    const std::size_t inicioSaida = saida.size();
    saida.reserve(inicioSaida + texto.size() + 16);
    bool inicioPalavra = true;
    // ASCII and the two-byte characters (Latin-1 among them) are decoded here.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const unsigned char b0 = static_cast<unsigned char>(texto[i]);
        if (b0 < 0x80) {
            char c = static_cast<char>(b0);
            // An escaped character counts as part of a word, so the letter after it is lowered:
            // "A&B" comes out as "A", the entity and "b".
            const char* entidade = escapar ? EntidadeHtml(c) : nullptr;
            if (entidade) {
                saida += entidade;
                inicioPalavra = false;
                continue;
            }
            // Each letter is lowered first and raised again only at the start of a word, so
            // "SAO-JOSE" and "sao-jose" both give "Sao-Jose".
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (inicioPalavra && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            saida += c;
            inicioPalavra = SeparaPalavras(static_cast<unsigned char>(c));
            continue;
        }
        // At the last byte there is no continuation; the zero used instead fails the test below,
        // which sends a truncated character to the full decoding.
        const unsigned char b1 = i + 1 < texto.size() ? static_cast<unsigned char>(texto[i + 1]) : 0;
        // Lead bytes C0 and C1 are left out because they could only encode ASCII in an overlong
        // form. For C3 87 the value is (3 << 6) | 7 = U+00C7, lowered to U+00E7 and raised again
        // if a word starts there.
        if (b0 >= 0xC2 && b0 <= 0xDF && (b1 & 0xC0) == 0x80) {
            // Upper and lower case of a character below U+0800 stay below it: two bytes.
            char32_t c = rtl::AnsiLowerChar((char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F));
            if (inicioPalavra) c = rtl::AnsiUpperChar(c);
            const char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
            saida.append(b, 2);
            inicioPalavra = false;
            ++i;
            continue;
        }
        // Any other sequence, well-formed or not: the whole text through
        // rtl::Utf8ToU32, whose malformed bytes become U+FFFD as they do in
        // the lower-cased text decoded again.
        saida.resize(inicioSaida);
        // The text is processed again from its first character, so the word state has to start
        // over together with the output.
        inicioPalavra = true;
        for (const char32_t c : rtl::Utf8ToU32(texto)) {
            const char32_t minuscula = rtl::AnsiLowerChar(c);
            // The range test must come before the cast: U+0126 cut down to one byte would be 0x26,
            // the "&", and would be escaped by mistake.
            const char* entidade = escapar && c < 0x80 ? EntidadeHtml(static_cast<char>(c)) : nullptr;
            if (entidade)
                saida += entidade;
            else
                AcrescentarUtf8(saida, inicioPalavra ? rtl::AnsiUpperChar(minuscula) : minuscula);
            inicioPalavra = SeparaPalavras(minuscula);
        }
        return;
    }
}

// The tags the generator knows.
enum class TTagEmail {
    // No row of the table carries this value; NomeTag reports an unknown name with a null pointer
    // instead.
    Desconhecida,
    NumeroPedido,
    NomeCliente,
    DescricaoTipoPedido,
    NomeVendedor,
    Logo,
    EnderecoEntrega,
    NomeEmpresa,
    Telefones,
    LinkBrevantoAuto,
    // Shared by all the money tags; chaveValor of the row tells them apart.
    Valor
};

// A tag's name in lower case.
struct TNomeTagEmail {
    // Must be written in lower case and in ASCII, since NomeTag lowers only the name it is given
    // before comparing.
    std::string_view minusculo;
    TTagEmail tag;
    const char* chaveValor;  // the money values: the key with the tag's own spelling ("Pedido.VrIcmsST")
};

// By length, so that a name is compared with the one or two of its length.
constexpr TNomeTagEmail kTagsEmail[] = {
    {"logo", TTagEmail::Logo, nullptr},
    {"vripi", TTagEmail::Valor, "Pedido.VrIpi"},
    {"vrbruto", TTagEmail::Valor, "Pedido.VrBruto"},
    {"vrfrete", TTagEmail::Valor, "Pedido.VrFrete"},
    {"vricmsst", TTagEmail::Valor, "Pedido.VrIcmsST"},
    {"telefones", TTagEmail::Telefones, nullptr},
    {"vrliquido", TTagEmail::Valor, "Pedido.VrLiquido"},
    {"vrdesconto", TTagEmail::Valor, "Pedido.VrDesconto"},
    {"nomecliente", TTagEmail::NomeCliente, nullptr},
    {"nomeempresa", TTagEmail::NomeEmpresa, nullptr},
    {"numeropedido", TTagEmail::NumeroPedido, nullptr},
    {"nomevendedor", TTagEmail::NomeVendedor, nullptr},
    {"enderecoentrega", TTagEmail::EnderecoEntrega, nullptr},
    {"linkbrevantoauto", TTagEmail::LinkBrevantoAuto, nullptr},
    {"descricaotipopedido", TTagEmail::DescricaoTipoPedido, nullptr},
};
// A new row must go among those of its own length. IndiceTamanhos relies on the lengths never
// decreasing, and a row out of place would not be found.
constexpr std::size_t kQuantasTags = sizeof kTagsEmail / sizeof kTagsEmail[0];
// Must equal the length of the longest name in the table: it sizes the index and the buffer in
// NomeTag, and longer names are rejected at once.
constexpr std::size_t kMaiorNome = 19;  // "descricaotipopedido"

// The first tag of each length (kQuantasTags past the last one).
struct TIndiceTamanhos {
    // The names of length n lie between entries n and n + 1, so the longest length needs one entry
    // beyond its own; counting length zero as well makes kMaiorNome + 2.
    unsigned char primeira[kMaiorNome + 2];
};
// Worked out at compile time. With the present rows, entry 7 is 2 and entry 8 is 4, so a name of
// seven letters is compared with rows 2 and 3; entries 6 and 7 are both 2, so no name has six
// letters.
constexpr TIndiceTamanhos IndiceTamanhos() {
    TIndiceTamanhos r{};
    for (std::size_t n = 0; n <= kMaiorNome + 1; ++n) {
        std::size_t i = 0;
        while (i < kQuantasTags && kTagsEmail[i].minusculo.size() < n) ++i;
        // One byte per entry is enough while the table has no more than 255 rows.
        r.primeira[n] = static_cast<unsigned char>(i);
    }
    return r;
}
constexpr TIndiceTamanhos kPorTamanho = IndiceTamanhos();

// The known tag of that name, ignoring case. The names are ASCII, and a name
// with any other character equals none of them ignoring case (Latin-1 case
// pairs are both outside ASCII), so an ASCII comparison decides.
const TNomeTagEmail* NomeTag(std::string_view nome) {
    // Has to come first: it keeps both the index at size + 1 and the writes to the local buffer in
    // bounds. An empty name passes and then finds an empty range.
    if (nome.size() > kMaiorNome) return nullptr;
    const std::size_t primeira = kPorTamanho.primeira[nome.size()];
    const std::size_t fim = kPorTamanho.primeira[nome.size() + 1];
    if (primeira == fim) return nullptr;
    char minusculo[kMaiorNome];
    for (std::size_t i = 0; i < nome.size(); ++i) {
        const char c = nome[i];
        if (static_cast<unsigned char>(c) >= 0x80) return nullptr;
        minusculo[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    // Views the local buffer, so it must not leave the function; the pointer returned goes to the
    // static table instead.
    const std::string_view chave(minusculo, nome.size());
    for (std::size_t i = primeira; i < fim; ++i)
        if (kTagsEmail[i].minusculo == chave) return &kTagsEmail[i];
    return nullptr;
}

// "%s%.10d": the type's short name and the number with at least ten digits.
void AcrescentarNumeroPedido(std::string& saida, std::string_view tipo, int numero) {
    AcrescentarEscapado(saida, tipo);
    char digitos[16];
    // Widened before the sign is changed, because the lowest int has no positive counterpart of
    // the same type.
    const long long n = numero;
    const auto r = std::to_chars(digitos, digitos + sizeof digitos, n < 0 ? -n : n);
    const std::size_t quantos = static_cast<std::size_t>(r.ptr - digitos);
    if (n < 0) saida += '-';
    // The sign is not counted among the ten digits: "Ped" with 1234 gives "Ped0000001234", and
    // with -5 it gives "Ped-0000000005". Longer numbers would not be cut.
    if (quantos < 10) saida.append(10 - quantos, '0');
    saida.append(digitos, quantos);
}

}  // namespace

std::string TCustomGeradorEmail::EscaparHtml(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    AcrescentarEscapado(saida, texto);
    return saida;
}

std::string TCustomGeradorEmail::PrimeirasMaiusculas(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    AcrescentarPrimeirasMaiusculas(saida, texto, false);
    return saida;
}

void TCustomGeradorEmail::SubstituirTag(const std::string& tag, std::string& substituto) {
    core::IBundle& v = *variaveis_;
    // Appends rather than assigns, so that the delivery address can be put together from several
    // calls in sequence.
    auto texto = [&](const char* chave) { AcrescentarEscapado(substituto, v.GetStringDef(chave, "")); };
    // Must happen before the lookup: the string still holds the replacement of the previous tag,
    // which an unknown tag would otherwise repeat.
    substituto.clear();
    const TNomeTagEmail* nome = NomeTag(tag);
    if (!nome) return;
    switch (nome->tag) {
        case TTagEmail::NumeroPedido:
            AcrescentarNumeroPedido(substituto, v.GetStringDef("Pedido.DescrTipo", "Ped"),
                                    v.GetIntegerDef("Pedido.Numero", 0));
            break;
        case TTagEmail::NomeCliente:
            texto("Pedido.NomeCliente");
            break;
        case TTagEmail::DescricaoTipoPedido:
            texto("Pedido.DescrComplTipo");
            break;
        case TTagEmail::NomeVendedor:
            texto("Pedido.NomeVendedor");
            break;
        case TTagEmail::Logo:
            // Only a reference by file name; the body itself carries no image data.
            substituto = "<img src=\"logo.jpg\">";
            break;
        // The separators are written whatever the values are, so a missing variable leaves its
        // punctuation and line break in place; a missing street number appears as "0".
        case TTagEmail::EnderecoEntrega:
            texto("EnderecoEntrega.Logradouro");
            substituto += ", ";
            AcrescentarEscapado(substituto, v.GetStringDef("EnderecoEntrega.Numero", "0"));
            substituto += "<br>";
            texto("EnderecoEntrega.Bairro");
            substituto += "<br>";
            texto("EnderecoEntrega.Municipio");
            substituto += '-';
            texto("EnderecoEntrega.UF");
            substituto += "<br>CEP: ";
            texto("EnderecoEntrega.CEP");
            break;
        case TTagEmail::NomeEmpresa:
            // Case change and escaping are done in one pass, straight into the shared buffer. The
            // salesperson's name, by contrast, keeps the case it has in the variables.
            AcrescentarPrimeirasMaiusculas(substituto, v.GetStringDef("Empresa.Fantasia", ""), true);
            break;
        case TTagEmail::Telefones:
            AcrescentarPrimeirasMaiusculas(substituto, v.GetStringDef("Empresa.Telefones", ""), true);
            break;
        case TTagEmail::LinkBrevantoAuto:
            substituto = LinkBrevantoAuto;
            break;
        case TTagEmail::Valor:
            // The key comes from the table row, so another money tag needs only a new row there
            // and no new case here.
            substituto = EscaparHtml(rtl::Format("%.2m", v.GetFloatDef(nome->chaveValor, 0.0)));
            break;
        case TTagEmail::Desconhecida:
            break;
    }
}

std::string TCustomGeradorEmail::Gerar(const char* arquivo, std::string_view modelo) {
    std::string caminho;
    const std::string& pasta = PastaTemplate();
    caminho.reserve(pasta.size() + std::char_traits<char>::length(arquivo));
    caminho.append(pasta).append(arquivo);
    // Declared outside the if because modelo may point into it, and it has to live until the
    // substitution has finished.
    std::string doArquivo;
    struct stat info;
    // Checked anew for each body, so a template that is added, edited or removed counts from the
    // next call on. Any failure of stat, not just a missing file, leads to the built-in text.
    if (::stat(caminho.c_str(), &info) == 0) {
        // A file that exists and cannot be read is an error: the station asked
        // for its own template.
        doArquivo = rtl::ToUtf8Lenient(rtl::ReadFileBytes(caminho));
        modelo = doArquivo;
    }
    // One buffer for the replacements of every tag, made once with room for
    // the usual names.
    std::string substituto;
    substituto.reserve(128);
    // The return type is spelled out so that the lambda gives a reference and not a copy for each
    // tag. SubstituirTags appends the text before it asks for the next one, so overwriting the
    // buffer does no harm. Inserted text is not searched for tags again.
    return SubstituirTags(modelo, [this, &substituto](const std::string& tag) -> const std::string& {
        SubstituirTag(tag, substituto);
        return substituto;
    });
}

namespace {

// Gives every generator class a creating function with the same signature, so that its address can
// stand in the table below.
template <class Gerador>
std::unique_ptr<TCustomGeradorEmail> Criar(std::shared_ptr<core::IBundle> variaveis) {
    return std::make_unique<Gerador>(std::move(variaveis));
}

// The generator of each order type letter.
struct TTipoGerador {
    // Compared as a whole and with case: neither "v" nor "VV" selects the generator of "V".
    const char* tipo;
    std::unique_ptr<TCustomGeradorEmail> (*criar)(std::shared_ptr<core::IBundle> variaveis);
};

// A new kind of order needs a class with its own ArquivoTemplate and TemplatePadrao and a row
// here; the letters must stay distinct, as the first match wins.
constexpr TTipoGerador kGeradores[] = {
    {"V", &Criar<TGeradorEmailDAV>},
    {"P", &Criar<TGeradorEmailPreVenda>},
    {"O", &Criar<TGeradorEmailOrcamentoPedido>},
    {"R", &Criar<TGeradorEmailOrdemServicos>},
    {"X", &Criar<TGeradorEmailOrcamentoServicos>},
    {"C", &Criar<TGeradorEmailPedidoCompra>},
};

}  // namespace

std::unique_ptr<TCustomGeradorEmail> TGeradorEmailFactory::CriarGerador(const std::string& tipo,
                                                                        std::shared_ptr<core::IBundle> variaveis) {
    // The move inside the loop happens at most once, because a match returns immediately. The
    // bundle is tested only by the constructor, so with an unknown letter and a null bundle the
    // error about the type is the one raised.
    for (const TTipoGerador& g : kGeradores)
        if (tipo == g.tipo) return g.criar(std::move(variaveis));
    throw rtl::Exception(rtl::Format("Tipo de pedido (%s) não suportado", tipo));
}

}  // namespace roderad
