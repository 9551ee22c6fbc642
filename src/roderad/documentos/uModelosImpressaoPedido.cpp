// The full-page and A5 order-document models.
#include "uModelosImpressaoPedido.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmClientes.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmFormasPgto.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uUtilitariosImpressao.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uFormatador.h"
#include "ov_api/uLogger.h"
#include "ov_api/uUtils.h"
#include "qrDAVBase.h"
#include "roderad/pedido/uPedidoIntf.h"
#include "roderad/pedido/uValoresPedido.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "uRoderadConfig.h"

#include <QImage>

namespace roderad {

namespace {

// A missing date gives an empty text, so the label prints blank instead of a zero date.
std::string TextoDataModelosImpressaoPedido(const std::optional<rtl::TDateTime>& data) {
    return data ? rtl::DateTimeToStr(*data) : std::string();
}

// The order's item rows (deleted ones left out) as an in-memory dataset.
std::unique_ptr<db::TClientDataSet> CopiarItens(IPedido& pedido) {
    // The field list fixes what the report can bind to. The rows are a snapshot, so filtering or
    // moving through this dataset leaves the order's own item list alone.
    auto ds = std::make_unique<db::TClientDataSet>("cdsItensDocumento");
    ds->AddField("STATUS", db::ftString, 1);
    ds->AddField("QTDE", db::ftFloat);
    ds->AddField("ITEM_ID", db::ftInteger);
    ds->AddField("PRODUTO_ID", db::ftString, 20);
    ds->AddField("AREFERENCIA", db::ftString, 40);
    ds->AddField("DESCR_SERVICO", db::ftString, 300);
    ds->AddField("AUNIDADE", db::ftString, 10);
    ds->AddField("MARCA", db::ftString, 60);
    ds->AddField("ALOCALIZACAO", db::ftString, 60);
    ds->AddField("VALORUNIT", db::ftFloat);
    ds->AddField("DESCONTO", db::ftFloat);
    ds->AddField("VR_DESCONTO", db::ftFloat);
    ds->AddField("TOTAL", db::ftFloat);
    ds->AddField("VR_IPI", db::ftFloat);
    ds->AddField("DESC_PRAZO_ENTREGA", db::ftString, 60);
    ds->AddField("COD_SUBSTITUIDO", db::ftString, 40);
    ds->AddField("CLASS_FISCAL", db::ftString, 20);
    ds->CreateDataSet();
    // Default-constructed rules feed ValorIPIItem below, so the IPI column does not depend on
    // rules taken from the order.
    const TRegrasValores regras{};
    for (const auto& linha : pedido.GetItems()) {
        // Only deleted lines are dropped here. Lines with a STATUS other than "E" are still
        // copied, and FiltrarAtivos hides them later.
        if (linha.Excluida()) continue;
        const TItemPedidoLinha& i = linha.atual;
        ds->Append();
        ds->FieldByName("STATUS").SetAsString(i.STATUS);
        ds->FieldByName("QTDE").SetAsFloat(i.QTDE);
        ds->FieldByName("ITEM_ID").SetAsInteger(i.ITEM_ID);
        ds->FieldByName("PRODUTO_ID").SetAsString(i.PRODUTO_ID);
        ds->FieldByName("AREFERENCIA").SetAsString(i.AREFERENCIA);
        ds->FieldByName("DESCR_SERVICO").SetAsString(i.DESCR_SERVICO);
        ds->FieldByName("AUNIDADE").SetAsString(i.AUNIDADE);
        ds->FieldByName("MARCA").SetAsString(i.MARCA);
        ds->FieldByName("ALOCALIZACAO").SetAsString(i.ALOCALIZACAO);
        ds->FieldByName("VALORUNIT").SetAsFloat(i.VALORUNIT);
        ds->FieldByName("DESCONTO").SetAsFloat(i.DESCONTO);
        ds->FieldByName("VR_DESCONTO").SetAsFloat(i.VR_DESCONTO);
        // The net value is asked from the order instead of being copied from the line, so the
        // order's own calculation decides the printed total.
        ds->FieldByName("TOTAL").SetAsFloat(pedido.GetValorLiquidoItem(i));
        ds->FieldByName("VR_IPI").SetAsFloat(ValorIPIItem(regras, i));
        ds->FieldByName("DESC_PRAZO_ENTREGA").SetAsString(i.DESC_PRAZO_ENTREGA);
        ds->FieldByName("COD_SUBSTITUIDO").SetAsString(i.COD_SUBSTITUIDO);
        ds->FieldByName("CLASS_FISCAL").SetAsString(i.CLASS_FISCAL);
        ds->Post();
    }
    return ds;
}

// Only the active items ("status = 'E'").
void FiltrarAtivos(db::TDataSet& ds, bool ligar) {
    // The handler is set before filtering is switched on and cleared only after it is switched
    // off, so the dataset is never filtered without a handler.
    if (ligar) {
        ds.OnFilterRecord = [](db::TDataSet& d, bool& aceitar) { aceitar = d.FieldByName("STATUS").AsString() == "E"; };
        ds.SetFiltered(true);
    } else {
        ds.SetFiltered(false);
        ds.OnFilterRecord = nullptr;
    }
    // The set of visible rows has just changed, and after CopiarItens the cursor is still on the
    // last appended row, so reading must restart at the first one.
    ds.First();
}

}  // namespace

TCustomModeloImpressaoPagina::TCustomModeloImpressaoPagina(IPedido* pedido, TAmbienteImpressaoPedido ambiente)
    : TCustomImpressorRoderad(pedido, std::move(ambiente)) {}

TCustomModeloImpressaoPagina::~TCustomModeloImpressaoPagina() = default;

// Measures the footer by building a throwaway report with id -1, so no order data is read. The
// width is the paper width less both side margins, in pixels. Adding 0.5 before the cast rounds to
// the nearest integer: 75.6 becomes 76.1 and is cut to 76.
void TCustomModeloImpressaoPagina::ObterTamanhoRodape(int& altura, int& largura) {
    auto relatorio = CriarRelatorio(-1);
    altura = static_cast<int>(relatorio->qrbRodape.Height + 0.5);
    largura = static_cast<int>(relatorio->Paper().WidthPx() - relatorio->UnitToPx(relatorio->Page.LeftMargin) -
                               relatorio->UnitToPx(relatorio->Page.RightMargin) + 0.5);
}

// A preview still counts as output to a system printer; only PDF generation does not.
bool TCustomModeloImpressaoPagina::SaidaEmImpressoraDoSistema(bool, bool gerarPDF) { return !gerarPDF; }

// A kind other than "V" or "P" leaves both texts empty, and they are still written, so the two
// labels come out blank. The overrides below set only the number caption and leave qrlTitulo
// untouched.
void TCustomModeloImpressaoPagina::DefinirTitulos(TqrDAVBase& r) {
    const std::string tipo = GetPedido()->GetTipo();
    std::string titulo, numero;
    if (tipo == "V") {
        titulo = "Documento Auxiliar de Venda - Pedido de Venda";
        numero = "Nº DAV - PEDIDO";
    } else if (tipo == "P") {
        titulo = "Pré-Venda - Pedido de Venda";
        numero = "Nº PV - PEDIDO";
    }
    r.Definir("qrlTitulo", titulo);
    r.Definir("qrlNumeroCaption", numero);
}

// The order kind is the key under which MontarRelatorio looks up the stored footer picture.
std::string TCustomModeloImpressaoPagina::TipoRodape() { return GetPedido()->GetTipo(); }

void TModeloDAVPedidoA5::DefinirTitulos(TqrDAVBase& r) { r.Definir("qrlNumeroCaption", "Nº DAV - PEDIDO"); }
void TModeloPreVendaA5::DefinirTitulos(TqrDAVBase& r) { r.Definir("qrlNumeroCaption", "Nº PV - PEDIDO"); }
void TModeloDAVOSA5::DefinirTitulos(TqrDAVBase& r) { r.Definir("qrlNumeroCaption", "Nº DAV - OS"); }
void TModeloDAVOrcamentoPadrao::DefinirTitulos(TqrDAVBase& r) { r.Definir("qrlNumeroCaption", "Nº ORÇAMENTO"); }

// Builds the complete report: titles, header, customer, totals, items, instalments, conditions,
// footer and finally the printer. The caller owns the report, but its items live in itens_ of this
// model, so the model must outlive any use of the report. Any exception abandons the whole
// document.
std::unique_ptr<TqrDAVBase> TCustomModeloImpressaoPagina::MontarRelatorio() {
    IPedido& pedido = *GetPedido();
    auto r = CriarRelatorio(pedido.GetId());
    DefinirTitulos(*r);

    // The clock is read once, so the printed date and time belong together even when printing runs
    // across midnight.
    const rtl::TDateTime agora = rtl::Now();
    r->Definir("qrlDataImpressao", rtl::FormatDateTime("dd/mm/yyyy", agora));
    r->Definir("qrlHoraImpressao", rtl::FormatDateTime("hh:nn:ss", agora));
    // The number is zero-padded to ten digits: 81 prints as 0000000081.
    r->Definir("qrlNumero", rtl::FormatV("%.10d", {pedido.GetNumero()}));
    // The print job and the PDF carry the document's kind and number ("DAV 000081").
    {
        std::string sigla = brevanto::TBaseRoderad::SiglaDoTipo(pedido.GetTipo());
        // A kind without an abbreviation still gets a usable job name, such as "Pedido 000081".
        if (sigla.empty()) sigla = "Pedido";
        r->ReportTitle = sigla + rtl::FormatV(" %.6d", {pedido.GetNumero()});
    }
    r->Definir("qrlDataPedido", TextoDataModelosImpressaoPedido(pedido.GetDataEmissao()));
    r->Definir("qrlVendedor", pedido.GetNomeVendedor());
    r->Definir("qrlFormaPgto", pedido.GetDescricaoFormaPgto());
    if (EhOrcamento()) r->Definir("qrlValidade", std::to_string(pedido.GetValidade()) + " Dias");

    // Observation: lines of at most 150 characters, blank ones left out.
    {
        rtl::TStringList linhas;
        core::WrapTextToLines(pedido.GetObservacao(), linhas, 150, true);
        r->qrmObservacao.Lines.clear();
        for (std::size_t i = 0; i < linhas.Count(); ++i)
            if (!rtl::Trim(linhas[i]).empty()) r->qrmObservacao.Lines.push_back(linhas[i]);
    }

    // Customer.
    {
        // The customers object is made only for an order that has a customer.
        const auto id = pedido.GetClienteId();
        // Left empty when the order has no customer, so an order without one passes this block
        // with no database connection.
        std::optional<brevanto::TClientes> clientes;
        if (id) {
            if (!Ambiente().database || !Ambiente().transacao)
                throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
            clientes.emplace(Ambiente().database, Ambiente().transacao);
        }
        // The id test must come first, because it keeps the empty optional from being
        // dereferenced. A customer id that is not found takes the same path as no customer at all.
        if (id && clientes->Localizar(rtl::Variant(*id))) {
            r->Definir("qrlCliente",
                       rtl::FormatV("%.6d - %s", {clientes->GetCodigo().AsInteger(), clientes->GetNome()}));
            std::string documento;
            // CGC wins when both documents are filled in, and CPF is used only when CGC is blank.
            // With neither, the label is set to an empty text.
            if (!rtl::Trim(clientes->GetCGC()).empty())
                documento = core::FormatMaskText("99.999.999/9999-99;0;_", clientes->GetCGC());
            else if (!rtl::Trim(clientes->GetCPF()).empty())
                documento = core::FormatMaskText("999.999.999-99;0;_", clientes->GetCPF());
            r->Definir("qrlCpfCnpj", documento);
            r->Definir("qrlIECliente", clientes->GetCGF());
            r->Definir("qrlEndereco", clientes->EnderecoCompleto());
            r->Definir("qrlCidade", clientes->GetCidade());
            r->Definir("qrlBairro", clientes->GetBairro());
            r->Definir("qrlCep", clientes->GetCEP());
            r->Definir("qrlTelefone", clientes->GetFone());
            r->Definir("qrlPontoRef", clientes->GetPontoReferencia());
            r->Definir("qrlUF", clientes->GetUF());
            // Only the exact value "1" prints "Sim"; anything else, blank included, prints "Não".
            // Models that do not show this field skip the label.
            if (MostraContribuinteICMS()) r->Definir("qrlContribuinte", clientes->GetInd_Ie() == "1" ? "Sim" : "Não");
        } else {
            // Without a customer record the code prints as 000000 beside the name held in the
            // order, and the other customer labels are not written.
            r->Definir("qrlCliente", rtl::FormatV("%.6d - %s", {0, pedido.GetNomeCliente()}));
        }
    }

    // Totals.
    r->Definir("qrlQtdeVolumes", rtl::FormatFloat("0", pedido.GetVolume()));
    r->Definir("qrlDescItens", rtl::FormatFloat(",0.00", pedido.GetTotalDescontoItens()));
    // The model chooses which count is printed: the issued items only, or the order's full item
    // count.
    r->Definir("qrlTotalItens",
               std::to_string(ContaItensEmitidos() ? pedido.GetQtdeItensEmitidos() : pedido.GetQtdeItens()));
    r->Definir("qrlSubTotal", rtl::FormatFloat(",0.00", pedido.GetValorPedido()));
    r->Definir("qrlDescSubTotal", rtl::FormatFloat(",0.00", pedido.GetValorDesconto()));
    r->Definir("qrlAcrescimo", rtl::FormatFloat(",0.00", pedido.GetAcrescimo()));
    r->Definir("qrlValorCredito", rtl::FormatFloat(",0.00", pedido.GetCreditoDisponivel()));
    r->Definir("qrlValorFrete", rtl::FormatFloat(",0.00", pedido.GetValorFrete()));
    r->Definir("qrlValorEntrada", rtl::FormatFloat(",0.00", pedido.GetValorEntrada()));
    r->Definir("qrlValorIPI", rtl::FormatFloat(",0.00", pedido.GetValorIPI()));
    r->Definir("qrlValorLiquido", rtl::FormatFloat(",0.00", pedido.GetValorLiquido()));

    // Summed over the same lines the item filter keeps (not deleted, STATUS "E"), so the total
    // quantity agrees with the listed rows. The format shows up to three decimals and drops
    // trailing zeros.
    double quantidade = 0;
    for (const auto& linha : pedido.GetItems())
        if (!linha.Excluida() && linha.atual.STATUS == "E") quantidade += linha.atual.QTDE;
    r->Definir("qrlQtdeTotal", rtl::FormatFloat("0.###", quantidade));
    r->Definir("qrlPesoLiq", rtl::FormatFloat(",0.000", pedido.GetPesoLiquido()));
    r->Definir("qrlPesoBruto", rtl::FormatFloat(",0.000", pedido.GetPesoBruto()));

    // Items: an in-memory copy filtered to the active rows.
    itens_ = CopiarItens(pedido);
    // Filtered before the report is bound, so the report starts on the first active row.
    FiltrarAtivos(*itens_, true);
    // The report receives a plain pointer; itens_ keeps ownership, and another MontarRelatorio
    // call replaces the dataset.
    r->VincularItens(itens_.get());
    if (EhOrcamento()) r->AplicarLayoutIdentificador(pedido.GetFlagImpressao());

    // Instalments.
    const auto& cheques = pedido.GetCheques();
    // Counted beforehand so that an order whose instalments are all deleted prints no heading and
    // needs no payment method lookup.
    int parcelas = 0;
    for (const auto& c : cheques)
        if (!c.Excluida()) ++parcelas;
    if (LayoutParcelas() > 0 && r->qrmParcelas && parcelas > 0) {
        std::string forma;
        if (!Ambiente().database || !Ambiente().transacao)
            throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        // An unknown payment method stops the whole document, not just the instalment table.
        if (!brevanto::TFormasPgto::DescricaoDaForma(pedido.GetCodigoFormaPgto(), *Ambiente().database,
                                                     *Ambiente().transacao, forma))
            throw rtl::Exception("Forma de pagamento não cadastrada");
        auto& m = r->qrmParcelas->Lines;
        m.clear();
        m.push_back("Desdobramento de Parcelas");
        m.push_back("");
        // Every model gives the instalment id its 16 characters (the
        // number, "/" and the letter that tells the instalments apart), and
        // the payment method its whole description, ten characters at least.
        forma = rtl::Trim(forma);
        // The width is counted in characters, not UTF-8 bytes, plus one for a gap. "Cartão de
        // Crédito" has 17 characters and gives 18, while "Pix" has 3 and is raised to the minimum
        // of 10.
        const int tipo = std::max(10, static_cast<int>(rtl::Utf8ToU32(forma).size()) + 1);
        // The first heading is 18 characters wide, matching the 16 of the id and the two spaces
        // after it in each row.
        m.push_back("Parcelas          " + core::StrPadRight("Tipo", tipo) + "Emissao    Vencimento  Valor Titulo");
        // The rule is as wide as a row: 16 + 2 for the id, the type column, 10 + 1 for the issue
        // date, 10 + 4 for the due date and 10 for the value. A type column of 10 gives 63 dashes.
        m.push_back(std::string(static_cast<std::size_t>(53 + tipo), '-'));
        // The issue date in each row is the day of printing, not the date of the order.
        const std::string hoje = rtl::FormatDateTime("dd/mm/yyyy", rtl::Date());
        int n = 0;
        for (const auto& c : cheques) {
            if (c.Excluida()) continue;
            ++n;
            // The letter comes from the running count of instalments not deleted, so deleted ones
            // leave no gap. For order 81 the first row is P0000000081/A and the second ends in B;
            // both are padded from 13 to 16 characters.
            const std::string id = rtl::FormatV("P%.10d/", {pedido.GetNumero()}) + static_cast<char>(64 + n);
            m.push_back(core::StrPadRight(id, 16) + "  " + core::StrPadRight(forma, tipo) + hoje + " " +
                        rtl::FormatDateTime("dd/mm/yyyy", c.atual.DATA) + "    " +
                        core::StrPadLeft(rtl::FormatFloat("###,##0.00", c.atual.VALOR), 10));
        }
        // Called once the rows are in, because their length varies with the payment description.
        r->AjustarLarguraParcelas();
    }

    // Commercial conditions of a quote.
    if (r->qrmCondicoes) {
        const std::string condicoes = pedido.GetCondicoesComercializacao();
        r->qrmCondicoes->Lines.clear();
        rtl::TStringList linhas(condicoes);
        for (std::size_t i = 0; i < linhas.Count(); ++i) r->qrmCondicoes->Lines.push_back(linhas[i]);
        // With no conditions text, the authentication band is set to a height of 20 and its
        // message, if the layout has one, is moved to 3 from the top.
        if (rtl::Trim(condicoes).empty()) {
            r->qrbMsgAutenticacao.Height = 20;
            if (auto* msg = r->Controle("qrlMsgAutenticacao")) msg->Top = 3;
        }
    }

    // Footer picture.
    if (ModoRodape() != 0) {
        // Kept because the band is collapsed to zero next; mode 2 needs the design height again
        // when no picture is shown.
        const double alturaProjeto = r->qrbRodape.Height;
        r->qrbRodape.Height = 0;
        r->qrbRodape.Color = report::clWhite;
        r->qrimgRodape.Left = 0;
        r->qrimgRodape.Top = 0;
        r->qrimgRodape.Stretch = false;
        r->qrimgRodape.Picture.clear();
        r->qrimgRodape.Enabled = false;
        std::string bmp;
        const std::string tipoRodape = TipoRodape();
        // Any other kind skips the lookup, and then no current company is required.
        const bool temTipo = tipoRodape == "V" || tipoRodape == "P" || tipoRodape == "O" || tipoRodape == "S";
        bool temImagem = false;
        if (temTipo) {
            if (!Ambiente().empresa) throw core::EOperacaoInvalida("Empresa atual não definida");
            TAmbienteRoderadConfig rodape;
            rodape.database = Ambiente().database;
            rodape.transacao = Ambiente().transacao;
            rodape.empresa = *Ambiente().empresa;
            temImagem = TRoderadConfig(std::move(rodape)).LerImagemRodape(tipoRodape, bmp);
        }
        if (temImagem) {
            QImage imagem;
            // Decoding checks that the bytes are a readable picture and yields its pixel size. The
            // report itself gets the original bytes, and the band takes the height of the picture.
            if (imagem.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()))) {
                r->qrimgRodape.Picture = bmp;
                r->qrimgRodape.Enabled = true;
                r->qrimgRodape.Width = imagem.width();
                r->qrimgRodape.Height = imagem.height();
                r->qrbRodape.Height = imagem.height();
            } else {
                // An unreadable picture is only logged, so the order can still be printed.
                core::GetLogger()->Warn(rtl::FormatV(
                    "A imagem de rodapé gravada não é uma imagem legível (empresa %s, documento %s); o documento "
                    "sai sem ela",
                    {Ambiente().empresa.value_or(""), tipoRodape}));
            }
        }
        // In other non-zero modes the band stays at height zero when there is no picture, so the
        // footer takes up no space.
        if (!r->qrimgRodape.Enabled && ModoRodape() == 2) r->qrbRodape.Height = alturaProjeto;
    } else {
        // Mode 0 hides the picture but keeps the band as designed.
        r->qrimgRodape.Enabled = false;
    }

    brevanto::ConfigurarImpressoraRelatorio(*r, SecaoImpressora().NomeImpPadrao());
    return r;
}

