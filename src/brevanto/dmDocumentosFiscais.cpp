/*
 * Loads, edits and saves fiscal documents from NOTAS together with their items, payments, cheques
 * and references. TDocumentosFiscais is the master: when its query scrolls or closes,
 * SeguirDocumento reopens or closes the four detail objects to match. Items in turn own an object
 * for import declarations, which owns one for their additions. Documents, items and payments share
 * one save path in OnUpdateRecord: insert defaults, then the MD5, then the write through
 * gravador_. Constructors install their handlers before the first open, and destructors detach
 * those that use members about to be destroyed.
 */
#include "dmDocumentosFiscais.h"

#include "db/Firebird.h"
#include "ov_api/uPeriodo.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "uAmbientePedidos.h"
#include "uConstantes.h"
#include "uConsultas.h"
#include "uGravadorTabela.h"
#include "uMD5Registro.h"

namespace brevanto {

namespace {

// Item columns that start at zero in a new record. TNotas_Items looks each one up with FindField,
// so a name the query does not return is skipped without an error.
const char* const kNumericosItem[] = {"nsubtotal",
                                      "nprecocompra",
                                      "nprecocusto",
                                      "qtde_dev",
                                      "nvaloripi",
                                      "vr_base_icms",
                                      "vr_icms",
                                      "vr_base_iss",
                                      "nperciss",
                                      "vr_frete",
                                      "npercfrete",
                                      "vr_seguro",
                                      "npercseguro",
                                      "vr_despesas",
                                      "npercdespesas",
                                      "vr_base_icms_st",
                                      "vr_icms_st",
                                      "mva",
                                      "vr_base_ipi",
                                      "vr_ipi",
                                      "vr_base_outras_icms",
                                      "vr_base_isentas_icms",
                                      "vr_base_nao_trib_icms",
                                      "vr_liq",
                                      "perc_pis",
                                      "perc_cofins",
                                      "vr_pis",
                                      "vr_cofins",
                                      "vr_base_pis",
                                      "vr_base_cofins",
                                      "nvr_comissao_vend",
                                      "nvr_comissao_corr",
                                      "nperccustoadic",
                                      "nperccustoadicfrete",
                                      "vr_custo_adic",
                                      "vr_custo_adic_frete",
                                      "vr_base_ii",
                                      "vr_desp_adu",
                                      "vr_ii",
                                      "vr_iof",
                                      "vr_imp_fed",
                                      "vr_imp_est",
                                      "vr_imp_mun",
                                      "vr_base_fcp",
                                      "vr_fcp",
                                      "perc_fcp",
                                      "vr_base_fcp_st",
                                      "vr_fcp_st",
                                      "perc_st",
                                      "perc_fcp_st_ret",
                                      "vr_base_fcp_st_ret",
                                      "vr_fcp_st_ret",
                                      "perc_fcp_st",
                                      "perc_icms_st",
                                      "perc_base_red_efet",
                                      "vr_base_efet",
                                      "perc_icms_efet",
                                      "vr_icms_efet",
                                      "vr_ipi_devolucao",
                                      "perc_ipi_devolucao",
                                      "vr_icms_substituto",
                                      "vr_base_icms_st_ret",
                                      "vr_icms_st_ret",
                                      "vr_base_icms_uf_dest",
                                      "perc_icms_uf_dest",
                                      "perc_icms_inter",
                                      "vr_icms_uf_dest",
                                      "vr_base_fcp_uf_dest",
                                      "perc_fcp_uf_dest",
                                      "vr_fcp_uf_dest"};

// Lifts the required mark from the fields, so that a record can be posted with columns still blank
// and filled in later on the save path.
void NaoRequeridos(db::TDataSet& ds) {
    for (db::TField* f : ds.Fields()) f->SetRequired(false);
}

void SoAtualizacao(db::TDataSet& ds, const char* campo) {
    // Replaces the provider flags with pfInUpdate alone: the column can still be written but takes
    // no part in the key or the WHERE. A column that is absent is ignored.
    if (db::TField* f = ds.FindField(campo)) f->SetProviderFlags(db::pfInUpdate);
}

// Flags are stored as the letters T and F, which is why SQL in this file compares them as text, as
// in emitida = 'T'.
void DefinirFlag(db::TDataSet& ds, const char* campo, bool v) { ds.FieldByName(campo).SetAsString(v ? "T" : "F"); }

}  // namespace

// ---------------------------------------------------------------- details

bool TNotasDetalhe::AbrirLista(const std::string&, std::int32_t) { return false; }
// Like AbrirLista above, this answers false without touching the data set. Detail rows are reached
// through the AbrirPor methods, which need the id of the owner.
bool TNotasDetalhe::Existe(const rtl::Variant&) { return false; }

// Reopens a detail query from column and value pairs. The first pair is the owner and is kept even
// when null, as -1; later pairs are optional filters and drop out when null. So NOTA_ID 15 with a
// null ITEM_ID gives "NOTA_ID = 15", while a null NOTA_ID with ID 3 gives "NOTA_ID = -1" and "ID =
// 3". Without the -1, a missing owner would remove the condition and list rows of other owners.
bool TNotasDetalhe::Abrir(std::initializer_list<std::pair<const char*, rtl::Variant>> condicoes,
                          const std::string& extra, const std::string& ordem) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    bool primeira = true;
    for (const auto& [campo, valor] : condicoes) {
        if (!primeira && rtl::VarIsNullOrEmpty(valor)) continue;
        const std::string texto = rtl::VarIsNullOrEmpty(valor) ? std::string("-1") : rtl::VarToStr(valor);
        // Values are written as SQL numbers, so this suits numeric columns; a text column such as
        // PGTO_ID needs its own quoted condition.
        qryDados.WhereList.Add(std::string(campo) + " = " + core::SqlNumber(texto));
        primeira = false;
    }
    if (!extra.empty()) qryDados.WhereList.Add(extra);
    // The order is assigned on each call, even when empty, so one left by an earlier call does not
    // carry over.
    qryDados.OrderByClause = ordem;
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

TNotas_Itens_DI_Adicoes::TNotas_Itens_DI_Adicoes(db::Database* database, db::Transaction* transaction)
    : TNotasDetalhe(database, transaction) {
    qryDados.SelectList = "*";
    qryDados.FromClause = "NOTAS_ITEMS_DI_ADICOES";
    qryDados.OnNewRecord = [](db::TDataSet& ds) { ds.FieldByName("vr_desconto").SetAsFloat(0); };
    // Opening for owner -1 leaves the data set open with its fields but without the rows of a real
    // owner. The other detail constructors end the same way.
    AbrirPorDI(-1, rtl::Variant::Null());
}

bool TNotas_Itens_DI_Adicoes::AbrirPorDI(const rtl::Variant& diId, const rtl::Variant& id) {
    return Abrir({{"DI_ID", diId}, {"ID", id}});
}

TNotas_Itens_DI::TNotas_Itens_DI(db::Database* database, db::Transaction* transaction)
    : TNotasDetalhe(database, transaction) {
    qryDados.SelectList = "*";
    qryDados.FromClause = "NOTAS_ITEMS_DI";
    // NOTA_ID and NOTA_ITEM_ID are set on insert but are missing from the update's SET list, so
    // editing a declaration cannot move it to another item. The OLD_ parameters carry the values
    // the row had when it was read.
    IBUpdateSQL1.InsertSQL().SetText(
        "insert into NOTAS_ITEMS_DI\r\n"
        "  (NOTA_ID, NOTA_ITEM_ID, DOCUMENTO, DATA_REGISTRO, DATA_DESEMBARACO, LOCAL_DESEMBARACO, UF_DESEMBARACO, "
        "CODIGO_EXPORTADOR)\r\n"
        "values\r\n"
        "  (:NOTA_ID, :NOTA_ITEM_ID, :DOCUMENTO, :DATA_REGISTRO, :DATA_DESEMBARACO, :LOCAL_DESEMBARACO, "
        ":UF_DESEMBARACO, :CODIGO_EXPORTADOR)");
    IBUpdateSQL1.ModifySQL().SetText(
        "update NOTAS_ITEMS_DI\r\n"
        "set\r\n"
        "  DOCUMENTO = :DOCUMENTO, DATA_REGISTRO = :DATA_REGISTRO, DATA_DESEMBARACO = :DATA_DESEMBARACO,\r\n"
        "  LOCAL_DESEMBARACO = :LOCAL_DESEMBARACO, UF_DESEMBARACO = :UF_DESEMBARACO, CODIGO_EXPORTADOR = "
        ":CODIGO_EXPORTADOR\r\n"
        "where\r\n"
        "  NOTA_ID = :OLD_NOTA_ID and NOTA_ITEM_ID = :OLD_NOTA_ITEM_ID");
    IBUpdateSQL1.DeleteSQL().SetText(
        "delete from NOTAS_ITEMS_DI\r\n"
        "where\r\n"
        "  NOTA_ID = :OLD_NOTA_ID and NOTA_ITEM_ID = :OLD_NOTA_ITEM_ID");
    qryDados.OnNewRecord = [](db::TDataSet& ds) {
        // A new declaration starts with today's date for both clearance and registration.
        ds.FieldByName("data_desembaraco").SetAsDateTime(rtl::Date());
        ds.FieldByName("data_registro").SetAsDateTime(rtl::Date());
        ds.FieldByName("local_desembaraco").SetAsString(ambiente::UFEmpresaAtual());
    };
    // The additions get an object of their own, opened with AbrirPorDI; no handler set in this
    // constructor moves it along with the current declaration.
    adicoes_ = std::make_unique<TNotas_Itens_DI_Adicoes>(database, transaction);
    AbrirPorItem(-1, rtl::Variant::Null(), rtl::Variant::Null());
}

TNotas_Itens_DI::~TNotas_Itens_DI() = default;

bool TNotas_Itens_DI::AbrirPorItem(const rtl::Variant& notaId, const rtl::Variant& notaItemId, const rtl::Variant& id) {
    return Abrir({{"NOTA_ID", notaId}, {"NOTA_ITEM_ID", notaItemId}, {"ID", id}});
}

TNotas_Items::TNotas_Items(db::Database* database, db::Transaction* transaction)
    : TNotasDetalhe(database, transaction) {
    // NVALORICMS and NVALORLIQUIDO are also the columns that lose their provider flags in
    // AfterOpen, so keep the two lists in step.
    gravador_ = std::make_unique<TGravadorTabela>("NOTAS_ITEMS", rtl::Variant("ID"), "ID,NVALORICMS,NVALORLIQUIDO");
    qryDados.SelectList = "*";
    qryDados.FromClause = "NOTAS_ITEMS";
    // Runs on each open, so the field settings are applied again to whatever fields the query
    // returns. It has to be in place before the AbrirPorNota call at the end of the constructor.
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        NaoRequeridos(ds);
        for (const char* c : {"vr_imp_fed", "vr_imp_est", "vr_imp_mun", "vr_tot_imp"}) SoAtualizacao(ds, c);
        // Computed by the database: never written.
        for (const char* c : {"nvaloricms", "nvalorliquido"})
            if (db::TField* f = ds.FindField(c)) f->SetProviderFlags(0);
    };
    qryDados.OnNewRecord = [](db::TDataSet& ds) {
        ds.FieldByName("acodempresa").SetAsString(ambiente::EmpresaAtual());
        // This starts at 1, unlike the columns of kNumericosItem, which start at 0.
        ds.FieldByName("nunid_trans").SetAsFloat(1);
        for (const char* c : kNumericosItem)
            if (db::TField* f = ds.FindField(c)) f->SetAsFloat(0);
    };
    // The order matters: insert defaults come first so that the hash covers them, and the hash is
    // put into the row before gravador_ writes it. An update skips the defaults but still gets a
    // new hash. A query without an md5 column is saved without one.
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind tipo, db::TUpdateAction& acao) {
        if (tipo == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "NOTAS_ITEMS");
        if (db::TField* md5 = ds.FindField("md5")) md5->SetNewValue(CalcularMD5(ds));
        gravador_->Gravar(ds, tipo, acao);
    };
    di_ = std::make_unique<TNotas_Itens_DI>(database, transaction);
    AbrirPorNota(-1, rtl::Variant::Null());
}

