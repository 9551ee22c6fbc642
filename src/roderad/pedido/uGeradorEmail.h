#pragma once
// The HTML bodies of the e-mails that carry an order's document. Each kind of
// order has a generator with a template: the file of its name beside the
// program when the station has one, otherwise a template built into the
// program. Tags written <#Name> in the template are replaced by values of the
// order's e-mail variables (the bundle TPedidoUtils fills); the name is
// compared ignoring case and a tag the generator does not know becomes empty.
//
// Every value taken from the variables is HTML-escaped before it goes into the
// body (names of customers, salespeople and companies reach the customers'
// mail readers); only the generator's own markup (the logo image and the line
// breaks of the delivery address) is written as markup. A template file is
// read as UTF-8, or as Windows-1252 when its bytes are not UTF-8; a file that
// exists but cannot be read raises rtl::EInOutError, with no fall back to the
// built-in template.
//
// No state besides the variables; any thread.
#include <memory>
#include <string>
#include <string_view>

namespace core {
class IBundle;
}

namespace roderad {

class TCustomGeradorEmail {
public:
    // A nil bundle raises core::EValidationError (MsgSemVariaveis).
    explicit TCustomGeradorEmail(std::shared_ptr<core::IBundle> variaveis);
    virtual ~TCustomGeradorEmail();
    TCustomGeradorEmail(const TCustomGeradorEmail&) = delete;
    TCustomGeradorEmail& operator=(const TCustomGeradorEmail&) = delete;

    // The text that replaces the tag <#tag> (already HTML: values escaped);
    // empty for a tag it does not know.
    virtual void SubstituirTag(const std::string& tag, std::string& substituto);
    // The finished HTML body.
    virtual void GerarCorpo(std::string& html) = 0;

    // The folder the template file is looked for in, with its trailing
    // delimiter; the program's folder unless set.
    const std::string& PastaTemplate() const { return pastaDefinida_ ? pastaTemplate_ : *pastaPrograma_; }
    void SetPastaTemplate(std::string pasta);

    // The fixed address of the web application of the same machine that the
    // tag <#LinkBrevantoAuto> gives.
    static const char* const LinkBrevantoAuto;
    // The error of a body asked for without variables.
    static const char* const MsgSemVariaveis;

    // Replaces every <#Name ...> tag of the template with what `substituir`
    // gives for its name; the rest of the text is copied unchanged.
    template <class F>
    static std::string SubstituirTags(std::string_view modelo, F&& substituir);

    // The text with &, <, >, " and ' written as HTML entities.
    static std::string EscaparHtml(std::string_view texto);
    // Lower case, then the first letter of every word in upper case (words
    // separated by blank, "-", "." or "_").
    static std::string PrimeirasMaiusculas(std::string_view texto);

protected:
    // The body from the template file `arquivo` in the template folder when it
    // exists, else from the built-in `modelo`.
    std::string Gerar(const char* arquivo, std::string_view modelo);

    core::IBundle& Variaveis() { return *variaveis_; }

private:
    std::shared_ptr<core::IBundle> variaveis_;
    std::shared_ptr<const std::string> pastaPrograma_;
    std::string pastaTemplate_;
    bool pastaDefinida_ = false;
};

// The generators of the kinds of order differ only in their data: the
// template file looked for beside the program and the built-in template
// (Gerador::ArquivoTemplate and Gerador::TemplatePadrao). This base makes the
// body from them; each kind is one class of its own so the factory's result
// says which kind it is.
template <class Gerador>
class TGeradorEmailModelo : public TCustomGeradorEmail {
public:
    using TCustomGeradorEmail::TCustomGeradorEmail;
    void GerarCorpo(std::string& html) override { html = Gerar(Gerador::ArquivoTemplate, Gerador::TemplatePadrao); }
};

// V: DAV.
class TGeradorEmailDAV : public TGeradorEmailModelo<TGeradorEmailDAV> {
public:
    using TGeradorEmailModelo::TGeradorEmailModelo;
    static const char* const ArquivoTemplate;
    static const char* const TemplatePadrao;
};

// P: pre-sale.
class TGeradorEmailPreVenda : public TGeradorEmailModelo<TGeradorEmailPreVenda> {
public:
    using TGeradorEmailModelo::TGeradorEmailModelo;
    static const char* const ArquivoTemplate;
    static const char* const TemplatePadrao;
};

// O: sales quote.
class TGeradorEmailOrcamentoPedido : public TGeradorEmailModelo<TGeradorEmailOrcamentoPedido> {
public:
    using TGeradorEmailModelo::TGeradorEmailModelo;
    static const char* const ArquivoTemplate;
    static const char* const TemplatePadrao;
};

// R: service order.
class TGeradorEmailOrdemServicos : public TGeradorEmailModelo<TGeradorEmailOrdemServicos> {
public:
    using TGeradorEmailModelo::TGeradorEmailModelo;
    static const char* const ArquivoTemplate;
    static const char* const TemplatePadrao;
};

// X: service quote.
class TGeradorEmailOrcamentoServicos : public TGeradorEmailModelo<TGeradorEmailOrcamentoServicos> {
public:
    using TGeradorEmailModelo::TGeradorEmailModelo;
    static const char* const ArquivoTemplate;
    static const char* const TemplatePadrao;
};

// C: purchase order.
class TGeradorEmailPedidoCompra : public TGeradorEmailModelo<TGeradorEmailPedidoCompra> {
public:
    using TGeradorEmailModelo::TGeradorEmailModelo;
    static const char* const ArquivoTemplate;
    static const char* const TemplatePadrao;
};

class TGeradorEmailFactory {
public:
    TGeradorEmailFactory() = delete;
    // The generator of the order type letter (V, P, O, R, X, C); any other
    // raises rtl::Exception "Tipo de pedido (%s) não suportado". A nil bundle
    // raises core::EValidationError.
    static std::unique_ptr<TCustomGeradorEmail> CriarGerador(const std::string& tipo,
                                                             std::shared_ptr<core::IBundle> variaveis);
};

template <class F>
std::string TCustomGeradorEmail::SubstituirTags(std::string_view modelo, F&& substituir) {
    std::string saida;
    saida.reserve(modelo.size() + 256);
    std::size_t pos = 0;
    while (pos < modelo.size()) {
        const std::size_t inicio = modelo.find("<#", pos);
        if (inicio == std::string_view::npos) break;
        const std::size_t fim = modelo.find('>', inicio + 2);
        if (fim == std::string_view::npos) break;
        // The name runs up to the first blank; parameters after it are ignored.
        std::size_t fimNome = inicio + 2;
        while (fimNome < fim && modelo[fimNome] != ' ' && modelo[fimNome] != '\t' && modelo[fimNome] != '\r' &&
               modelo[fimNome] != '\n')
            ++fimNome;
        saida.append(modelo.substr(pos, inicio - pos));
        saida += substituir(std::string(modelo.substr(inicio + 2, fimNome - inicio - 2)));
        pos = fim + 1;
    }
    saida.append(modelo.substr(pos));
    return saida;
}

}  // namespace roderad
