/*
 * Prints the list of products to be picked for an order and stamps the order with the moment of
 * the list. ImprimirRomaneioSeparacao drives it: the factory gives a model, its Imprimir runs the
 * steps around ImprimirDocumento, and CarimbarRomaneio then writes dh_ult_imp_rom. That stamp is
 * also an input, since a partial list takes only items whose datainclusao is later. The stamp is
 * therefore written only after printing returns without an exception, and its value is the moment
 * just before the item query opened. The SQL builders keep filters, grouping and sort order in
 * step for the form, matrix and thermal roll versions.
 */
#include "uRomaneioSeparacao.h"

#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uConsultas.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uLogSistema.h"
#include "brevanto/uRomaneioSeparacaoIntf.h"
#include "brevanto/uUtilitariosImpressao.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "db/TransactionScope.h"
#include "devices/Printers.h"
#include "ov_api/uExceptions.h"
#include "qrRomaneioSeparacao.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "roderad/relatorios/fmDlgVisualizaRelatorio.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// With nowait, an order row locked by another transaction raises the conflict at once instead of
// holding up the station.
const std::vector<std::string> kParametrosCarimbo = {"read_committed", "rec_version", "nowait"};

// The join with the purchase requests: only open requests (status A or P) are
// joined, so an item is left out exactly when it has an open request, and a
// product with several closed requests is still one line.
const char* const kJuncaoSolicitacoes =
    "  left join solicitacoes_compras sc on (ip.pedido_id = sc.pedido_id and ip.produto_id = sc.codigo_produto "
    "and sc.status in ('A','P'))";

// The two service types as a ready SQL list, used with "not in" so that only goods are picked.
std::string TiposServico() {
    return "('" + brevanto::TTiposProduto::ServicoSemICMS() + "','" + brevanto::TTiposProduto::ServicoComICMS() + "')";
}

// fim is added to every line but the last, which ends in one blank whatever fim is; the grouped
// form that is not Matricial removes that blank again. The left joins keep items without a
// manufacturer or salesperson on the list.
void Juncoes(std::vector<std::string>& l, const std::string& fim) {
    l.push_back("from itemspedido ip" + fim);
    l.push_back("  inner join produtos p on (ip.produto_id = p.acodproduto)" + fim);
    l.push_back("  inner join pedidos pd on (ip.pedido_id = pd.id)" + fim);
    l.push_back("  left join fornecedor f on (p.fabricante_id = f.acodfornecedor)" + fim);
    l.push_back("  left join vendedores v on (pd.vendedor_id = v.acodvendedor)" + fim);
    l.push_back(std::string(kJuncaoSolicitacoes) + " ");
}

// The item-by-item form from its select lines on.
void ItemAItem(std::vector<std::string>& l, bool parcial) {
    Juncoes(l, "");
    // x totals the order's active quantity per product, so that each item line can show stock plus
    // the whole order. With 10 in stock and lines of 2 and 3, both lines show 15 as quant_ant. The
    // inner join also drops the services, which x leaves out, so the outer where needs no product
    // type test. In a partial list both levels must filter by the same date, or the total would
    // count items that are not listed.
    l.push_back("  inner join (select i.produto_id acodproduto, sum(i.qtde) qtd_tot_item");
    l.push_back("    from itemspedido i inner join produtos pr on (i.produto_id = pr.acodproduto)");
    l.push_back("      inner join pedidos ped on (i.pedido_id = ped.id)");
    l.push_back("      left join fornecedor fn on (pr.fabricante_id = fn.acodfornecedor)");
    l.push_back("      left join vendedores vd on (ped.vendedor_id = vd.acodvendedor)");
    l.push_back("    where i.status = 'E' and ped.id = :pedido_id and ");
    l.push_back("      pr.tipoproduto not in " + TiposServico() + " /* somente os produtos */");
    if (parcial) l.push_back(" and i.datainclusao > :dh_ult_imp_rom");
    l.push_back("    group by 1) x on (ip.produto_id = x.acodproduto)");
    l.push_back("where ip.status = 'E' ");
    // The null test is what lets items through: an item without an open request finds no row in
    // the left join, and "not in" alone gives unknown for null.
    l.push_back(" and ((sc.status not in ('A','P')) or (sc.status is null)) ");
    if (parcial) l.push_back(" and ip.datainclusao > :dh_ult_imp_rom");
    l.push_back(" and pd.id = :pedido_id");
}

}  // namespace