// PDF generation takes precedence: with both flags set, the file is saved and then opened, and no
// report preview appears. With neither flag the report goes straight to the printer.
void TCustomModeloImpressaoPagina::ImprimirDocumento(bool visualizar, bool gerarPDF, const std::string& arquivoPDF) {
    if (const std::string log = TextoLog(); !log.empty()) core::GetLogger()->Debug(log);
    // A quote leaves its items unfiltered again, also on failure.
    struct Restaurar {
        TCustomModeloImpressaoPagina& m;
        // Declared before the report, this object is destroyed after it, so the filter is lifted
        // only when the report no longer exists. The itens_ test covers a failure before the first
        // item copy was made.
        ~Restaurar() {
            if (m.EhOrcamento() && m.itens_) FiltrarAtivos(*m.itens_, false);
        }
    } restaurar{*this};
    auto relatorio = MontarRelatorio();
    if (gerarPDF) {
        brevanto::TUtilitariosImpressao::SalvarPDF(*relatorio, arquivoPDF);
        // The error code overload reports a failed check as "not there" instead of throwing, so a
        // saved PDF does not end in an error just because it cannot be opened.
        std::error_code erro;
        if (visualizar && std::filesystem::exists(arquivoPDF, erro)) AbrirArquivo(Ambiente().abrirArquivo, arquivoPDF);
    } else if (visualizar) {
        relatorio->PreviewModal();
    } else {
        relatorio->Print();
    }
}