// qryDados belongs to the base class and outlives gravador_, so the handler is detached before the
// members it uses are destroyed.
TNotas_Items::~TNotas_Items() { qryDados.OnUpdateRecord = nullptr; }

bool TNotas_Items::AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& itemId) {
    return Abrir({{"NOTA_ID", notaId}, {"ITEM_ID", itemId}});
}

std::string TNotas_Items::CalcularMD5(db::TDataSet& dataSet) { return TMD5Registro::NotasItems(dataSet); }

void TNotas_Items::SetACodEmpresa(const std::string& valor) { DataSet().FieldByName("acodempresa").SetAsString(valor); }

std::string TNotas_Items::GetACodProduto() { return DataSet().FieldByName("acodproduto").AsString(); }

TNotas_Pgtos::TNotas_Pgtos(db::Database* database, db::Transaction* transaction)
    : TNotasDetalhe(database, transaction) {
    gravador_ = std::make_unique<TGravadorTabela>("NOTAS_PGTOS", rtl::Variant("ID"), "ID");
    qryDados.SelectList = "*";
    qryDados.FromClause = "NOTAS_PGTOS";
    // Payments relax just the id, which may be blank when the record is posted; the other required
    // marks stay, unlike in TNotas_Items.
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        if (db::TField* f = ds.FindField("id")) f->SetRequired(false);
    };
    // SeguirDocumento keeps NotaAtual equal to the id of the current document, so a new payment is
    // tied to it without help from the caller. When NotaAtual is null, nota_id is left for the
    // caller to set.
    qryDados.OnNewRecord = [this](db::TDataSet&) {
        if (!rtl::VarIsNullOrEmpty(NotaAtual)) SetNota_ID(NotaAtual);
    };
    // Same sequence as for items: defaults, hash, write. A payment changed on another path would
    // keep its old hash.
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind tipo, db::TUpdateAction& acao) {
        if (tipo == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "NOTAS_PGTOS");
        if (db::TField* md5 = ds.FindField("md5")) md5->SetNewValue(CalcularMD5(ds));
        gravador_->Gravar(ds, tipo, acao);
    };
    AbrirPorNota(-1, rtl::Variant::Null(), false);
}