// Anything outside 0 to 5 becomes 3, the order by storage location: -1 and 6 both give 3. Valid
// values come back unchanged, so normalizing twice does no harm.
int NormalizarOrdemRomaneio(int ordem) { return (ordem < 0 || ordem > 5) ? 3 : ordem; }

std::string OrdemItensRomaneio(int ordem, bool agrupado) {
    switch (NormalizarOrdemRomaneio(ordem)) {
        case 0:
            return "order by ip.produto_id";
        case 1:
            return "order by p.adescricao";
        case 2:
            return "order by p.areferencia";
        case 4:
            // The grouped query has no item_id, as several items may merge into one line, so order
            // 4 falls back to the storage location there.
            return agrupado ? "order by p.alocalizacao" : "order by ip.item_id";
        case 5:
            return "order by f.afantasia";
        default:
            return "order by p.alocalizacao";
    }
}

// Builds the query line by line; ordem may be any number, since OrdemItensRomaneio normalizes it.
// :dh_ult_imp_rom appears only when parcial is true, and the caller must bind exactly the
// parameters the text contains.
std::vector<std::string> LinhasConsultaItensRomaneio(TConsultaRomaneio forma, bool agrupado, bool parcial, int ordem) {
    std::vector<std::string> l;
    const std::string ordemSql = OrdemItensRomaneio(ordem, agrupado);
    // The thermal roll takes the whole description; the form cuts it to 33 characters. Matricial
    // cuts it only in the item-by-item query.
    const bool textoInteiro = forma == TConsultaRomaneio::BobinaTermica;
    if (agrupado && forma == TConsultaRomaneio::Matricial) {
        l.push_back("select ip.produto_id, p.areferencia, p.adescricao, p.alocalizacao, p.aunidade, p.marca, ");
        l.push_back("  sc.status sc_status, sum(ip.qtde) sum_qtde ");
        Juncoes(l, " ");
        l.push_back("where ip.status = 'E' and ");
        l.push_back(" p.tipoproduto not in " + TiposServico() + " and /* somente os produtos */ ");
        l.push_back(" ((sc.status not in ('A','P')) or (sc.status is null))  and ");
        l.push_back(" pd.id = :pedido_id ");
        if (parcial) l.push_back(" and ip.datainclusao > :dh_ult_imp_rom ");
        // The manufacturer is grouped too (one per product), so the order by
        // trade name is a valid grouped query.
        l.push_back(
            "group by ip.produto_id, p.areferencia, p.adescricao, p.alocalizacao, p.aunidade, p.marca, "
            "sc.status, f.afantasia ");
        // This form is complete here and returns, so the shared ending below does not add the
        // order a second time.
        l.back() += " " + ordemSql;
        return l;
    }
    if (agrupado) {
        l.push_back("select ip.produto_id, p.areferencia, ");
        l.push_back(textoInteiro ? "  p.adescricao, p.alocalizacao, p.aunidade, "
                                 : "  substring(p.adescricao from 1 for 33) adescricao, p.alocalizacao, p.aunidade, ");
        l.push_back(
            "  f.afantasia, p.nestoqatual, p.nestoquemin, p.nestoquemax, p.marca, sc.status sc_status, "
            "sum(ip.qtde) sum_qtde, ");
        // nestoqatual is one value per product and is grouped, so it can stand beside the sum:
        // stock 10 with items of 2 and 3 gives quant_ant 15 and saldo 10.
        l.push_back("  (p.nestoqatual + sum(ip.qtde)) quant_ant, p.nestoqatual saldo, ");
        l.push_back("  sum(ip.qtde * p.npeso_bruto) peso_bruto, sum(ip.qtde * p.npeso_liq) peso_liquido ");
        Juncoes(l, "");
        l.back().pop_back();  // the grouped form's join line has no trailing blank
        l.push_back("where ip.status = 'E' and ");
        l.push_back(" p.tipoproduto not in " + TiposServico() + " and /* somente os produtos */");
        l.push_back(" ((sc.status not in ('A','P')) or (sc.status is null))  and ");
        l.push_back(" pd.id = :pedido_id");
        if (parcial) l.push_back(" and ip.datainclusao > :dh_ult_imp_rom ");
        // Every column selected without an aggregate must be listed here, or Firebird refuses the
        // query; a new column needs both places. sc.status splits no product, because the where
        // clause leaves only nulls in it.
        l.push_back("group by ip.produto_id, p.areferencia, p.adescricao, p.alocalizacao,  ");
        l.push_back("  p.aunidade, f.afantasia, p.nestoqatual, p.nestoquemin, p.nestoquemax, p.marca, sc.status");
    } else if (forma == TConsultaRomaneio::Matricial) {
        l.push_back("select ip.item_id, ip.produto_id, p.areferencia,");
        l.push_back("  substring(p.adescricao from 1 for 33) adescricao, p.alocalizacao, p.aunidade,");
        l.push_back("  f.afantasia, p.nestoqatual, p.marca, ");
        l.push_back("  sc.status sc_status, ip.qtde sum_qtde, p.nestoqatual saldo, ");
        l.push_back("  ip.qtde * p.npeso_bruto peso_bruto, ip.qtde * p.npeso_liq peso_liquido,");
        l.push_back("  (p.nestoqatual + x.qtd_tot_item) quant_ant");
        ItemAItem(l, parcial);
    } else {
        l.push_back("select ip.item_id, ip.produto_id, p.areferencia,");
        l.push_back(textoInteiro ? "  p.adescricao, p.alocalizacao, p.aunidade,"
                                 : "  substring(p.adescricao from 1 for 33) adescricao, p.alocalizacao, p.aunidade,");
        l.push_back("  f.afantasia, p.nestoqatual, p.nestoqatual, p.nestoquemin, p.nestoquemax, p.marca, ");
        l.push_back("  sc.status sc_status, ip.qtde sum_qtde, p.nestoqatual saldo, ");
        l.push_back("  ip.qtde * p.npeso_bruto peso_bruto, ip.qtde * p.npeso_liq peso_liquido,");
        l.push_back("  (p.nestoqatual + x.qtd_tot_item) quant_ant");
        ItemAItem(l, parcial);
    }
    // The form has the order clause on a line of its own; the other versions carry it at the end
    // of their last line.
    if (forma == TConsultaRomaneio::Formulario)
        l.push_back(ordemSql);
    else
        l.back() += " " + ordemSql;
    return l;
}