// ---------------------------------------------------------------------------

std::unique_ptr<TqrDAVBase> TModeloImpressaoPedidoPadrao::CriarRelatorio(int id) {
    return std::make_unique<TqrDAVPedidoPadrao>(Ambiente().Relatorio(), id);
}
brevanto::TCustomImpressoraConfig& TModeloImpressaoPedidoPadrao::SecaoImpressora() {
    return ConfigEstacao().ImpressoraDAVConfig();
}

std::unique_ptr<TqrDAVBase> TModeloDAVPedidoA5::CriarRelatorio(int id) {
    return std::make_unique<TqrDAVPedidoA5Pelmar>(Ambiente().Relatorio(), id);
}
brevanto::TCustomImpressoraConfig& TModeloDAVPedidoA5::SecaoImpressora() {
    return ConfigEstacao().ImpressoraDAVConfig();
}

std::unique_ptr<TqrDAVBase> TModeloPreVendaA5::CriarRelatorio(int id) {
    // Uses the same report class as the A5 DAV; the differences set here are the number caption
    // and the printer section.
    return std::make_unique<TqrDAVPedidoA5Pelmar>(Ambiente().Relatorio(), id);
}
brevanto::TCustomImpressoraConfig& TModeloPreVendaA5::SecaoImpressora() {
    return ConfigEstacao().ImpressoraPreVendaConfig();
}

