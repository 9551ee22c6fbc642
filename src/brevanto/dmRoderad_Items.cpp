/*
 * Gives access to the lines of an order: a joined query reads them and an update handler writes
 * them back to ITEMSPEDIDO. Montar, run once by the constructor, wires the handlers; after that,
 * control passes through the events of qryDados. A saved row goes through the insert defaults,
 * then the digest, then gravador_. Scrolling or closing the query leads to SeguirItem, which keeps
 * the products object on the current line's product once GetProdutos has created it. The accessors
 * at the end act on the current row.
 */
#include "dmRoderad_Items.h"

#include "dmProdutos.h"
#include "uGravadorTabela.h"
#include "uItensPedido.h"
#include "uMD5Registro.h"

namespace brevanto {

namespace {

// Clears Required on every field once the query is open, so a new line can be posted with gaps;
// the insert defaults are filled in later, in OnUpdateRecord.
void NaoRequeridosRoderadItems(db::TDataSet& ds) {
    for (db::TField* f : ds.Fields()) f->SetRequired(false);
}

}  // namespace

TRoderad_Items::TRoderad_Items(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

// qryDados belongs to the base class and so outlives gravador_ and produtos_. The handlers capture
// this, so they are detached first; otherwise a close during base destruction could run SeguirItem
// on members already destroyed.
TRoderad_Items::~TRoderad_Items() {
    qryDados.OnUpdateRecord = nullptr;
    qryDados.AfterScroll = nullptr;
    qryDados.AfterClose = nullptr;
    produtos_.reset();
}

// Does nothing until GetProdutos has made the products object. After that there are three cases:
// closed lines close the products too, an open but empty list searches for a null key, and a
// current row searches for its produto_id.
void TRoderad_Items::SeguirItem() {
    if (!produtos_) return;
    if (!qryDados.Active()) {
        produtos_->Close();
    } else if (qryDados.IsEmpty()) {
        produtos_->Localizar(rtl::Variant::Null());
    } else {
        produtos_->Localizar(qryDados.FieldByName("produto_id").Value());
    }
}

TProdutos& TRoderad_Items::GetProdutos() {
    if (!produtos_) {
        produtos_ = std::make_unique<TProdutos>(Database(), Transaction(), false, false);
        // Creation brings no scroll event, so the new object is positioned here by hand.
        SeguirItem();
    }
    return *produtos_;
}

void TRoderad_Items::Montar() {
    gravador_ = std::make_unique<TGravadorTabela>(
        "ITEMSPEDIDO", rtl::Variant::Array({rtl::Variant("PEDIDO_ID"), rtl::Variant("ITEM_ID")}),
        "PEDIDO_ID,ITEM_ID,ACODBARRAS");
    qryDados.SelectList = "ip.*, p.acodbarras";
    // The inner join leaves out a line whose produto_id has no matching acodproduto.
    qryDados.FromClause = "itemspedido ip inner join produtos p on(ip.produto_id = p.acodproduto)";
    qryDados.AfterOpen = [](db::TDataSet& ds) { NaoRequeridosRoderadItems(ds); };
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind tipo, db::TUpdateAction& acao) {
        // Defaults come before the digest so that it is taken over the values to be stored, and
        // the digest comes before Gravar so that md5 goes out in the same write.
        if (tipo == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "ITEMSPEDIDO");
        if (db::TField* md5 = ds.FindField("md5")) md5->SetNewValue(CalcularMD5(ds));
        gravador_->Gravar(ds, tipo, acao);
    };
    qryDados.AfterScroll = [this](db::TDataSet&) { SeguirItem(); };
    qryDados.AfterClose = [this](db::TDataSet&) { SeguirItem(); };
}

bool TRoderad_Items::AbrirLista(const std::string&, std::int32_t) {
    // Qualified: the joined products table has a company column too.
    return itens_pedido::AbrirPorEmpresa(*this, "ip.ACODEMPRESA = :ACODEMPRESA");
}

bool TRoderad_Items::AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    return itens_pedido::AbrirPorPedido(*this, pedidoId, itemId);
}

// Closing an open main query, as this check does, also fires AfterClose, so an existing products
// object is closed as well. Open the lines again before using the accessors.
bool TRoderad_Items::ExisteItem(const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    return itens_pedido::ExisteItem(*this, "ITEMSPEDIDO", pedidoId, itemId);
}

std::string TRoderad_Items::GetMD5() { return CalcularMD5(qryDados); }

std::string TRoderad_Items::CalcularMD5(db::TDataSet& dataSet) { return TMD5Registro::ItemsPedido(dataSet); }

// ---- accessors ----

#define CAMPO(nome) DataSet().FieldByName(nome)