// Joins the lines with CR LF between them and none after the last.
std::string SqlItensRomaneio(TConsultaRomaneio forma, bool agrupado, bool parcial, int ordem) {
    const std::vector<std::string> l = LinhasConsultaItensRomaneio(forma, agrupado, parcial, ordem);
    std::string s;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) s += "\r\n";
        s += l[i];
    }
    return s;
}

TAmbienteRomaneioSeparacao TAmbienteRomaneioSeparacao::Padrao(const TContextoPrograma& contexto) {
    TAmbienteRomaneioSeparacao a;
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    if (brevanto::TConfig* config = contexto.config) {
        a.modelo = config->ModeloRomaneioSeparacao();
        a.ordemItens = config->TipoOrdemRomSep();
        a.agrupado = config->AgruparItensRomSep();
        a.codCliente = config->CodCliente();
        a.conferenciaWms = config->UsaConferenciaWms();
        // Captures the configuration by pointer and reads the account only when called, so the
        // configuration must outlive each copy of these surroundings.
        a.contaEmail = [config] { return ContaEmailGeral(*config); };
    }
    a.visualizar = brevanto::LocalConfig().VisualizarRomaneioSeparacao();
    // Only the address is kept, so the printer name is looked up when NomeImpressora is called,
    // not now.
    a.impressora = &brevanto::LocalConfig().ImpressoraRomaneioSepConfig();
    if (!brevanto::ArquivoConfigLocal.empty()) a.dispositivo.portasSeriais = &brevanto::LocalConfig();
    a.cabecalho = TCabecalhoRelatorio::Padrao(contexto);
    return a;
}

// An order never stamped gives 0, the start of the date scale, so its first partial list takes
// every item dated after that.
rtl::TDateTime UltimaImpressaoRomaneio(db::Database& banco, db::Transaction& tx, int pedidoId) {
    const rtl::Variant v =
        db::ReadValue(banco, tx, "select dh_ult_imp_rom from pedidos where id = :id", {{"id", pedidoId}});
    return (v.IsNull() || v.IsEmpty()) ? 0.0 : v.AsDateTime();
}

