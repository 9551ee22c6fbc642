/*
 * Prints an order on a 56-column receipt roll as one marked-up text. Each model supplies the
 * settings section of its document kind through ObterConfiguracao; MontarTexto turns order,
 * company and customer into tagged lines, and ImprimirDocumento sends that text once per copy. The
 * string keys set in ConfiguracaoDaSecao link the parts: the text builder, the system-printer test
 * and the device code work from the same configuration object layout. Data fields go through L
 * before they join the markup, and the column widths of item and total lines add up to 56.
 */
#include "uModelosBobinaTermica.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "brevanto/dmClientes.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConsultas.h"
#include "brevanto/uLocalConfig.h"
#include "db/Field.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uFormatador.h"
#include "ov_api/uLogger.h"
#include "ov_api/uUtils.h"
#include "roderad/impressoras/uPosPrinterModelos.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "roderad/pedido/uPedidoIntf.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace roderad {

namespace {

const std::string kFimLinha = "\r\n";
// The 56 dashes fill the roll's width; the tag in front is not counted among them.
const std::string kSeparador = "<ae>" + std::string(56, '-');

// Characters (not bytes) of a UTF-8 text from position `de` (1-based), at most `n`.
std::string Copiar(const std::string& s, int de, int n) {
    return rtl::Utf8Copy(s, static_cast<std::size_t>(de), static_cast<std::size_t>(n));
}

// Counts characters, so an accented letter is one column although it takes two bytes in UTF-8; the
// column arithmetic below depends on this.
int Comprimento(const std::string& s) { return static_cast<int>(rtl::Utf8Length(s)); }

// Collects the document line by line in one string. Linha ends the line, while Trecho does not,
// which lets a tag stand in front of the next line's text.
class TTexto {
public:
    // Only spares reallocations while the text grows; a longer document still fits.
    void Reservar(std::size_t n) { texto_.reserve(n); }
    void Linha(const std::string& s) {
        texto_ += s;
        texto_ += kFimLinha;
    }
    void Trecho(const std::string& s) { texto_ += s; }
    // The text wrapped at 55 with normalising on, one line per line that is not blank.
    void Quebrado(const std::string& s) {
        // Blank lines are dropped after wrapping, so an empty text, such as a missing address,
        // adds nothing to the roll.
        rtl::TStringList linhas;
        core::WrapTextToLines(s, linhas, 55, true);
        for (std::size_t i = 0; i < linhas.Count(); ++i)
            if (!rtl::Trim(linhas[i]).empty()) Linha(linhas[i]);
    }
    const std::string& Texto() const { return texto_; }

private:
    std::string texto_;
};

// A data field as text of the markup.
std::string L(std::string_view dado) { return TextoLiteral(dado); }

// The text without the blanks and control characters of its ends (as rtl::Trim), not copied.
std::string_view Aparado(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// What a number takes past its column: it prints whole, and the room comes
// from the blanks before it so that the line keeps the roll's 56 columns.
int Excesso(const std::string& numero, int coluna) { return std::max(0, Comprimento(numero) - coluna); }

// A line of the totals: the left column (22), the caption right-aligned (22)
// and the value (10); a value wider than its column takes the room from the
// blanks at the end of the left column and then at the start of the caption.
std::string LinhaTotal(const std::string& esquerda, const std::string& rotulo, double valor) {
    // The normal widths are 22 + 1 + 22 + 1 + 10 = 56. A value of 12,345,678.90 has 13 characters,
    // 3 too many, so the left column gives up 3 trailing blanks and the line is still 56 wide.
    // Digits are never cut: when the blanks of both columns run out, the line grows instead.
    const std::string v = rtl::FormatV("%10.2n", {valor});
    int excesso = Excesso(v, 10);
    std::string e = rtl::FormatV("%-22.22s", {esquerda});
    std::string r = rtl::FormatV("%22.22s", {rotulo});
    for (; excesso > 0 && !e.empty() && e.back() == ' '; --excesso) e.pop_back();
    for (; excesso > 0 && !r.empty() && r.front() == ' '; --excesso) r.erase(0, 1);
    return "<ae>" + e + " " + r + " " + v;
}

// The item number as the picture "000" gives it: at least three digits, zeros in
// front (a negative number goes through the picture).
std::string NumeroItem(std::int32_t n) {
    if (n < 0) return rtl::FormatFloat("000", n);
    // 7 becomes 007, and 1234 stays as it is, since the padding only fills up to three digits.
    std::string s = std::to_string(n);
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

std::string TextoData(const std::optional<rtl::TDateTime>& data) {
    // An order without this date prints an empty text after its caption.
    return data ? rtl::DateTimeToStr(*data) : std::string();
}

}  // namespace

void TCustomModeloBobinaTermica::ObterTamanhoRodape(int& altura, int& largura) {
    // The roll has no footer band to measure. Neither the order nor the settings are read, so this
    // also works on a model made with a null order.
    altura = 0;
    largura = 0;
}

bool TCustomModeloBobinaTermica::SaidaEmImpressoraDoSistema(bool, bool) {
    // The configured device alone decides, whatever the preview and PDF arguments say: only device
    // type 1 makes Imprimir insist on an installed printer. The comparison ignores case.
    auto config = ObterConfiguracao();
    return rtl::SameText(config->GetStringDef("device.type", ""), NomeTipoDispositivo(1));
}

std::string TCustomModeloBobinaTermica::MontarEndereco(const std::string& endereco, const std::string& bairro,
                                                       const std::string& cidade, const std::string& uf,
                                                       const std::string&, const std::string& pontoReferencia) {
    // Empty parts are left out together with their comma. Street "Rua A, 10", district "Centro",
    // city "Recife", state "PE" and reference "Praça" give "Rua A, 10, Centro, Recife, PE
    // (Praça)".
    std::string r;
    if (!endereco.empty()) r += rtl::Trim(endereco) + ", ";
    if (!rtl::Trim(bairro).empty()) r += rtl::Trim(bairro) + ", ";
    if (!rtl::Trim(cidade).empty()) r += rtl::Trim(cidade) + ", ";
    if (!rtl::Trim(uf).empty()) r += uf;
    if (!rtl::Trim(pontoReferencia).empty()) r += " (" + rtl::Trim(pontoReferencia) + ")";
    return r;
}

// A template, so that the sections need no common base, only the same accessors. It is defined in
// this source file, so it can be instantiated only here, by the ObterConfiguracao methods below.
template <class TSecao>
std::shared_ptr<core::IConfiguration> TCustomModeloBobinaTermica::ConfiguracaoDaSecao(const TSecao& secao) {
    // A new object is filled at each call, so a changed station setting takes effect at the next
    // print. The key names must match those read in MontarTexto, ImprimirDocumento and
    // SaidaEmImpressoraDoSistema.
    auto c = core::TConfiguration::Create();
    c->SetString("device.type", NomeTipoDispositivo(secao.TipoComunicacao()));
    c->SetString("device.serial.port", secao.Porta());
    c->SetString("device.serial.baud", secao.Velocidade());
    c->SetString("device.spooler.printer", secao.NomeImpPadrao());
    c->SetString("printer.escpos.model", NomeModeloPosPrinter(secao.Modelo()));
    c->SetBoolean("impressao.ativar_guilhotina", secao.AtivarGuilhotina());
    c->SetInteger("impressao.qtde_linhas_avancar", secao.QtdeLinhasAvancar());
    c->SetInteger("impressao.qtde_vias", secao.QtdeVias());
    return c;
}

std::shared_ptr<core::IConfiguration> TModeloDAVBobinaTermica::ObterConfiguracao() {
    // The three models differ here only in the section they read. Without station settings
    // ConfigEstacao raises its exception before any section is touched.
    return ConfiguracaoDaSecao(ConfigEstacao().ImpressoraDAVConfig());
}
std::shared_ptr<core::IConfiguration> TModeloPreVendaBobinaTermica::ObterConfiguracao() {
    return ConfiguracaoDaSecao(ConfigEstacao().ImpressoraPreVendaConfig());
}
std::shared_ptr<core::IConfiguration> TModeloDAVOrcamentoBobinaTermica::ObterConfiguracao() {
    return ConfiguracaoDaSecao(ConfigEstacao().ImpressoraOrcamentoConfig());
}

std::string TCustomModeloBobinaTermica::MontarTexto(core::IConfiguration& config) {
    // The order is dereferenced without a test, so a model made only to measure, with a null
    // order, must not get here.
    IPedido& pedido = *GetPedido();
    TTexto t;
    // About two lines of 60 characters an item, and the header and totals.
    t.Reservar(4096 + pedido.GetItems().size() * 160);

    if (config.ContainsKey("impressao.espacamento_entre_linhas"))
        t.Trecho(rtl::FormatV("<set ls=%d>", {config.GetInteger("impressao.espacamento_entre_linhas")}));

    // Company.
    if (brevanto::TEmpresas* empresas = Ambiente().empresas) {
        // Without a companies object the whole block is left out and the roll starts at the dashed
        // line.
        auto& e = *empresas;
        t.Linha(rtl::FormatV("<fa><n><ac>%s<fb><ae><c>", {L(e.GetRazaoSocial())}));
        t.Linha(rtl::FormatV("<ac>%s", {L(e.GetFantasia())}));
        t.Linha(rtl::FormatV("<ac>%s", {L(e.EnderecoCompleto())}));
        t.Linha(rtl::FormatV("<ac>%s, %s-%s", {L(e.GetBairro()), L(e.GetCidade()), L(e.GetUF())}));
        t.Linha(rtl::FormatV("<ac>CNPJ: %s IE: %s",
                             {L(core::FormatMaskText("99.999.999/9999-99;0", e.GetCGC())), L(e.GetCGF())}));
        t.Linha(rtl::FormatV("<ac>FONE: %s", {L(e.GetFone())}));
        // The address needs both the program's switch and a company e-mail that is not blank.
        if (!rtl::Trim(e.GetEmail()).empty() && Ambiente().imprimirEmail)
            t.Linha(rtl::FormatV("<ac>E-Mail: %s", {L(e.GetEmail())}));
    }
    t.Linha("<ae>--------------------------------------------------------<fa>");

    // Number.
    const std::string tipo = pedido.GetTipo();
    // The number is padded to ten digits, 123 giving 0000000123, the same form as in the receiving
    // code at the end. A type other than O, V or P gets the general PEDIDO heading.
    const int numero = pedido.GetNumero();
    if (tipo == "O")
        t.Linha(rtl::FormatV("<ac><n>ORÇAMENTO No.: %.10d<fb><c>", {numero}));
    else if (tipo == "V")
        t.Linha(rtl::FormatV("<ac><n>DAV No.: %.10d<fb><c>", {numero}));
    else if (tipo == "P")
        t.Linha(rtl::FormatV("<ac><n>PRE-VENDA No.: %.10d<fb><c>", {numero}));
    else
        t.Linha(rtl::FormatV("<ac><n>PEDIDO No.: %.10d<fb><c>", {numero}));
    t.Linha(kSeparador);

    // This is the moment the text is built, while the next line shows the order's own date.
    t.Linha(rtl::FormatV("<ae>Data/Hora   : %s", {rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now())}));
    t.Linha(rtl::FormatV("<ae>Data Emissão: %s", {TextoData(pedido.GetDataEmissao())}));
    t.Linha(rtl::FormatV("<ae>Vendedor    : %s", {L(pedido.GetNomeVendedor())}));
    t.Linha(rtl::FormatV("<ae>Forma Pgto. : %s", {L(pedido.GetDescricaoFormaPgto())}));
    if (tipo == "O") t.Linha(rtl::FormatV("<ae>Validade    : %s Dia(s)", {std::to_string(pedido.GetValidade())}));
    t.Linha(kSeparador);
    t.Linha("<ac><fa><n>DADOS DO CLIENTE<fb><c>");
    t.Linha(kSeparador);

    // Delivery address.
    std::string endereco;
    // The delivery address is looked up first because it takes precedence over the customer's. The
    // database is demanded only when there is something to look up, so an order with neither
    // delivery address nor customer prints without one.
    if (const auto entrega = pedido.GetEnderecoEntregaId()) {
        if (!Ambiente().database || !Ambiente().transacao)
            throw core::EOperacaoInvalida("Impressão sem banco de dados ou transação");
        auto q = std::make_shared<brevanto::TConsulta>(Ambiente().database, Ambiente().transacao);
        q->SQL().SetText(
            "select \n"
            " case when e.nnumero <= 0 then e.aendereco||', 0' \n"
            "   else e.aendereco||', '||e.nnumero end endereco_e_numero, \n"
            " e.acep, e.acidade, e.abairro, e.auf, e.aponto_referencia \n"
            "from enderecos e\n"
            "where e.id = :end_entrega_id");
        q->ParamByName("end_entrega_id").SetAsInteger(*entrega);
        q->Open();
        // When the row is not found, endereco stays empty and the customer's address can still
        // fill it below.
        if (!q->IsEmpty())
            endereco =
                "<ae>Endereço: " +
                L(MontarEndereco(q->FieldByName("endereco_e_numero").AsString(), q->FieldByName("abairro").AsString(),
                                 q->FieldByName("acidade").AsString(), q->FieldByName("auf").AsString(),
                                 q->FieldByName("acep").AsString(), q->FieldByName("aponto_referencia").AsString()));
        q->Close();
    }

    // Customer.
    std::string fone;
    {
        // The customers object is made only for an order that has a customer.
        const auto id = pedido.GetClienteId();
        std::optional<brevanto::TClientes> clientes;
        if (id) {
            if (!Ambiente().database || !Ambiente().transacao)
                throw core::EOperacaoInvalida("Impressão sem banco de dados ou transação");
            clientes.emplace(Ambiente().database, Ambiente().transacao);
        }
        // The test of id must come first: without a customer the optional is empty and must not be
        // dereferenced. An order without a customer, or whose customer is not found, goes to the
        // else branch and prints the name kept in the order.
        if (id && clientes->Localizar(rtl::Variant(*id))) {
            if (endereco.empty())
                endereco = "<ae>Endereço: " +
                           L(MontarEndereco(clientes->EnderecoCompleto(), clientes->GetBairro(), clientes->GetCidade(),
                                            clientes->GetUF(), clientes->GetCEP(), clientes->GetPontoReferencia()));
            // The customer code is padded to six digits: 42 prints as 000042.
            t.Linha(rtl::FormatV("<ae>%.6d - %s", {clientes->GetCodigo().AsInteger(), L(clientes->GetNome())}));
            // The company number wins over the personal one; with both blank, no document line is
            // printed.
            if (!rtl::Trim(clientes->GetCGC()).empty())
                t.Linha(rtl::FormatV(
                    "<ae>CNPJ: %s, IE: %s",
                    {L(core::FormatMaskText("99.999.999/9999-99;0;_", clientes->GetCGC())), L(clientes->GetCGF())}));
            else if (!rtl::Trim(clientes->GetCPF()).empty())
                t.Linha(rtl::FormatV(
                    "<ae>CPF: %s, RG: %s",
                    {L(core::FormatMaskText("999.999.999-99;0;_", clientes->GetCPF())), L(clientes->GetRG())}));
            // Passed through L here, so the line printing it below must not do so again; the same
            // holds for endereco.
            fone = L(clientes->GetFone());
        } else {
            t.Linha(rtl::FormatV("<ae>%s", {L(pedido.GetNomeCliente())}));
        }
    }
    t.Quebrado(endereco);
    if (!rtl::Trim(fone).empty()) t.Linha(rtl::FormatV("<ae>Fone: %s", {fone}));
    t.Linha(kSeparador);

    // Items.
    const std::string flag = pedido.GetFlagImpressao();
    // The flag chooses how an item is identified: R by product code, C by reference, X by
    // description alone, anything else by code and reference. The item loop tests the flag in the
    // same way, and the two must change together or the headings no longer fit the lines.
    if (flag == "R")
        t.Linha("<ae>* |COD |DESC    |QTD | UN | VR UNIT | VR DESC | VR ITEM ");
    else if (flag == "C")
        t.Linha("<ae>* |REF |DESC    |QTD | UN | VR UNIT | VR DESC | VR ITEM ");
    else if (flag == "X")
        t.Linha("<ae>* |DESC         |QTD | UN | VR UNIT | VR DESC | VR ITEM ");
    else
        t.Linha("<ae>* |COD |REF |DESC | QTD |UN | VR UNIT| VR DESC| VR ITEM ");
    t.Linha(kSeparador);

    for (const auto& linha : pedido.GetItems()) {
        // Deleted lines are left out, and so are those with a status other than E.
        if (linha.Excluida()) continue;
        const TItemPedidoLinha& item = linha.atual;
        if (item.STATUS != "E") continue;
        std::string num = NumeroItem(item.ITEM_ID);
        std::string descr = L(Aparado(item.DESCR_SERVICO));
        std::string d;
        if (flag == "R")
            d = rtl::FormatV("%s %s", {L(item.PRODUTO_ID), std::move(descr)});
        else if (flag == "C")
            d = rtl::FormatV("%s %s", {L(item.AREFERENCIA), std::move(descr)});
        else if (flag == "X")
            d = std::move(descr);
        else
            d = rtl::FormatV("%s %s %s", {L(item.PRODUTO_ID), L(item.AREFERENCIA), std::move(descr)});

        // The first line holds the number, a blank and 52 characters: 3 + 1 + 52 = 56.
        // Continuation lines have no number and use the full width.
        if (Comprimento(d) <= 52) {
            // Longer texts are cut by position: characters 1 to 52, 53 to 108, 109 to 164 and 165
            // to 220. A text of 100 characters leaves 48 for the second line and ends there. The
            // trim in the test keeps trailing blanks from asking for more lines.
            t.Linha(rtl::FormatV("%-3s %-52.52s", {std::move(num), std::move(d)}));
        } else if (Comprimento(rtl::Trim(Copiar(d, 53, 100))) < 56) {
            t.Linha(rtl::FormatV("%-3s %-52.52s", {num, Copiar(d, 1, 52)}));
            t.Linha(rtl::FormatV("%-56.56s", {Copiar(d, 53, 56)}));
        } else {
            t.Linha(rtl::FormatV("%-3s %-52.52s", {num, Copiar(d, 1, 52)}));
            t.Linha(rtl::FormatV("%-56.56s", {Copiar(d, 53, 56)}));
            // A text of 120 characters has 12 left from position 109 and takes three lines; one of
            // 200 has 92 left and takes four. What lies beyond character 220 is not printed.
            if (Comprimento(rtl::Trim(Copiar(d, 109, 100))) > 56) {
                t.Linha(rtl::FormatV("%-56.56s", {Copiar(d, 109, 56)}));
                t.Linha(rtl::FormatV("%-56.56s", {Copiar(d, 165, 56)}));
            } else {
                t.Linha(rtl::FormatV("%-56.56s", {Copiar(d, 109, 56)}));
            }
        }
        // The numbers print whole; what they take past their columns comes off the indent.
        const std::string qtde = rtl::FormatV("%8.3f", {item.QTDE});
        const std::string unit = rtl::FormatV("%9.2n", {item.VALORUNIT});
        const std::string desconto = rtl::FormatV("%8.2n", {item.VR_DESCONTO});
        const std::string total = rtl::FormatV("%10.2n", {pedido.GetValorLiquidoItem(item)});
        // The normal line is 14 + 8 + 2 + 9 + 8 + 10 plus five blanks, 56 in all. A total of
        // 12,345,678.90 is 3 characters too wide, so the indent shrinks to 11. The lower bound of
        // 0 is needed because a negative indent, cast to size_t, would ask for a huge string.
        const int recuo =
            std::max(0, 14 - Excesso(qtde, 8) - Excesso(unit, 9) - Excesso(desconto, 8) - Excesso(total, 10));
        t.Linha(rtl::FormatV("%s <n>%s %2.2s %s %s %s</n>", {std::string(static_cast<std::size_t>(recuo), ' '), qtde,
                                                             L(Aparado(item.AUNIDADE)), unit, desconto, total}));
    }

    // Totals.
    t.Linha(kSeparador);
    // 12 + 1 + 9 fills exactly the 22 characters of LinhaTotal's left column. A short figure
    // leaves blanks at its end, which LinhaTotal can give to a wide value.
    auto esquerda = [](const char* rotulo, const std::string& valor) {
        return rtl::FormatV("%-12.12s %-9.9s", {rotulo, valor});
    };
    // The figures come from the order, not from a sum over the printed lines.
    t.Linha(LinhaTotal(esquerda("Qtde Itens :", std::to_string(pedido.GetQtdeItens())),
                       "Sub Total      :", pedido.GetValorPedido()));
    t.Linha(LinhaTotal(esquerda("Peso Liq.  :", rtl::FormatFloat(",0.000", pedido.GetPesoLiquido())),
                       "Valor Desc. It.:", pedido.GetTotalDescontoItens()));
    t.Linha(LinhaTotal(esquerda("Peso Bruto :", rtl::FormatFloat(",0.000", pedido.GetPesoBruto())),
                       "Valor Desc.    :", pedido.GetValorDesconto()));
    t.Linha(LinhaTotal(std::string(), "Valor Acres.   :", pedido.GetAcrescimo()));
    t.Linha(LinhaTotal(std::string(), "Valor Frete    :", pedido.GetValorFrete()));
    t.Linha(LinhaTotal(std::string(), "Valor IPI      :", pedido.GetValorIPI()));
    // The precision cuts the dashes to 10, so the rule stands only under the value column.
    t.Linha(rtl::FormatV("<ae>%-22.22s %22.22s %-10.10s", {std::string(), std::string(), "----------------"}));
    t.Linha(LinhaTotal(std::string(), "Valor Liquido  :", pedido.GetValorLiquido()));
    t.Linha(LinhaTotal(std::string(), "Valor Entrada  :", pedido.GetValorEntrada()));

    // Observation and commercial conditions.
    const std::string observacao = pedido.GetObservacao();
    const std::string condicoes = pedido.GetCondicoesComercializacao();
    // Text made only of blanks counts as none, so it prints no heading.
    const bool temObservacao = !rtl::Trim(observacao).empty();
    const bool temCondicoes = !rtl::Trim(condicoes).empty();
    if (temObservacao) {
        t.Linha(kSeparador);
        t.Linha("<ac><fa><n>OBSERVACOES    <fb><c>");
        t.Linha(kSeparador);
        t.Quebrado("<ae>" + L(observacao));
    }
    if (temCondicoes) {
        t.Linha(kSeparador);
        t.Linha("<ac><fa><n>CONDICOES DE COMERCIALIZACAO    <fb><c>");
        t.Linha(kSeparador);
        t.Quebrado("<ae>" + L(condicoes));
    }
    // Each block above opens with its own rule, which also closes the totals; with neither block
    // the rule is added here.
    if (!temObservacao && !temCondicoes) t.Linha(kSeparador);

    // Receiving code of the goods checking.
    if (Ambiente().conferenciaWms) {
        if (temObservacao && temCondicoes) t.Linha(kSeparador);
        t.Linha("<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>");
        t.Linha(kSeparador);
        std::string prefixo, legenda;
        // Only these four types have a receiving code. For the others prefixo stays empty, and the
        // heading prints without a code below it.
        if (tipo == "V")
            prefixo = legenda = "DAV";
        else if (tipo == "P")
            prefixo = legenda = "PV";
        else if (tipo == "T")
            prefixo = legenda = "DAT";
        else if (tipo == "R") {
            // The bars and the readable line differ only for this type: number 123 is
            // SOS0000000123 in the bars and OS0000000123 below them.
            prefixo = "SOS";
            legenda = "OS";
        }
        if (!prefixo.empty()) {
            t.Linha(rtl::FormatV("<ac><code128 cs=\"A\" h=70>%s%.10d</code128>", {prefixo, numero}));
            t.Linha(rtl::FormatV("<ac><fa><n>%s%.10d<c>", {legenda, numero}));
        }
        for (int i = config.GetIntegerDef("impressao.qtde_linhas_avancar", 2); i > 0; --i) t.Linha("");
    }
    // Runs after the feed of the receiving code as well, so with that block a setting of 4 gives 4
    // + 4 empty lines. The default applies only to a configuration without the key, and 0 or less
    // gives no line.
    for (int i = config.GetIntegerDef("impressao.qtde_linhas_avancar", 3); i > 0; --i) t.Linha("");
    // The cut goes last, after the feed lines, so that it falls below the printed text.
    if (config.GetBooleanDef("impressao.ativar_guilhotina", false)) t.Linha("<gui>");
    return t.Texto();
}

void TCustomModeloBobinaTermica::ImprimirDocumento(bool, bool, const std::string&) {
    core::GetLogger()->Debug("Imprimindo DAV-Orçamento Modelo: Bobina Termica");
    auto config = ObterConfiguracao();
    // Built once before the loop, so the copies are identical, down to the printing time, and each
    // carries its own feed lines and cut.
    const std::string texto = MontarTexto(*config);
    // A configured number of 0 or less still prints one copy.
    const int vias = std::max(1, config->GetIntegerDef("impressao.qtde_vias", 1));
    // Each copy is a call of its own; if one fails, the exception ends the loop and goes to
    // Imprimir, with the earlier copies already sent.
    for (int i = 0; i < vias; ++i)
        ImprimirTextoPosPrinter(*config, texto, TAmbienteDispositivo{Ambiente().config, Ambiente().esperas});
}

}  // namespace roderad