// Detaches the handler for the same reason as in TNotas_Items: it uses gravador_, which is
// destroyed before the inherited qryDados.
TNotas_Pgtos::~TNotas_Pgtos() { qryDados.OnUpdateRecord = nullptr; }

// Builds its own conditions instead of calling Abrir because PGTO_ID is compared as quoted text. A
// null note becomes -1, as in Abrir. For note 15 with no payment code and incluirPgto80 false, the
// conditions are NOTA_ID = 15 and PGTO_ID <> '80'.
bool TNotas_Pgtos::AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& pgtoId, bool incluirPgto80) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("NOTA_ID = " +
                           core::SqlNumber(rtl::VarIsNullOrEmpty(notaId) ? std::string("-1") : rtl::VarToStr(notaId)));
    if (!rtl::VarIsNullOrEmpty(pgtoId))
        qryDados.WhereList.Add("PGTO_ID = " + core::QuotedSqlStr(rtl::VarToStr(pgtoId)));
    // In SQL this comparison also leaves out rows whose PGTO_ID is null. Asking for code 80 with
    // incluirPgto80 false finds nothing, since the two conditions exclude each other.
    if (!incluirPgto80) qryDados.WhereList.Add("PGTO_ID <> '80' ");
    qryDados.OrderByClause = "pgto_id";
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