// The accessors look their field up by name on each call, in mixed case such as Pedido_ID and
// descr_servico, so they rely on a lookup that ignores case. A setter needs the dataset in edit or
// insert state.
std::int32_t TRoderad_Items::GetPedido_ID() { return CAMPO("Pedido_ID").AsInteger(); }
void TRoderad_Items::SetPedido_ID(std::int32_t v) { CAMPO("Pedido_ID").SetAsInteger(v); }
std::int32_t TRoderad_Items::GetItem_ID() { return CAMPO("Item_ID").AsInteger(); }
void TRoderad_Items::SetItem_ID(std::int32_t v) { CAMPO("Item_ID").SetAsInteger(v); }
std::string TRoderad_Items::GetProduto_ID() { return CAMPO("Produto_ID").AsString(); }
void TRoderad_Items::SetProduto_ID(const std::string& v) {
    CAMPO("Produto_ID").SetAsString(v);
    // Changing the field moves no row, so AfterScroll does not run; the products object, if there
    // is one, is moved here to the new code.
    if (produtos_) produtos_->Localizar(v);
}
std::string TRoderad_Items::GetDescricao() { return CAMPO("Descricao").AsString(); }
void TRoderad_Items::SetDescricao(const std::string& v) { CAMPO("Descricao").SetAsString(v); }
std::string TRoderad_Items::GetDescr_Servico() { return CAMPO("descr_servico").AsString(); }
void TRoderad_Items::SetDescr_Servico(const std::string& v) { CAMPO("descr_servico").SetAsString(v); }
double TRoderad_Items::GetQtde() { return CAMPO("Qtde").AsFloat(); }
void TRoderad_Items::SetQtde(double v) { CAMPO("Qtde").SetAsFloat(v); }
double TRoderad_Items::GetValorUnit() { return CAMPO("ValorUnit").AsFloat(); }
void TRoderad_Items::SetValorUnit(double v) { CAMPO("ValorUnit").SetAsFloat(v); }
double TRoderad_Items::GetDesconto() { return CAMPO("Desconto").AsFloat(); }
void TRoderad_Items::SetDesconto(double v) { CAMPO("Desconto").SetAsFloat(v); }
double TRoderad_Items::GetVr_desconto() { return CAMPO("vr_desconto").AsFloat(); }
void TRoderad_Items::SetVr_desconto(double v) { CAMPO("vr_desconto").SetAsFloat(v); }
std::string TRoderad_Items::GetAcrescimo_desconto() { return CAMPO("acrescimo_desconto").AsString(); }
void TRoderad_Items::SetAcrescimo_desconto(const std::string& v) { CAMPO("acrescimo_desconto").SetAsString(v); }
double TRoderad_Items::GetQuant_atend() { return CAMPO("quant_atend").AsFloat(); }
void TRoderad_Items::SetQuant_atend(double v) { CAMPO("quant_atend").SetAsFloat(v); }
double TRoderad_Items::GetNpercipi() { return CAMPO("npercipi").AsFloat(); }
void TRoderad_Items::SetNpercipi(double v) { CAMPO("npercipi").SetAsFloat(v); }
void TRoderad_Items::SetDatainclusao(rtl::TDateTime v) { CAMPO("datainclusao").SetAsDateTime(v); }
std::string TRoderad_Items::GetStatus() { return CAMPO("Status").AsString(); }
void TRoderad_Items::SetStatus(const std::string& v) { CAMPO("Status").SetAsString(v); }
std::string TRoderad_Items::GetAunidade() { return CAMPO("aunidade").AsString(); }
void TRoderad_Items::SetAunidade(const std::string& v) { CAMPO("aunidade").SetAsString(v); }
std::string TRoderad_Items::GetAposicaoaliquota() { return CAMPO("aposicaoaliquota").AsString(); }
void TRoderad_Items::SetAposicaoaliquota(const std::string& v) { CAMPO("aposicaoaliquota").SetAsString(v); }
std::string TRoderad_Items::GetAlegendaaliquota() { return CAMPO("alegendaaliquota").AsString(); }
void TRoderad_Items::SetAlegendaaliquota(const std::string& v) { CAMPO("alegendaaliquota").SetAsString(v); }
// Passed as a Variant so that a null mecanico_id stays distinct from 0.
rtl::Variant TRoderad_Items::GetMecanico_id() { return CAMPO("mecanico_id").Value(); }
void TRoderad_Items::SetMecanico_id(const rtl::Variant& v) { CAMPO("mecanico_id").SetValue(v); }
rtl::Variant TRoderad_Items::GetAcodempresa() { return CAMPO("acodempresa").Value(); }
void TRoderad_Items::SetAcodempresa(const rtl::Variant& v) { CAMPO("acodempresa").SetValue(v); }
std::int32_t TRoderad_Items::GetQtde_decimais_qtde() { return CAMPO("qtde_decimais_qtde").AsInteger(); }
void TRoderad_Items::SetQtde_decimais_qtde(std::int32_t v) { CAMPO("qtde_decimais_qtde").SetAsInteger(v); }
std::int32_t TRoderad_Items::GetQtde_decimais_valorunit() { return CAMPO("qtde_decimais_valorunit").AsInteger(); }
void TRoderad_Items::SetQtde_decimais_valorunit(std::int32_t v) { CAMPO("qtde_decimais_valorunit").SetAsInteger(v); }
std::int32_t TRoderad_Items::GetPrazo_entrega() { return CAMPO("prazo_entrega").AsInteger(); }
void TRoderad_Items::SetPrazo_entrega(std::int32_t v) { CAMPO("prazo_entrega").SetAsInteger(v); }
double TRoderad_Items::GetNunid_trans() { return CAMPO("nunid_trans").AsFloat(); }
void TRoderad_Items::SetNunid_trans(double v) { CAMPO("nunid_trans").SetAsFloat(v); }
std::int32_t TRoderad_Items::GetNum_it_ped_cpr() { return CAMPO("num_it_ped_cpr").AsInteger(); }
std::string TRoderad_Items::GetNum_ped_cpr() { return CAMPO("num_ped_cpr").AsString(); }

#undef CAMPO

}  // namespace brevanto