// The home delivery flag only fills a gap: with domicilio "T", an empty type or "B" becomes "D",
// while any other type is returned as stored. An order that is not found gives an empty text.
std::string TipoEntregaPedido(db::Database& banco, db::Transaction& tx, int pedidoId) {
    db::Statement st(banco, tx, "select tipo_entrega, domicilio from pedidos where id = :id");
    st.SetParam("id", pedidoId);
    st.Open();
    if (!st.Fetch()) return {};
    const std::string tipo = st.IsNull(0) ? std::string() : rtl::Trim(st.AsString(0));
    const bool domicilio = !st.IsNull(1) && rtl::Trim(st.AsString(1)) == "T";
    if (domicilio && (tipo.empty() || tipo == "B")) return "D";
    return tipo;
}

// Gives one line such as "Endereço de Entrega: Rua A, 10, Centro, Cidade - UF, CEP 12345-678
// (ponto)". The inner join finds no row for an order without a delivery address, and the result is
// then empty.
std::string EnderecoEntregaPedido(db::Database& banco, db::Transaction& tx, int pedidoId) {
    db::Statement st(banco, tx,
                     "select e.aendereco, e.nnumero, e.abairro, e.acidade, e.auf, e.acep, e.aponto_referencia "
                     "from pedidos p inner join enderecos e on (e.id = p.end_entrega_id) where p.id = :id");
    st.SetParam("id", pedidoId);
    st.Open();
    if (!st.Fetch()) return {};
    // Reads from the current row of st, so it can be used only while the statement stays on that
    // row.
    auto texto = [&](int i) { return st.IsNull(i) ? std::string() : rtl::Trim(st.AsString(i)); };
    std::vector<std::string> partes;
    std::string rua = texto(0);
    // A number of zero or less is left out rather than printed after the street.
    if (!st.IsNull(1) && st.AsInteger(1) > 0) rua += (rua.empty() ? "" : ", ") + std::to_string(st.AsInteger(1));
    std::string cidade = texto(3);
    if (!texto(4).empty()) cidade += (cidade.empty() ? "" : " - ") + texto(4);
    std::string cep = texto(5);
    // Only a code of exactly 8 characters gets the hyphen, 12345678 becoming 12345-678; one
    // already punctuated stays as stored.
    if (cep.size() == 8) cep = cep.substr(0, 5) + "-" + cep.substr(5);
    if (!cep.empty()) cep = "CEP " + cep;
    // Empty parts are dropped before joining, so a missing district leaves no doubled comma.
    for (const std::string& p : {rua, texto(2), cidade, cep})
        if (!p.empty()) partes.push_back(p);
    // The reference point alone does not make an address: without any other part the result is
    // empty.
    if (partes.empty()) return {};
    std::string r = "Endereço de Entrega: ";
    for (std::size_t i = 0; i < partes.size(); ++i) r += (i ? ", " : "") + partes[i];
    if (!texto(6).empty()) r += " (" + texto(6) + ")";
    return r;
}

// Works in a transaction of its own, so the stamp does not depend on how the reading transaction
// ends. The moment comes from the caller because it belongs to the query, not to this update.
void CarimbarRomaneio(db::Database& banco, int pedidoId, rtl::TDateTime momento) {
    db::Transaction tx(banco, kParametrosCarimbo);
    db::WithTransaction(tx, [&] {
        brevanto::TConsulta q(&banco, &tx);
        q.SQL().SetText("update pedidos set dh_ult_imp_rom = :dh_ult_imp_rom where id = :id");
        q.ParamByName("dh_ult_imp_rom").SetAsDateTime(momento);
        q.ParamByName("id").SetAsInteger(pedidoId);
        q.Execute();
    });
}

// ---------------------------------------------------------------------------

TCustomImpressorRomaneioSeparacao::TCustomImpressorRomaneioSeparacao(const TAmbienteRomaneioSeparacao& ambiente,
                                                                     int pedidoId, bool todosItens, bool visualizar,
                                                                     std::string tipoEntrega, int ordemItens)
    : banco_(ambiente.database),
      transacao_(ambiente.transacao),
      impressora_(ambiente.impressora),
      cabecalho_(ambiente.cabecalho),
      contaEmail_(ambiente.contaEmail),
      pedidoId_(pedidoId),
      todosItens_(todosItens),
      visualizar_(visualizar),
      tipoEntrega_(std::move(tipoEntrega)),
      ordemItens_(NormalizarOrdemRomaneio(ordemItens)),
      agrupado_(ambiente.agrupado),
      codCliente_(ambiente.codCliente) {
    // From here on the methods rely on both pointers without testing them again.
    if (!banco_ || !transacao_) throw core::EOperacaoInvalida("Romaneio de separação sem banco de dados ou transação");
}