std::string TNotas_Pgtos::CalcularMD5(db::TDataSet& dataSet) { return TMD5Registro::NotasPgtos(dataSet); }

void TNotas_Pgtos::SetNota_ID(const rtl::Variant& valor) { DataSet().FieldByName("nota_id").SetValue(valor); }

TNotas_Cheques::TNotas_Cheques(db::Database* database, db::Transaction* transaction)
    : TNotasDetalhe(database, transaction) {
    qryDados.SelectList = "*";
    qryDados.FromClause = "NOTAS_CHEQUES";
    // With both arguments set as here, the condition is NOTA_ID = -1, and the null ID adds no
    // filter.
    AbrirPorNota(-1, rtl::Variant::Null());
}

bool TNotas_Cheques::AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& id) {
    return Abrir({{"NOTA_ID", notaId}, {"ID", id}});
}

TNotas_Ref::TNotas_Ref(db::Database* database, db::Transaction* transaction) : TNotasDetalhe(database, transaction) {
    qryDados.SelectList = "*";
    qryDados.FromClause = "NOTAS_REF";
    // The insert pairs columns and values by position, so this list and the parameters in the
    // VALUES part must keep the same order. A new column has to be added here, in the VALUES part
    // and in the SET list of the update.
    const char* colunas =
        "AAMM, CHAVE_ACESSO, CNPJ, CPF, DOCUMENTO, IE, MODELO, NOTA_ID_REF, NUM_COO, NUM_ECF, SERIE, TIPO, UF";
    IBUpdateSQL1.InsertSQL().SetText(std::string("insert into NOTAS_REF\r\n  (NOTA_ID, REF_ID, ") + colunas +
                                     ")\r\nvalues\r\n  (:NOTA_ID, :REF_ID, :AAMM, :CHAVE_ACESSO, :CNPJ, :CPF, "
                                     ":DOCUMENTO, :IE, :MODELO, :NOTA_ID_REF, :NUM_COO, :NUM_ECF, :SERIE, :TIPO, :UF)");
    IBUpdateSQL1.ModifySQL().SetText(
        "update NOTAS_REF\r\nset\r\n  AAMM = :AAMM, CHAVE_ACESSO = :CHAVE_ACESSO, CNPJ = :CNPJ, CPF = :CPF, "
        "DOCUMENTO = :DOCUMENTO, IE = :IE, MODELO = :MODELO,\r\n  NOTA_ID_REF = :NOTA_ID_REF, NUM_COO = :NUM_COO, "
        "NUM_ECF = :NUM_ECF, SERIE = :SERIE, TIPO = :TIPO, UF = :UF\r\nwhere\r\n  NOTA_ID = :OLD_NOTA_ID and REF_ID = "
        ":OLD_REF_ID");
    // A reference is identified by NOTA_ID and REF_ID together. The update uses the same pair and
    // leaves both out of its SET list, so an edit cannot change them.
    IBUpdateSQL1.DeleteSQL().SetText(
        "delete from NOTAS_REF\r\nwhere\r\n  NOTA_ID = :OLD_NOTA_ID and REF_ID = :OLD_REF_ID");
    AbrirPorNota(-1, rtl::Variant::Null());
}