std::unique_ptr<TqrDAVBase> TModeloDAVOSA5::CriarRelatorio(int id) {
    return std::make_unique<TqrDavOS>(Ambiente().Relatorio(), id);
}
// Service orders print on the printer configured for DAV; they have no section of their own here.
brevanto::TCustomImpressoraConfig& TModeloDAVOSA5::SecaoImpressora() { return ConfigEstacao().ImpressoraDAVConfig(); }

std::unique_ptr<TqrDAVBase> TModeloDAVOrcamentoPadrao::CriarRelatorio(int id) {
    return std::make_unique<TqrDAVOrcamentoPadrao>(Ambiente().Relatorio(), id);
}
brevanto::TCustomImpressoraConfig& TModeloDAVOrcamentoPadrao::SecaoImpressora() {
    return ConfigEstacao().ImpressoraOrcamentoConfig();
}

std::unique_ptr<TqrDAVBase> TModeloDAVOrcamentoA5::CriarRelatorio(int id) {
    return std::make_unique<TqrDAVOrcamentoA5>(Ambiente().Relatorio(), id);
}
std::unique_ptr<TqrDAVBase> TModeloDAVOrcamentoPelmar::CriarRelatorio(int id) {
    return std::make_unique<TqrDAVOrcamentoPelmar>(Ambiente().Relatorio(), id);
}
std::unique_ptr<TqrDAVBase> TModeloDAVOrcamentoMarevista::CriarRelatorio(int id) {
    return std::make_unique<TqrDAVOrcamentoMarevista>(Ambiente().Relatorio(), id);
}

}  // namespace roderad
