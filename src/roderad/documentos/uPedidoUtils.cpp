/*
 * Loads a stored order once into memory and serves it, through the IPedido view, to the printing
 * models and the e-mail variables. The constructor runs Carregar, which reads header, items and
 * instalments by column position, and then MontarItens, which copies the item rows into a dataset
 * with their computed totals. Later calls work on that copy; just the payment description and the
 * store credit go back to the database, in the same transaction. Exporting picks a model by order
 * type, prints into a temporary file and hands the file over through an owning object.
 */
#include "uPedidoUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uCreditos.h"
#include "brevanto/uExceptionsApp.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uUtils.h"
#include "ov_api/uValidador.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uImpressorRoderad.h"

namespace roderad {

// ======================= TPedidoUtils =======================

namespace {

// Null becomes an empty string, so the rest of the class cannot tell a null text column from an
// empty one.
std::string Texto(const rtl::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }
std::int32_t Inteiro(const rtl::Variant& v) { return v.IsNull() ? 0 : v.AsInteger(); }
// Keeps null apart from zero, unlike Inteiro: a missing customer, salesperson, carrier or delivery
// address must not look like id 0.
std::optional<std::int32_t> Opcional(const rtl::Variant& v) {
    return v.IsNull() ? std::nullopt : std::optional<std::int32_t>(v.AsInteger());
}
// Null amounts count as 0, so the sums built on them need no null checks.
double Real(const rtl::Variant& v) { return v.IsNull() ? 0 : v.AsDouble(); }

// Checks both pointers although it returns just the database: the constructor dereferences the
// transaction right after this call, so a missing one has to be refused here.
db::Database& BancoDoAmbiente(const TAmbientePedidoUtils& a) {
    if (!a.impressao.database || !a.impressao.transacao)
        throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    return *a.impressao.database;
}

// Carregar reads these columns by position, so a column added, removed or moved here needs the
// same change there. The left joins keep the order row when its salesperson, carrier or customer
// is no longer registered; the joined names then come back null.
const std::string kSqlCabecalho =
    "select r.numero, r.tipo, r.status, r.acodempresa, r.cliente_id, r.nomecliente, r.vendedor_id, r.dataemissao, "
    "r.formapgto, r.valorpedido, r.nvalorbruto, r.nvalordescit, r.nvalordesc, r.nvaloracres, r.nvalor_ent, "
    "r.vr_frete, r.nvaloripi, r.peso_bruto, r.peso_liq, r.volume, r.transp_id, r.validade, "
    "r.condicoes_comercializacao, r.flag_impressao, r.end_entrega_id, r.observacao, v.anome, f.arazaosocial, "
    "c.anome, c.classe_abc, c.acpf, c.acgc, c.aemail, c.email_nfe from roderad r "
    "left join vendedores v on v.acodvendedor = r.vendedor_id "
    "left join fornecedor f on f.acodfornecedor = r.transp_id "
    "left join cliente c on c.acodcliente = r.cliente_id where r.id = :id";

// Read by position as well. "Is distinct from" leaves out status 'X' but keeps rows whose status
// is null, which a plain <> would drop. The product is matched by code and company together, and
// an item without a matching product still comes, with its product columns null.
const std::string kSqlItens =
    "select i.item_id, i.produto_id, p.areferencia, i.descr_servico, i.aunidade, i.qtde, p.marca, p.alocalizacao, "
    "i.valorunit, i.desconto, i.vr_desconto, i.acrescimo_desconto, i.npercipi, i.status, p.adescricao, "
    "p.tipoproduto from itemspedido i left join produtos p on p.acodproduto = i.produto_id and p.acodempresa = "
    "i.acodempresa where i.pedido_id = :pedido_id and i.status is distinct from 'X' order by i.item_id";

// The id breaks ties between instalments of the same date, so the numbering in GetResumoCheques
// comes out the same on each load.
const std::string kSqlParcelas =
    "select id, data, valor, gerado_contasreceb from roderad_cheques where pedido_id = :pedido_id order by data, id";

}  // namespace

const std::string& TPedidoUtils::SqlCabecalho() { return kSqlCabecalho; }
const std::string& TPedidoUtils::SqlItens() { return kSqlItens; }
const std::string& TPedidoUtils::SqlParcelas() { return kSqlParcelas; }

TAmbientePedidoUtils TAmbientePedidoUtils::Padrao(const TContextoPrograma& contexto) {
    TAmbientePedidoUtils a;
    a.impressao = TAmbienteImpressaoPedido::Padrao(contexto);
    // Without a configuration the rules keep their defaults and the three e-mail model numbers
    // stay 0.
    if (brevanto::TConfig* config = contexto.config) {
        a.regras.metodoArred = rtl::Trim(config->MetodoArred());
        a.regras.metodoCalcVrICMS = config->MetodoCalcVrICMS();
        a.modeloPedidoEmail = config->ModeloPedidoEmail();
        a.modeloPreVendaEmail = config->ModeloPreVendaEmail();
        a.modeloOrcamentoEmail = config->ModeloOrcamentoEmail();
    }
    return a;
}

// Members are initialised in the order the class declares them. ambiente_ must come first, because
// the parameter has been moved from by then and the database, transaction and rules are all taken
// from the member.
TPedidoUtils::TPedidoUtils(TAmbientePedidoUtils ambiente, std::int32_t pedidoId)
    : ambiente_(std::move(ambiente)),
      database_(BancoDoAmbiente(ambiente_)),
      transacao_(*ambiente_.impressao.transacao),
      id_(pedidoId),
      regras_(ambiente_.regras) {
    // The order of these two calls matters: MontarItens copies what Carregar put in itens_, and
    // run first it would build an empty dataset.
    Carregar();
    MontarItens();
}

TPedidoUtils::~TPedidoUtils() = default;

void TPedidoUtils::Carregar() {
    db::Statement& st = db::Open(database_, transacao_, kSqlCabecalho, {{"id", id_}});
    if (!st.Fetch()) {
        // Closed by hand before the throw, as on the normal path below, so the statement is not
        // left open when the constructor fails.
        st.Close();
        throw core::EValidationError(rtl::Format("Pedido (id.: %d) não encontrado", id_));
    }
    int k = 0;
    // Each call to v() takes the next column, so the assignments below must stay in the order of
    // the select list. Skipping or swapping one would shift the values after it without an error
    // wherever the types happen to convert.
    auto v = [&] { return st.Value(k++); };
    cab_.ID = id_;
    cab_.NUMERO = Inteiro(v());
    cab_.TIPO = rtl::Trim(Texto(v()));
    cab_.STATUS = rtl::Trim(Texto(v()));
    cab_.ACODEMPRESA = Texto(v());
    cab_.CLIENTE_ID = Opcional(v());
    cab_.NOMECLIENTE = Texto(v());
    cab_.VENDEDOR_ID = Opcional(v());
    // v() runs outside the null test, so a null date still uses up its column; DATAEMISSAO is then
    // left unset.
    if (const rtl::Variant d = v(); !d.IsNull()) cab_.DATAEMISSAO = d.AsDateTime();
    cab_.FORMAPGTO = Texto(v());
    cab_.VALORPEDIDO = Real(v());
    cab_.NVALORBRUTO = Real(v());
    cab_.NVALORDESCIT = Real(v());
    cab_.NVALORDESC = Real(v());
    cab_.NVALORACRES = Real(v());
    cab_.NVALOR_ENT = Real(v());
    cab_.VR_FRETE = Real(v());
    cab_.NVALORIPI = Real(v());
    cab_.PESO_BRUTO = Real(v());
    cab_.PESO_LIQ = Real(v());
    cab_.VOLUME = Real(v());
    cab_.TRANSP_ID = Opcional(v());
    cab_.VALIDADE = Inteiro(v());
    // The blob is read through ReadBlob instead of Value but advances the same counter: it is
    // column 22 counted from 0, and FLAG_IMPRESSAO follows at 23.
    cab_.CONDICOES_COMERCIALIZACAO = st.ReadBlob(k++);
    cab_.FLAG_IMPRESSAO = rtl::Trim(Texto(v()));
    cab_.END_ENTREGA_ID = Opcional(v());
    cab_.OBSERVACAO = Texto(v());
    nomeVendedor_ = Texto(v());
    nomeTransportador_ = Texto(v());
    // Kept as a variant because null is the sign, tested after the close, that the join found no
    // registered customer name. Turning it into text here would lose that.
    const rtl::Variant nomeCadastro = v();
    const std::string classe = Texto(v());
    cpf_ = rtl::Trim(Texto(v()));
    cnpj_ = rtl::Trim(Texto(v()));
    email_ = rtl::Trim(Texto(v()));
    emailNfe_ = rtl::Trim(Texto(v()));
    st.Close();
    // The customer as registered (an order may name a customer that is gone).
    if (cab_.CLIENTE_ID && !nomeCadastro.IsNull())
        cliente_ = TClientePedido{*cab_.CLIENTE_ID, nomeCadastro.AsString(), classe, 0};

    // The view's rows are large: the item rows are read into compact ones
    // first, then the view's rows are made at once.
    struct TItemLido {
        std::int32_t itemId;
        std::string produto, referencia, descricao, unidade, marca, localizacao, tipo, status, adescricao, tipoProduto;
        double qtde, valorUnit, desconto, vrDesconto, percIpi;
    };
    std::vector<TItemLido> lidos;
    lidos.reserve(64);
    db::Statement& si = db::Open(database_, transacao_, kSqlItens, {{"pedido_id", id_}});
    while (si.Fetch()) {
        // The column counter starts again for each row; w() then walks the kSqlItens list just as
        // v() walks the header's.
        int j = 0;
        auto w = [&] { return si.Value(j++); };
        TItemLido r;
        r.itemId = Inteiro(w());
        r.produto = Texto(w());
        r.referencia = Texto(w());
        r.descricao = Texto(w());
        r.unidade = Texto(w());
        r.qtde = Real(w());
        r.marca = Texto(w());
        r.localizacao = Texto(w());
        r.valorUnit = Real(w());
        r.desconto = Real(w());
        r.vrDesconto = Real(w());
        // Trimmed, like the status below, because later code compares these with one-letter
        // strings such as "A" and "E"; a padded value would fail to match.
        r.tipo = rtl::Trim(Texto(w()));
        r.percIpi = Real(w());
        r.status = rtl::Trim(Texto(w()));
        r.adescricao = Texto(w());
        r.tipoProduto = Texto(w());
        lidos.push_back(std::move(r));
    }
    si.Close();
    // The number of rows is known by now, so the vector of large rows is allocated once and does
    // not move them while it grows.
    itens_.reserve(lidos.size());
    for (TItemLido& r : lidos) {
        TLinha<TItemPedidoLinha>& l = itens_.emplace_back();
        // Marks the row as unchanged since it was stored; the instalments below get the same
        // state.
        l.estado = TEstadoLinha::Inalterada;
        TItemPedidoLinha& i = l.atual;
        i.PEDIDO_ID = id_;
        i.ITEM_ID = r.itemId;
        // The strings are moved out of the compact row, so lidos must not be read after this loop.
        i.PRODUTO_ID = std::move(r.produto);
        i.AREFERENCIA = std::move(r.referencia);
        i.DESCR_SERVICO = std::move(r.descricao);
        i.AUNIDADE = std::move(r.unidade);
        i.QTDE = r.qtde;
        i.MARCA = std::move(r.marca);
        i.ALOCALIZACAO = std::move(r.localizacao);
        i.VALORUNIT = r.valorUnit;
        i.DESCONTO = r.desconto;
        i.VR_DESCONTO = r.vrDesconto;
        i.ACRESCIMO_DESCONTO = std::move(r.tipo);
        i.NPERCIPI = r.percIpi;
        i.STATUS = std::move(r.status);
        i.ADESCRICAO = std::move(r.adescricao);
        i.TIPOPRODUTO = std::move(r.tipoProduto);
    }

    db::Statement& sp = db::Open(database_, transacao_, kSqlParcelas, {{"pedido_id", id_}});
    while (sp.Fetch()) {
        TLinha<TParcelaPedido> l;
        l.estado = TEstadoLinha::Inalterada;
        TParcelaPedido& p = l.atual;
        p.ID = Inteiro(sp.Value(0));
        p.PEDIDO_ID = id_;
        // A null date leaves DATA at its default value.
        if (const rtl::Variant d = sp.Value(1); !d.IsNull()) p.DATA = d.AsDateTime();
        p.VALOR = Real(sp.Value(2));
        p.GERADO_CONTASRECEB = Texto(sp.Value(3));
        cheques_.push_back(std::move(l));
    }
    sp.Close();
}

// Builds the item dataset from itens_, adding the computed columns VALORLIQ, VR_IPI and TOTAL that
// the select does not bring. Items of other statuses than "E" go in too, so a consumer wanting
// active items has to filter on STATUS.
void TPedidoUtils::MontarItens() {
    cdsItens_ = std::make_unique<db::TClientDataSet>("cdsItens");
    db::TClientDataSet& ds = *cdsItens_;
    ds.AddField("PEDIDO_ID", db::ftInteger);
    ds.AddField("ITEM_ID", db::ftInteger);
    ds.AddField("PRODUTO_ID", db::ftString, 14);
    ds.AddField("AREFERENCIA", db::ftString, 100);
    ds.AddField("DESCR_SERVICO", db::ftString, 620);
    ds.AddField("AUNIDADE", db::ftString, 6);
    ds.AddField("QTDE", db::ftBCD);
    ds.AddField("MARCA", db::ftString, 30);
    ds.AddField("ALOCALIZACAO", db::ftString, 22);
    ds.AddField("VALORUNIT", db::ftFloat);
    ds.AddField("VALORLIQ", db::ftFloat);
    ds.AddField("VR_IPI", db::ftFloat);
    ds.AddField("DESCONTO", db::ftFloat);
    ds.AddField("NPERCIPI", db::ftFloat);
    ds.AddField("VR_DESCONTO", db::ftFloat);
    ds.AddField("TOTAL", db::ftFloat);
    ds.AddField("ACRESCIMO_DESCONTO", db::ftString, 1);
    ds.AddField("STATUS", db::ftString, 1);
    ds.CreateDataSet();
    // The rows are a plain copy of stored data, so the dataset need not keep a change log while
    // they are appended.
    ds.SetLogChanges(false);
    // The fields are looked up by name once here, after CreateDataSet, and not again for each
    // item.
    db::TField& fPedido = ds.FieldByName("PEDIDO_ID");
    db::TField& fItem = ds.FieldByName("ITEM_ID");
    db::TField& fProduto = ds.FieldByName("PRODUTO_ID");
    db::TField& fReferencia = ds.FieldByName("AREFERENCIA");
    db::TField& fDescricao = ds.FieldByName("DESCR_SERVICO");
    db::TField& fUnidade = ds.FieldByName("AUNIDADE");
    db::TField& fQtde = ds.FieldByName("QTDE");
    db::TField& fMarca = ds.FieldByName("MARCA");
    db::TField& fLocalizacao = ds.FieldByName("ALOCALIZACAO");
    db::TField& fUnit = ds.FieldByName("VALORUNIT");
    db::TField& fLiq = ds.FieldByName("VALORLIQ");
    db::TField& fIpi = ds.FieldByName("VR_IPI");
    db::TField& fDesconto = ds.FieldByName("DESCONTO");
    db::TField& fPercIpi = ds.FieldByName("NPERCIPI");
    db::TField& fVrDesconto = ds.FieldByName("VR_DESCONTO");
    db::TField& fTotal = ds.FieldByName("TOTAL");
    db::TField& fTipo = ds.FieldByName("ACRESCIMO_DESCONTO");
    db::TField& fStatus = ds.FieldByName("STATUS");
    for (const auto& l : itens_) {
        const TItemPedidoLinha& i = l.atual;
        ds.Append();
        fPedido.SetAsInteger(id_);
        fItem.SetAsInteger(i.ITEM_ID);
        fProduto.SetAsString(i.PRODUTO_ID);
        fReferencia.SetAsString(i.AREFERENCIA);
        fDescricao.SetAsString(i.DESCR_SERVICO);
        fUnidade.SetAsString(i.AUNIDADE);
        fQtde.SetAsFloat(i.QTDE);
        fMarca.SetAsString(i.MARCA);
        fLocalizacao.SetAsString(i.ALOCALIZACAO);
        fUnit.SetAsFloat(i.VALORUNIT);
        fDesconto.SetAsFloat(i.DESCONTO);
        fVrDesconto.SetAsFloat(i.VR_DESCONTO);
        fTipo.SetAsString(i.ACRESCIMO_DESCONTO);
        fPercIpi.SetAsFloat(i.NPERCIPI);
        fStatus.SetAsString(i.STATUS);
        // A surcharge row's VR_DESCONTO holds its surcharge: it adds to the
        // total and to the net unit price, as in the order window.
        fTotal.SetAsFloat(TotalItem(regras_, i));
        fIpi.SetAsFloat(ValorIPIItem(regras_, i));
        fLiq.SetAsFloat(ValorLiquidoUnitario(regras_, i));
        ds.Post();
    }
    // Appending leaves the cursor on the last row; a reader of the dataset starts from the first.
    ds.First();
}

// Adds the comparison's 0 or 1 for each row. An item with an empty status counts neither here nor
// as cancelled, so the two counts need not add up to GetQtdeItens.
int TPedidoUtils::GetQtdeItensEmitidos() {
    int n = 0;
    for (const auto& l : itens_) n += l.atual.STATUS == "E";
    return n;
}

int TPedidoUtils::GetQtdeItensCancelados() {
    int n = 0;
    for (const auto& l : itens_) n += l.atual.STATUS == "C";
    return n;
}

double TPedidoUtils::GetValorLiquidoItem(const TItemPedidoLinha& item) { return ValorLiquidoItem(regras_, item); }

double TPedidoUtils::GetTotalAcrescimoItens() {
    long double soma = 0;
    for (const auto& l : itens_) {
        const TItemPedidoLinha& i = l.atual;
        if (i.STATUS != "E" || i.ACRESCIMO_DESCONTO != "A") continue;
        // A surcharge makes the net higher than the gross, so each term is negative: gross 100.00
        // with net 110.00 gives -10, a second row of 50.00 and 55.00 gives -5, and the sum of -15
        // is returned as 15. The sum is kept in long double to limit rounding error over many
        // rows.
        soma += static_cast<long double>(ValorBrutoItem(regras_, i)) - ValorLiquidoItem(regras_, i);
    }
    return static_cast<double>(std::fabs(soma));
}

double TPedidoUtils::GetSubtotal() {
    // The cast on the first operand carries the whole chain in long double; it is narrowed to
    // double just once, on return.
    const long double v = static_cast<long double>(cab_.VALORPEDIDO) - cab_.NVALORDESCIT + GetTotalAcrescimoItens() +
                          cab_.VR_FRETE + cab_.NVALORIPI;
    return static_cast<double>(v);
}

std::string TPedidoUtils::GetDescricaoFormaPgto() {
    // The optional marks whether the lookup has been done. The "***" fallback is stored too, so an
    // unregistered code is not queried again on the next call.
    if (!descricaoFormaPgto_) {
        const rtl::Variant d =
            db::ReadValue(database_, transacao_, "select descricao from formas_pgto where codigo = :codigo",
                          {{"codigo", cab_.FORMAPGTO}});
        descricaoFormaPgto_ = d.IsNull() ? std::string("***") : d.AsString();
    }
    return *descricaoFormaPgto_;
}

double TPedidoUtils::GetCreditoDisponivel() {
    if (!cab_.CLIENTE_ID) return 0;
    // The CPF wins when both documents are filled; the CNPJ is used just when the CPF is empty.
    // Both were trimmed on loading, so a blank column counts as empty.
    const std::string documento = cpf_.empty() ? cnpj_ : cpf_;
    if (documento.empty()) return 0;
    return brevanto::TCreditos(database_, transacao_).GetSaldoAtual(documento);
}

// Makes one text line per instalment in fixed columns: running number, payment method, today's
// date, due date and amount. With an amount of up to ten characters, layout 3 gives 6 + 2 + 14 + 8
// + 1 + 8 + 4 + 10 = 53 characters, layout 1 gives 59 and layout 2 gives 70.
std::vector<std::string> TPedidoUtils::GetResumoCheques(int layout) {
    int largNumero = 0, largForma = 0;
    const char* formato = "dd/mm/yyyy";
    switch (layout) {
        case 1:
            largNumero = 12;
            largForma = 10;
            break;
        case 2:
            largNumero = 15;
            largForma = 18;
            break;
        case 3:
            largNumero = 6;
            largForma = 14;
            formato = "dd/mm/yy";
            break;
        default:
            throw app::EValidationError("Tipo de resumo de cheques inválido");
    }
    std::vector<std::string> linhas;
    // Comes after the switch, so an invalid layout raises even for an order without instalments,
    // and before the payment lookup, which such an order does not need.
    if (cheques_.empty()) return linhas;
    const std::string forma = core::StrPadRight(GetDescricaoFormaPgto(), largForma);
    const std::string hoje = rtl::FormatDateTime(formato, rtl::Date());
    int numero = 0;
    for (const auto& l : cheques_)
        linhas.push_back(core::StrPadRight(std::to_string(++numero), largNumero) + "  " + forma + hoje + " " +
                         rtl::FormatDateTime(formato, l.atual.DATA) + "    " + rtl::Format("%10.2n", l.atual.VALOR));
    return linhas;
}

// The model receives this object as its order view, so it has to be freed before the TPedidoUtils
// is.
std::unique_ptr<TCustomImpressorRoderad> TPedidoUtils::CriarModeloEmail() {
    const std::string& tipo = cab_.TIPO;
    const TAmbienteImpressaoPedido& impressao = ambiente_.impressao;
    if (tipo == "V") return TImpressorDAVPedidoFactory::CriarImpressor(impressao, ambiente_.modeloPedidoEmail, this);
    if (tipo == "P") return TImpressorPreVendaFactory::CriarImpressor(impressao, ambiente_.modeloPreVendaEmail, this);
    if (tipo == "O")
        return TImpressorDAVOrcamentoFactory::CriarImpressor(impressao, ambiente_.modeloOrcamentoEmail, this);
    throw core::EValidationError("Tipo de pedido inválido");
}

TArquivoTemporarioPDF TPedidoUtils::ExportarDocumentoPDF(bool visualizar, bool gerarPDF) {
    // The model first: a type without an e-mail model makes no file.
    std::unique_ptr<TCustomImpressorRoderad> impressor = CriarModeloEmail();
    // Stays without a file unless gerarPDF is set. Once Criar has made one, an exception from the
    // printing destroys this local object, which deletes the file.
    TArquivoTemporarioPDF arquivo;
    if (gerarPDF) {
        // At most the first three characters of "<sigla>_": "DAV", "PV_".
        const std::string prefixo =
            core::StrPadRight(rtl::Format("%s_", brevanto::TBaseRoderad::SiglaDoTipo(cab_.TIPO)), 3);
        // Trim removes the padding a short prefix gets: a one-letter code "X" would give "X_",
        // padded to "X_ " and trimmed back to "X_", so no blank lands in the file name.
        arquivo = TArquivoTemporarioPDF::Criar(core::GetTempDir(), rtl::Trim(prefixo), ".pdf");
    }
    impressor->Imprimir(visualizar, gerarPDF, arquivo.Caminho());
    // The model is freed before the file is measured, so whatever its destructor still does has
    // been done by the time stat reads the size.
    impressor.reset();
    if (gerarPDF) {
        // A model that prints on a receipt roll writes nothing into the file.
        struct stat info {};
        // A file that is gone or has zero bytes is dropped, which leaves the returned object with
        // an empty name; callers test that name to learn whether a PDF was made.
        if (::stat(arquivo.Caminho().c_str(), &info) != 0 || info.st_size == 0) arquivo.Excluir();
    }
    return arquivo;
}

void TPedidoUtils::ExportarDocumentoPDF(bool visualizar, bool gerarPDF, std::string& arquivo) {
    if (gerarPDF) {
        // The two-argument call selects the overload above. Liberar gives up ownership, so the
        // temporary object does not delete the file at the end of the statement. If the export
        // throws, the caller's string keeps its earlier value.
        arquivo = ExportarDocumentoPDF(visualizar, true).Liberar();
        return;
    }
    // The name goes to the model as it is.
    CriarModeloEmail()->Imprimir(visualizar, false, arquivo);
}

std::shared_ptr<core::IBundle> TPedidoUtils::GetVariaveisEmail() {
    auto b = core::TBundle::Create();
    b->SetString("Pedido.Tipo", cab_.TIPO);
    b->SetString("Pedido.DescrTipo", brevanto::TBaseRoderad::SiglaDoTipo(cab_.TIPO));
    b->SetString("Pedido.DescrComplTipo", brevanto::TBaseRoderad::DescricaoDoTipo(cab_.TIPO));
    b->SetInteger("Pedido.Numero", cab_.NUMERO);
    b->SetString("Pedido.NomeCliente", cab_.NOMECLIENTE);
    // Just the main address is validated; the NF-e address is taken as stored, so this variable
    // can be empty when the customer has neither.
    b->SetString("Cliente.Email", core::TValidador::ValidarEmail(email_) ? email_ : emailNfe_);
    b->SetString("Pedido.NomeVendedor", nomeVendedor_);
    std::string fantasia, telefones;
    // Without a companies object both company variables are still set, as empty strings, so the
    // bundle has the same keys either way.
    if (brevanto::TEmpresas* empresas = ambiente_.impressao.empresas) {
        fantasia = empresas->GetFantasia();
        telefones = empresas->GetFone();
    }
    b->SetString("Empresa.Fantasia", fantasia);
    b->SetString("Empresa.Telefones", telefones);
    return b;
}

}  // namespace roderad