bool TNotas_Ref::AbrirPorNota(const rtl::Variant& notaId, const rtl::Variant& refId) {
    return Abrir({{"NOTA_ID", notaId}, {"REF_ID", refId}});
}

// ---------------------------------------------------------------- documents

TDocumentosFiscais::TDocumentosFiscais(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

TDocumentosFiscais::~TDocumentosFiscais() {
    // The base class still holds qryDados after the detail objects and gravador_ are gone. An
    // event fired while it closes would reach them through SeguirDocumento or the save handler, so
    // these three are detached first.
    qryDados.AfterScroll = nullptr;
    qryDados.AfterClose = nullptr;
    qryDados.OnUpdateRecord = nullptr;
}

void TDocumentosFiscais::Montar() {
    gravador_ = std::make_unique<TGravadorTabela>("NOTAS", rtl::Variant("ID"), "ID");
    qryDados.SetSQLText("SELECT * FROM NOTAS");
    qryDados.SelectList = "n.*";
    // The table has the alias n, which Localizar and AbrirLista use. Methods that write bare
    // column names work too, because the query reads a single table.
    qryDados.FromClause = "notas n";
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        // The id has to be optional at this point because it may still be blank when the record is
        // posted; OnUpdateRecord fills it in.
        for (const char* c : {"is_nf_servico", "id", "acodusuario"})
            if (db::TField* f = ds.FindField(c)) f->SetRequired(false);
        // Status and hash are written but are not used to find the row, so a change in either does
        // not affect the match.
        SoAtualizacao(ds, "astatus");
        SoAtualizacao(ds, "md5");
    };
    qryDados.OnNewRecord = [this](db::TDataSet&) { InicializarDocumento(); };
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind tipo, db::TUpdateAction& acao) {
        if (tipo == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "NOTAS");
        // The hash is taken after the insert defaults and before the new id is assigned, so for a
        // document without an id it cannot reflect the number drawn below. Changing this order
        // could change the hash of new documents.
        if (db::TField* md5 = ds.FindField("md5")) md5->SetNewValue(CalcularMD5(ds));
        if (tipo == db::ukInsert) {
            db::TField& id = ds.FieldByName("id");
            // An id given by the caller is kept; otherwise the next NOTAS_IDGEN value is drawn
            // just before the write.
            if (id.IsNull()) id.SetNewValue(static_cast<int>(db::GenId(*Database(), *Transaction(), "NOTAS_IDGEN", 1)));
        }
        gravador_->Gravar(ds, tipo, acao);
    };
    // Moving to another document and closing the query both end in SeguirDocumento, which works
    // out from the state of qryDados what the details should show.
    qryDados.AfterScroll = [this](db::TDataSet&) { SeguirDocumento(); };
    qryDados.AfterClose = [this](db::TDataSet&) { SeguirDocumento(); };
    // SeguirDocumento tests items_ alone, so nothing that opens, scrolls or closes qryDados may be
    // placed between these four lines; the objects not yet created would be used while null.
    items_ = std::make_unique<TNotas_Items>(Database(), Transaction());
    pgtos_ = std::make_unique<TNotas_Pgtos>(Database(), Transaction());
    cheques_ = std::make_unique<TNotas_Cheques>(Database(), Transaction());
    refs_ = std::make_unique<TNotas_Ref>(Database(), Transaction());
}

