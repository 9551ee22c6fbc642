#include "uGeradorEmail.h"

#include <filesystem>
#include <utility>

#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uUtils.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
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

const char* const TGeradorEmailDAV::ArquivoTemplate = "template_email_dav.html";
const char* const TGeradorEmailDAV::TemplatePadrao = kTemplatePedidoVenda;

const char* const TGeradorEmailPreVenda::ArquivoTemplate = "template_email_pre_venda.html";
const char* const TGeradorEmailPreVenda::TemplatePadrao = kTemplatePedidoVenda;

const char* const TGeradorEmailOrcamentoPedido::ArquivoTemplate = "template_email_pedido_orcamento.html";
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

TCustomGeradorEmail::TCustomGeradorEmail(std::shared_ptr<core::IBundle> variaveis) : variaveis_(std::move(variaveis)) {
    if (!variaveis_) throw core::EValidationError(MsgSemVariaveis);
    pastaTemplate_ = core::GetExeDir();
}

TCustomGeradorEmail::~TCustomGeradorEmail() = default;

void TCustomGeradorEmail::SetPastaTemplate(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    pastaTemplate_ = std::move(pasta);
}

std::string TCustomGeradorEmail::EscaparHtml(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (const char c : texto) {
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '>':
                saida += "&gt;";
                break;
            case '"':
                saida += "&quot;";
                break;
            case '\'':
                saida += "&#39;";
                break;
            default:
                saida += c;
        }
    }
    return saida;
}

std::string TCustomGeradorEmail::PrimeirasMaiusculas(std::string_view texto) {
    const std::u32string minusculo = rtl::Utf8ToU32(rtl::AnsiLowerCase(texto));
    std::string saida;
    bool inicioPalavra = true;
    for (const char32_t c : minusculo) {
        const std::string letra = rtl::U32ToUtf8(std::u32string(1, c));
        saida += inicioPalavra ? rtl::AnsiUpperCase(letra) : letra;
        inicioPalavra = c == U' ' || c == U'-' || c == U'.' || c == U'_';
    }
    return saida;
}

void TCustomGeradorEmail::SubstituirTag(const std::string& tag, std::string& substituto) {
    core::IBundle& v = *variaveis_;
    auto e = [&](const char* nome) { return rtl::AnsiSameText(tag, nome); };
    auto texto = [&](const char* chave) { return EscaparHtml(v.GetStringDef(chave, "")); };
    substituto.clear();
    if (e("NumeroPedido")) {
        substituto = EscaparHtml(
            rtl::Format("%s%.10d", v.GetStringDef("Pedido.DescrTipo", "Ped"), v.GetIntegerDef("Pedido.Numero", 0)));
    } else if (e("NomeCliente")) {
        substituto = texto("Pedido.NomeCliente");
    } else if (e("DescricaoTipoPedido")) {
        substituto = texto("Pedido.DescrComplTipo");
    } else if (e("NomeVendedor")) {
        substituto = texto("Pedido.NomeVendedor");
    } else if (e("Logo")) {
        substituto = "<img src=\"logo.jpg\">";
    } else if (e("EnderecoEntrega")) {
        substituto = EscaparHtml(rtl::Format("%s, %s", v.GetStringDef("EnderecoEntrega.Logradouro", ""),
                                             v.GetStringDef("EnderecoEntrega.Numero", "0"))) +
                     "<br>" + texto("EnderecoEntrega.Bairro") + "<br>" +
                     EscaparHtml(rtl::Format("%s-%s", v.GetStringDef("EnderecoEntrega.Municipio", ""),
                                             v.GetStringDef("EnderecoEntrega.UF", ""))) +
                     "<br>" + EscaparHtml(rtl::Format("CEP: %s", v.GetStringDef("EnderecoEntrega.CEP", "")));
    } else if (e("NomeEmpresa")) {
        substituto = EscaparHtml(PrimeirasMaiusculas(v.GetStringDef("Empresa.Fantasia", "")));
    } else if (e("Telefones")) {
        substituto = EscaparHtml(PrimeirasMaiusculas(v.GetStringDef("Empresa.Telefones", "")));
    } else if (e("LinkBrevantoAuto")) {
        substituto = LinkBrevantoAuto;
    } else {
        // The money values: the key has the tag's own spelling ("VrIcmsST"),
        // whatever case the template used.
        static const char* const kValores[] = {"VrBruto", "VrDesconto", "VrIpi", "VrIcmsST", "VrFrete", "VrLiquido"};
        for (const char* chave : kValores)
            if (e(chave)) {
                substituto = EscaparHtml(rtl::Format("%.2m", v.GetFloatDef(std::string("Pedido.") + chave, 0.0)));
                break;
            }
    }
}

std::string TCustomGeradorEmail::Gerar(const char* arquivo, std::string_view modelo) {
    const std::string caminho = pastaTemplate_ + arquivo;
    std::string doArquivo;
    std::error_code erro;
    if (std::filesystem::exists(caminho, erro)) {
        // A file that exists and cannot be read is an error: the station asked
        // for its own template.
        doArquivo = rtl::ToUtf8Lenient(rtl::ReadFileBytes(caminho));
        modelo = doArquivo;
    }
    return SubstituirTags(modelo, [this](const std::string& tag) {
        std::string substituto;
        SubstituirTag(tag, substituto);
        return substituto;
    });
}

namespace {

template <class Gerador>
std::unique_ptr<TCustomGeradorEmail> Criar(std::shared_ptr<core::IBundle> variaveis) {
    return std::make_unique<Gerador>(std::move(variaveis));
}

// The generator of each order type letter.
struct TTipoGerador {
    const char* tipo;
    std::unique_ptr<TCustomGeradorEmail> (*criar)(std::shared_ptr<core::IBundle> variaveis);
};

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
    for (const TTipoGerador& g : kGeradores)
        if (tipo == g.tipo) return g.criar(std::move(variaveis));
    throw rtl::Exception(rtl::Format("Tipo de pedido (%s) não suportado", tipo));
}

}  // namespace roderad