std::string TCustomImpressorRomaneioSeparacao::NomeImpressora() const {
    return impressora_ ? impressora_->NomeImpPadrao() : std::string();
}

TCustomImpressorRomaneioSeparacao::~TCustomImpressorRomaneioSeparacao() = default;

// RestaurarImpressora and PrepararImpressao are empty steps at fixed places in Imprimir:
// preparation after the document begins, restoring before it ends.
void TCustomImpressorRomaneioSeparacao::RestaurarImpressora() {}
void TCustomImpressorRomaneioSeparacao::IniciarImpressao() { devices::Printer().BeginDoc(); }
void TCustomImpressorRomaneioSeparacao::FinalizarImpressao() { devices::Printer().EndDoc(); }
// Called from the catch block of Imprimir. Being noexcept, it cannot replace the exception about
// to be raised again; one escaping from Abort would end the program.
void TCustomImpressorRomaneioSeparacao::CancelarImpressao() noexcept { devices::Printer().Abort(); }
void TCustomImpressorRomaneioSeparacao::PrepararImpressao() {}

// The fixed sequence of a print: choose the printer, begin, prepare, print the document, restore,
// end. An exception from any step between beginning and ending cancels the document and goes on to
// the caller, which then does not stamp the order.
void TCustomImpressorRomaneioSeparacao::Imprimir() {
    devices::TPrinter& impressora = devices::Printer();
    const bool sistema = UsaImpressoraSistema();
    if (sistema) {
        // "Não" ends the whole print in the silent abort: a list that was not
        // printed must not be stamped, or its items would never be listed again.
        while (impressora.Printers().empty()) {
            if (!ui::ConfirmarSimNao("Não há nenhuma impressora instalada. Deseja tentar novamente?",
                                     "Erro de impressão"))
                rtl::Abort();
        }
    }
    // Must be read before SelectPrinter below changes it, as it is the only record of the earlier
    // choice.
    const std::string anterior = impressora.SelectedPrinter();
    if (sistema) {
        // A name the system does not list leaves the printer chosen before.
        const std::string nome = NomeImpressora();
        impressora.SelectPrinter(nome);
    }
    try {
        IniciarImpressao();
        PrepararImpressao();
        ImprimirDocumento();
        RestaurarImpressora();
        FinalizarImpressao();
    } catch (...) {
        CancelarImpressao();
        throw;
    }
    // The printer chosen before, when it is still there.
    if (sistema) impressora.SelectPrinter(anterior);
}

// A full list has no lower limit and never reads the stamp. Otherwise the stamp is read once and
// kept, so all uses within one print see the same start. The separate flag is needed because 0 is
// also a valid result, meaning never printed.
rtl::TDateTime TCustomImpressorRomaneioSeparacao::InicioParcial() const {
    if (todosItens_) return 0;
    if (!inicioLido_) {
        inicio_ = UltimaImpressaoRomaneio(Banco(), Transacao(), pedidoId_);
        inicioLido_ = true;
    }
    return inicio_;
}

// Must run just before the query opens. If the query runs at 10:00, an item is added at 10:01 and
// printing ends at 10:02, a stamp of 10:02 would hide that item from the next partial list; a
// stamp of 10:00 keeps it.
void TCustomImpressorRomaneioSeparacao::MarcarMomentoConsulta() { momentoConsulta_ = rtl::Now(); }

// The date is given only for a partial list, matching the query text, which names :dh_ult_imp_rom
// only then.
std::vector<std::pair<std::string, rtl::Variant>> TCustomImpressorRomaneioSeparacao::Parametros() const {
    std::vector<std::pair<std::string, rtl::Variant>> p;
    p.emplace_back("pedido_id", rtl::Variant(pedidoId_));
    if (!todosItens_) p.emplace_back("dh_ult_imp_rom", rtl::Variant::FromDate(InicioParcial()));
    return p;
}

// The report works on the same database and transaction as this object, so the caller must keep
// both alive until it is done.
TAmbienteRelatorio TCustomImpressorRomaneioSeparacao::AmbienteRelatorio() const {
    TAmbienteRelatorio a;
    a.database = banco_;
    a.transacao = transacao_;
    a.cabecalho = cabecalho_;
    return a;
}

// ---------------------------------------------------------------------------

TRomaneioSeparacaoPadrao::~TRomaneioSeparacaoPadrao() = default;