// Brings the details in line with the master, which can be in three states. When it is closed, the
// details are closed. When it is open but empty, they are opened for id -1 and so keep their
// fields without showing the rows of the previous document. When it has a current row, they are
// opened for its id.
void TDocumentosFiscais::SeguirDocumento() {
    if (!items_) return;
    if (!qryDados.Active()) {
        items_->Close();
        pgtos_->Close();
        cheques_->Close();
        refs_->Close();
        return;
    }
    const rtl::Variant id = qryDados.IsEmpty() ? rtl::Variant(-1) : qryDados.FieldByName("id").Value();
    // Null, not -1, is used for an empty master, because OnNewRecord in TNotas_Pgtos copies a
    // value that is not null into nota_id and would otherwise store -1.
    pgtos_->NotaAtual = qryDados.IsEmpty() ? rtl::Variant::Null() : id;
    items_->AbrirPorNota(id, rtl::Variant::Null());
    // The false leaves payment code 80 out of the detail; a caller that needs it has to reopen
    // pgtos_ with true, and the next scroll hides it again.
    pgtos_->AbrirPorNota(id, rtl::Variant::Null(), false);
    cheques_->AbrirPorNota(id, rtl::Variant::Null());
    refs_->AbrirPorNota(id, rtl::Variant::Null());
}

bool TDocumentosFiscais::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    // An empty key still opens the query, with a complete condition, so the data set ends up
    // active and the method can answer from IsEmpty.
    if (rtl::VarIsNullOrEmpty(chave))
        qryDados.WhereList.Add("n.id is null");
    else
        qryDados.WhereList.Add("n.id = " + core::SqlNumber(rtl::VarToStr(chave)));
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TDocumentosFiscais::AbrirLista(const std::string&, std::int32_t) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("n.acodempresa = :acodempresa");
    qryDados.RebuildSQL();
    // The parameter is set after RebuildSQL because it belongs to the text that call has just
    // produced. Neither the order nor the options argument is used.
    qryDados.ParamByName("acodempresa").SetAsString(ambiente::EmpresaAtual());
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TDocumentosFiscais::Existe(const rtl::Variant& chave) {
    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    consulta->SQL().SetText("select count(*) from notas where id = :id");
    consulta->ParamByName("id").SetValue(chave);
    consulta->Open();
    // count(*) gives one row even for an unknown id, so reading the first field needs no check.
    return consulta->Fields()[0].AsInteger() > 0;
}

bool TDocumentosFiscais::AbrirPorPedido(std::int32_t pedidoId) {
    // The cast to a 64-bit integer passes the order number as a number, where Localizar passes
    // text.
    return ReabrirDados({"pedido_id = " + core::SqlNumber(static_cast<std::int64_t>(pedidoId))}, std::nullopt);
}

// Does the same job as Localizar for a plain integer, which cannot be null, so there is no
// empty-key case and the id goes in as a parameter.
bool TDocumentosFiscais::AbrirPorID(std::int32_t id) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("id = :id");
    qryDados.RebuildSQL();
    qryDados.ParamByName("id").SetAsInteger(id);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TDocumentosFiscais::IsCancelado() {
    // The status is trimmed so that padding blanks in the column do not spoil the comparison. It
    // is read from the current row, so a document has to be loaded first.
    const std::string s = rtl::Trim(GetAStatus());
    return s == TStatusDocFiscal::Cancelado() || s == TStatusDocFiscal::CanceladoExtemporaneo();
}