// One customer code gets a report class of its own; MontarRelatorio fills either through the base
// type.
std::unique_ptr<TqrRomaneioSeparacao> TRomaneioSeparacaoPadrao::CriarRelatorio() {
    if (CodCliente() == 33) return std::make_unique<TqrRomaneioSeparacaoMarevista>(AmbienteRelatorio());
    return std::make_unique<TqrRomaneioSeparacao>(AmbienteRelatorio());
}

std::unique_ptr<TqrRomaneioSeparacao> TRomaneioSeparacaoA5::CriarRelatorio() {
    return std::make_unique<TqrRomaneioSeparacaoA5>(AmbienteRelatorio());
}

std::unique_ptr<TqrRomaneioSeparacao> TRomaneioSeparacaoPadrao::MontarRelatorio() {
    // The result is not used here: the call reads the stamp before the report is set up, and
    // Parametros then takes the kept value.
    InicioParcial();
    std::unique_ptr<TqrRomaneioSeparacao> r = CriarRelatorio();
    r->CodCliente = CodCliente();
    brevanto::ConfigurarImpressoraRelatorio(*r, NomeImpressora());
    r->qryDados.SetSQLText(SqlItensRomaneio(TConsultaRomaneio::Formulario, Agrupado(), !TodosItens(), OrdemItens()));
    r->Titulo = "ROMANEIO DE SEPARAÇÃO DE MERCADORIAS";
    for (const auto& [nome, valor] : Parametros()) r->qryDados.ParamByName(nome).SetValue(valor);
    MarcarMomentoConsulta();
    r->qryDados.Open();
    // Nothing to pick ends in a silent abort after the notice. It passes through the catch in
    // Imprimir and leaves ImprimirRomaneioSeparacao before the stamp, so an empty list does not
    // move the start of the next partial one.
    if (r->qryDados.IsEmpty()) {
        r->FinalizarTransacaoRO();
        ui::MostrarAviso("Não há registros neste período");
        rtl::Abort();
    }
    r->PreencherDadosPedido(Banco(), Transacao(), PedidoId(), TipoEntrega(),
                            EnderecoEntregaPedido(Banco(), Transacao(), PedidoId()));
    return r;
}

// A preview counts like a print: when either call returns normally, the order is stamped.
void TRomaneioSeparacaoPadrao::ImprimirDocumento() {
    std::unique_ptr<TqrRomaneioSeparacao> r = MontarRelatorio();
    if (Visualizar())
        r->Visualizar();
    else
        r->Imprimir();
}

void ImprimirRomaneioSeparacao(const TAmbienteRomaneioSeparacao& ambiente, int pedidoId, bool todosItens) {
    // Tested here as well as in the constructor, because TipoEntregaPedido uses both pointers
    // before a model exists.
    if (!ambiente.database || !ambiente.transacao)
        throw core::EOperacaoInvalida("Romaneio de separação sem banco de dados ou transação");
    const int ordem = NormalizarOrdemRomaneio(ambiente.ordemItens);
    const std::string tipoEntrega = TipoEntregaPedido(*ambiente.database, *ambiente.transacao, pedidoId);
    rtl::TDateTime momento = 0;
    {
        // The block destroys the model, with all it holds, before the stamp is written, so the
        // moment is copied out first.
        std::unique_ptr<TCustomImpressorRomaneioSeparacao> modelo = TImpressorRomaneioSeparacaoFactory::Criar(
            ambiente, ambiente.modelo, pedidoId, todosItens, ordem, tipoEntrega);
        modelo->Imprimir();
        momento = modelo->MomentoConsulta();
    }
    // A model that never called MarcarMomentoConsulta leaves 0, which as a stamp would make the
    // next partial list repeat everything; the present time stands in for it.
    if (momento == 0) momento = rtl::Now();
    CarimbarRomaneio(*ambiente.database, pedidoId, momento);
}

// The callback holds its own copy of the context, but what the context points to must still exist
// when it runs. Padrao is called anew for each print, so changed settings apply from the next list
// on without registering again.
void RegistrarRomaneioSeparacao(const TContextoPrograma& contexto) {
    brevanto::SetImprimirRomaneioSeparacao([contexto](int pedidoId, bool todosItens) {
        ImprimirRomaneioSeparacao(TAmbienteRomaneioSeparacao::Padrao(contexto), pedidoId, todosItens);
    });
}

}  // namespace roderad