// Counts the issued documents of one model in a period and also leaves qryDados open on them,
// ordered by dvenda. The count goes to `quantidade`, and the return value tells whether the list
// has rows. The conditions are written twice, once per query, and must be changed together or the
// count and the list will disagree.
bool TDocumentosFiscais::ContarDocumentos(const core::IPeriodo& periodo, std::int32_t& quantidade,
                                          const std::string& cfop) {
    const std::string modelo = TModelosDocFiscal::NFe();
    // The codes are joined with quote, comma, quote, and the outer quotes are added where the text
    // is used: codes X and Y give X','Y here and in ('X','Y') in the SQL.
    const std::string status = TStatusDocFiscal::Regular() + "','" + TStatusDocFiscal::RegularExtemporaneo() + "','" +
                               TStatusDocFiscal::Cancelado() + "','" + TStatusDocFiscal::CanceladoExtemporaneo();
    const std::string cfopLimpo = rtl::Trim(cfop);
    // The period is widened to whole days: from 10 March 14:00 to 12 March 09:00 it runs from the
    // start of the 10th to the end of the 12th, so a sale at 18:00 on the 12th is counted.
    const rtl::TDateTime ini = rtl::DateOf(periodo.GetInicio().AsDateTime());
    const rtl::TDateTime fim = rtl::EndOfTheDay(periodo.GetFim().AsDateTime());

    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    std::string sql = "select count(*) from notas where modelo = '" + modelo + "' and astatus in ('" + status +
                      "') and dvenda between :dt_ini and :dt_fin and emitida = 'T' ";
    // A blank cfop adds no condition, so documents are counted whatever their cfop.
    if (!cfopLimpo.empty()) sql += " and cfop = " + core::QuotedSqlStr(cfopLimpo) + " ";
    consulta->SQL().SetText(sql);
    consulta->ParamByName("dt_ini").SetAsDateTime(ini);
    consulta->ParamByName("dt_fin").SetAsDateTime(fim);
    consulta->Open();
    quantidade = consulta->Fields()[0].AsInteger();

    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("modelo = '" + modelo + "'");
    qryDados.WhereList.Add("astatus in ('" + status + "')");
    qryDados.WhereList.Add("dvenda between :dt_ini and :dt_fin");
    qryDados.WhereList.Add("emitida = 'T'");
    if (!cfopLimpo.empty()) qryDados.WhereList.Add("cfop = " + core::QuotedSqlStr(cfopLimpo) + " ");
    qryDados.OrderByClause = "dvenda";
    qryDados.RebuildSQL();
    // The dates are set again because this is a separate query from `consulta`, and after
    // RebuildSQL because the parameters come from the rebuilt text.
    qryDados.ParamByName("dt_ini").SetAsDateTime(ini);
    qryDados.ParamByName("dt_fin").SetAsDateTime(fim);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

// Fills in the starting values of a new document. It is called from OnNewRecord, so code that
// inserts a document should set its own values afterwards, or they would be replaced by these.
void TDocumentosFiscais::InicializarDocumento() {
    SetLImpresso(false);
    SetCan_Cancel(true);
    SetIs_Venda(false);
    SetACodEmpresa(ambiente::EmpresaAtual());
    SetSetor_ID(ambiente::SetorDaEstacao());
    SetSEstacao(ambiente::EstacaoLocal());
    SetEspecie("N");
    SetAStatus(TStatusDocFiscal::Regular());
    SetModelo("01");
    SetSerie("1");
    SetTipoFatura("1");
    SetFrete("1");
    SetTipo("E");
// The macro turns each name in NOTAS_COLUNAS_NUMERICAS into a call to its setter with 0. The same
// list generates the setter bodies at the end of the file, so a name added to it gets both a
// setter and a zero start.
#define NOTAS_ZERAR(nome) Set##nome(0);
    NOTAS_COLUNAS_NUMERICAS(NOTAS_ZERAR)
#undef NOTAS_ZERAR
    SetVolumes(0);
    SetNnumero(0);
    SetIs_nf_servico(false);
    SetTipopreconfentrada(false);
    SetEmitida(false);
    SetLromaneio_impresso(false);
    SetTotalizado(false);
    SetFin_nfe("1");
    SetFin_cupom("1");
}

// TMD5Registro::Notas decides what goes into the hash; OnUpdateRecord calls this on each insert
// and update, so the stored value follows the row.
std::string TDocumentosFiscais::CalcularMD5(db::TDataSet& dataSet) { return TMD5Registro::Notas(dataSet); }

// ---- accessors ----

std::string TDocumentosFiscais::GetAStatus() { return DataSet().FieldByName("AStatus").AsString(); }
std::string TDocumentosFiscais::GetDocumento() { return DataSet().FieldByName("Documento").AsString(); }
std::int32_t TDocumentosFiscais::GetID() { return DataSet().FieldByName("ID").AsInteger(); }
std::string TDocumentosFiscais::GetModelo() { return DataSet().FieldByName("Modelo").AsString(); }
rtl::TDateTime TDocumentosFiscais::GetDVenda() { return DataSet().FieldByName("DVenda").AsDateTime(); }

// The setters change the field in the current record and nothing more; the table and the hash are
// brought up to date when the record passes through OnUpdateRecord. Column names appear in mixed
// case here and in lower case elsewhere, as with AStatus and astatus, so the lookup must ignore
// case.
void TDocumentosFiscais::SetAStatus(const std::string& v) { DataSet().FieldByName("AStatus").SetAsString(v); }
void TDocumentosFiscais::SetEspecie(const std::string& v) { DataSet().FieldByName("Especie").SetAsString(v); }
void TDocumentosFiscais::SetFrete(const std::string& v) { DataSet().FieldByName("Frete").SetAsString(v); }
void TDocumentosFiscais::SetModelo(const std::string& v) { DataSet().FieldByName("Modelo").SetAsString(v); }
void TDocumentosFiscais::SetSerie(const std::string& v) { DataSet().FieldByName("Serie").SetAsString(v); }
void TDocumentosFiscais::SetTipo(const std::string& v) { DataSet().FieldByName("Tipo").SetAsString(v); }
void TDocumentosFiscais::SetTipoFatura(const std::string& v) { DataSet().FieldByName("TipoFatura").SetAsString(v); }
void TDocumentosFiscais::SetFin_nfe(const std::string& v) { DataSet().FieldByName("fin_nfe").SetAsString(v); }
void TDocumentosFiscais::SetFin_cupom(const std::string& v) { DataSet().FieldByName("fin_cupom").SetAsString(v); }
// The boolean setters go through DefinirFlag, so true is stored as T and false as F; the emitida =
// 'T' filter in ContarDocumentos depends on that.
void TDocumentosFiscais::SetCan_Cancel(bool v) { DefinirFlag(DataSet(), "Can_Cancel", v); }
void TDocumentosFiscais::SetIs_Venda(bool v) { DefinirFlag(DataSet(), "Is_Venda", v); }
void TDocumentosFiscais::SetLImpresso(bool v) { DefinirFlag(DataSet(), "LImpresso", v); }
void TDocumentosFiscais::SetEmitida(bool v) { DefinirFlag(DataSet(), "emitida", v); }
void TDocumentosFiscais::SetIs_nf_servico(bool v) { DefinirFlag(DataSet(), "is_nf_servico", v); }
void TDocumentosFiscais::SetTipopreconfentrada(bool v) { DefinirFlag(DataSet(), "tipopreconfentrada", v); }
void TDocumentosFiscais::SetLromaneio_impresso(bool v) { DefinirFlag(DataSet(), "lromaneio_impresso", v); }
void TDocumentosFiscais::SetTotalizado(bool v) { DefinirFlag(DataSet(), "totalizado", v); }
// These three take a Variant, so a null can be passed on to the field, which the string setters
// cannot do.
void TDocumentosFiscais::SetACodEmpresa(const rtl::Variant& v) { DataSet().FieldByName("ACodEmpresa").SetValue(v); }
void TDocumentosFiscais::SetSEstacao(const rtl::Variant& v) { DataSet().FieldByName("SEstacao").SetValue(v); }
void TDocumentosFiscais::SetSetor_ID(const rtl::Variant& v) { DataSet().FieldByName("Setor_ID").SetValue(v); }
void TDocumentosFiscais::SetVolumes(std::int32_t v) { DataSet().FieldByName("Volumes").SetAsInteger(v); }
void TDocumentosFiscais::SetNnumero(std::int32_t v) { DataSet().FieldByName("nnumero").SetAsInteger(v); }
void TDocumentosFiscais::SetSelo_fin(std::int32_t v) { DataSet().FieldByName("selo_fin").SetAsInteger(v); }
void TDocumentosFiscais::SetDVenda(rtl::TDateTime v) { DataSet().FieldByName("DVenda").SetAsDateTime(v); }

// Defines one setter for each name in the list. The name is used twice, in the method name and,
// through #nome, as the column name, so an entry must be spelled like its column: an entry Xyz
// would give SetXyz, writing to the column Xyz.
#define NOTAS_DEFINIR_SETTER(nome) \
    void TDocumentosFiscais::Set##nome(double v) { DataSet().FieldByName(#nome).SetAsFloat(v); }
NOTAS_COLUNAS_NUMERICAS(NOTAS_DEFINIR_SETTER)
#undef NOTAS_DEFINIR_SETTER

}  // namespace brevanto
