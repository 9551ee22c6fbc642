/*
 * Loads a sales order with its items, history, cheques and payments, and moves it through its
 * states: opening, cancelling, reopening, picking, checking and delivery. qryDados holds the
 * order; its scroll and close handlers run SeguirPedido, which keeps the child objects on the same
 * order. State changes follow one pattern: ask the gate (ExigirEtapa), change the status in a way
 * that fails if another station got there first, then touch receivables, stock and payments, and
 * write a history line. The static operations work in the transaction the caller passes, except
 * the WMS one, which opens and commits its own.
 */
#include "dmBaseRoderad.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "dmClientes.h"
#include "dmConnection.h"
#include "dmContasReceber.h"
#include "dmDocumentosFiscais.h"
#include "dmFormasPgto.h"
#include "dmFornecedores.h"
#include "dmItemsPedidoHist.h"
#include "dmRoderad_Cheques.h"
#include "dmRoderad_Items.h"
#include "dmRoderad_Pgtos.h"
#include "dmVendedores.h"
#include "ov_api/uBundle.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uSqlLiteral.h"
#include "ov_api/uString.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uAmbientePedidos.h"
#include "uConstantes.h"
#include "uConsultas.h"
#include "uEstoqueIntf.h"
#include "uGravadorTabela.h"
#include "uMD5Registro.h"
#include "uPersonalizacao.h"
#include "uPortaoPedido.h"
#include "uWmsServicosIntf.h"

namespace brevanto {

namespace {

// ---- vocabulary ----

struct TTipo {
    // The one-character code stored in the order's type column.
    char letra;
    // A distinct power of two for each type, so several types can be combined in one mask: 1 + 32
    // = 33 asks for 'V' and 'T' together.
    std::int32_t bit;
    // Short prefix put before the order number in messages and logs; it is empty for purchase
    // orders.
    const char* sigla;
    const char* descricao;
};

// Single source for type letters, mask bits and texts. A letter used in kOrdemBits must also be
// here, because AbrirPorNumero dereferences the result of AcharTipo without testing it.
constexpr std::array<TTipo, 8> kTipos = {{
    {'V', 1, "DAV", "DAV (Pedido)"},
    {'P', 2, "PV", "Pré-venda (Pedido)"},
    {'C', 4, "", "Pedido de Compra"},
    {'S', 8, "DAV-OS", "Ordem de Serviço (Pedido)"},
    {'O', 16, "DAV-ORC", "Orçamento (Pedido)"},
    {'T', 32, "DAT", "DAT (Pedido)"},
    {'R', 64, "SERV-OS", "Ordem de Serviço (Service)"},
    {'X', 128, "SERV-ORC", "Orçamento (Service)"},
}};

// The order in which AbrirPorNumero tests the type bits.
constexpr std::array<char, 8> kOrdemBits = {'V', 'T', 'P', 'C', 'S', 'O', 'R', 'X'};

// A status letter with its full text and a shorter one; the short text may be empty even though
// the status exists.
struct TStatus {
    char letra;
    const char* descricao;
    const char* abreviada;
};

// The order of the entries is visible outside, since LetrasDeStatus joins the letters in this
// sequence. 'D' and 'Y' have no short text, so DescricaoAbreviadaDoStatus gives an empty string
// for them just as it does for an unknown letter.
constexpr std::array<TStatus, 19> kStatus = {{
    {'C', "Cancelado", "Cancelado"},
    {'A', "Em aberto", "Em aberto"},
    {'G', "Ag. Aprovação", "Ag. aprovação"},
    {'D', "Aprovado", ""},
    {'S', "Aguardando separação", "Ag. separação"},
    {'O', "Em separação", "Em separação"},
    {'F', "Aguardando conferência", "Ag. conferência"},
    {'R', "Em conferência", "Em conferência"},
    {'I', "Aguardando análise", "Ag. análise"},
    {'P', "Aguardando pagamento", "Ag. pagamento"},
    {'E', "Aguardando envio p/ transportadora", "Ag. envio transp."},
    {'T', "Enviado p/ transportadora", "Enviado p/ transp."},
    {'N', "Concluído", "Concluído"},
    {'L', "Aguardando cancelamento", "Ag. cancelamento"},
    {'H', "Aguardando alteração", "Ag. alteração"},
    {'X', "Baixando no caixa", "Baixando no cx"},
    {'B', "Baixado", "Baixado"},
    {'Y', "Aguardando pagamento dos serviços", ""},
    {'U', "Aguardando unificação", "Ag. unificação"},
}};

// Trims first so that a padded column value such as "V " still matches. An empty value, more than
// one character or an unknown letter gives nullptr, which callers must test. The pointer refers to
// the constant table, so it stays valid and is not to be freed.
const TTipo* AcharTipo(std::string_view tipo) {
    const std::string t = rtl::Trim(tipo);
    if (t.size() != 1) return nullptr;
    for (const TTipo& x : kTipos)
        if (x.letra == t[0]) return &x;
    return nullptr;
}

// Same lookup rules as AcharTipo, on the status table: trimmed, exactly one character, nullptr
// when nothing matches.
const TStatus* AcharStatus(std::string_view status) {
    const std::string s = rtl::Trim(status);
    if (s.size() != 1) return nullptr;
    for (const TStatus& x : kStatus)
        if (x.letra == s[0]) return &x;
    return nullptr;
}

// Open orders: these statuses, types V and P, a payment method that is not cash.
const char* const kStatusEmAberto = "'U','P','S','O','F','R','X'";

// Booleans are stored as the letters 'T' and 'F'; GetLfaturado and GetBloqueado read them back by
// comparing with "T".
std::string Flag(bool v) { return v ? "T" : "F"; }

// The field of the current order, Null when there is none.
rtl::Variant ChaveAtual(db::TDataSet& ds, const char* campo) {
    if (!ds.Active() || ds.IsEmpty()) return rtl::Variant::Null();
    return ds.FieldByName(campo).Value();
}

// A traced call on the process-wide logger, closed on every way out.
class TRastro {
public:
    // Enter is paired with the Leave in the destructor, so the trace nesting stays balanced even
    // when the traced routine throws.
    explicit TRastro(const std::string& rotina) { core::GetLogger()->Enter(rotina); }
    ~TRastro() {
        // The destructor may run while another exception is unwinding the stack, and a second one
        // leaving it would end the program. A logging error is therefore swallowed here.
        try {
            core::GetLogger()->Leave();
        } catch (...) {
        }
    }
    // A copy would call Leave a second time for a single Enter.
    TRastro(const TRastro&) = delete;
    TRastro& operator=(const TRastro&) = delete;
};

void Debug(const std::string& texto) { core::GetLogger()->Debug(texto); }

// A lost race can reach a dataset save in two forms, an update conflict from the database or
// EUpdateFailed. Both must count as "another station got there first", so callers that save
// through qryDados test with this function rather than with IsUpdateConflict alone.
bool EhConflito(const db::EDatabaseError& e) {
    return e.IsUpdateConflict() || dynamic_cast<const db::EUpdateFailed*>(&e) != nullptr;
}

// The type matters because status 'P' reads differently on a quote: with type "O" the sentence
// ends in "Aguardando aprovação", with type "V" in "Aguardando pagamento".
std::string MensagemForaDoEstado(const std::string& status, const std::string& tipo) {
    const bool orcamento = tipo == "O" || tipo == "X";
    return rtl::Format("O Pedido/OS informado não está %s", TBaseRoderad::DescricaoDoStatus(status, orcamento));
}

// Runs a status-driven statement (one changing the order only when it is in the
// expected status); a lock held by another station counts as "not in that state".
std::int64_t ExecutarPorStatus(db::Statement& st, const std::string& mensagem) {
    // Only an update conflict is translated; other database errors go on unchanged. An order in
    // the wrong status raises nothing here: the statement simply touches no row, and the caller
    // has to look at the returned count.
    try {
        st.Execute();
    } catch (const db::EDatabaseError& e) {
        if (e.IsUpdateConflict()) throw rtl::Exception(mensagem);
        throw;
    }
    return st.RowsAffected();
}

// A stock sector as staff know it: its name, or its number when it has none.
std::string NomeDoSetor(db::Database& banco, db::Transaction& transacao, std::int32_t setor) {
    db::Statement st(banco, transacao, "select nome from setores_emp where id = :id");
    st.SetParam("id", setor);
    st.Open();
    // A missing sector row and a blank name end the same way, with the number used as the name.
    std::string nome = st.Fetch() ? rtl::Trim(st.AsString(0)) : std::string();
    st.Close();
    return nome.empty() ? rtl::IntToStr(setor) : nome;
}

}  // namespace

// ---------------------------------------------------------------- construction

TBaseRoderad::TBaseRoderad(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

// The handlers capture this and lead to SeguirPedido, which uses the child objects. They are
// detached before the children go, because closing qryDados later would otherwise call back into a
// half-destroyed object.
TBaseRoderad::~TBaseRoderad() {
    qryDados.AfterScroll = nullptr;
    qryDados.AfterClose = nullptr;
    qryDados.OnUpdateRecord = nullptr;
    pgtos_.reset();
    cheques_.reset();
    items_.reset();
    itemsHist_.reset();
    vendedores_.reset();
    transportadora_.reset();
    clientes_.reset();
}

// Wires the dataset and creates the child objects; runs once, from the constructor. The handlers
// are installed before the children exist, which works because SeguirPedido returns at once while
// items_ is null.
void TBaseRoderad::Montar() {
    gravador_ = std::make_unique<TGravadorTabela>("RODERAD", rtl::Variant("ID"), "ID");
    qryDados.SelectList = "*";
    qryDados.FromClause = "RODERAD";
    qryDados.AfterOpen = [this](db::TDataSet& ds) {
        // Fields are looked up with FindField, so a result set lacking one of them just goes
        // without its format or handler.
        if (db::TField* f = ds.FindField("cliente_id")) {
            f->SetDisplayFormat("00000");
            // Changing the customer on the order moves the customer object at once, without
            // waiting for a save or scroll. It acts only if GetClientes has already created that
            // object.
            f->OnChange = [this](db::TField& campo) {
                if (clientes_) clientes_->Localizar(campo.Value());
            };
        }
        if (db::TField* f = ds.FindField("numero")) f->SetDisplayFormat("000000");
        if (db::TField* f = ds.FindField("valorpedido")) f->SetDisplayFormat("##,###,##0.00");
    };
    // The steps are ordered: insertion defaults first, then the digest, then the write. Computing
    // the digest before the defaults would leave it describing a row different from the one
    // stored.
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind tipo, db::TUpdateAction& acao) {
        if (tipo == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "RODERAD");
        if (db::TField* md5 = ds.FindField("md5")) md5->SetNewValue(CalcularMD5(ds));
        gravador_->Gravar(ds, tipo, acao);
    };
    // Moving to another row and closing the dataset share one routine, which tells the two cases
    // apart by looking at qryDados itself.
    qryDados.AfterScroll = [this](db::TDataSet&) { SeguirPedido(); };
    qryDados.AfterClose = [this](db::TDataSet&) { SeguirPedido(); };

    items_ = std::make_unique<TRoderad_Items>(Database(), Transaction());
    itemsHist_ = std::make_unique<TItemsPedidoHist>(Database(), Transaction());
    cheques_ = std::make_unique<TRoderad_Cheques>(Database(), Transaction());
    pgtos_ = std::make_unique<TRoderad_Pgtos>(Database(), Transaction());
    // With a connection at hand the children are opened for order -1, an id chosen to match no
    // order, so they are active but empty until an order is loaded. Without a database or
    // transaction they stay closed.
    if (Database() && Transaction()) {
        items_->AbrirPorPedido(-1, rtl::Variant::Null());
        itemsHist_->AbrirPorPedido(-1, rtl::Variant::Null());
        cheques_->AbrirPorPedido(-1, rtl::Variant::Null());
        pgtos_->AbrirPorPedido(-1, rtl::Variant::Null());
    }
}

// Brings the dependent objects in line with the current row of qryDados. The four detail objects
// are reopened on each call, so code that walks many rows should suspend the handlers first, as
// AbrirPorNumero does.
void TBaseRoderad::SeguirPedido() {
    // Testing items_ alone stands for all four detail objects, which Montar creates together. The
    // customer, carrier and salesperson are created on demand and need a test each.
    if (!items_) return;
    if (!qryDados.Active()) {
        items_->Close();
        itemsHist_->Close();
        cheques_->Close();
        pgtos_->Close();
        if (clientes_) clientes_->Close();
        if (transportadora_) transportadora_->Close();
        if (vendedores_) vendedores_->Close();
        return;
    }
    const bool vazio = qryDados.IsEmpty();
    // An open but empty dataset has no id to read, so 0 is used and the details open empty instead
    // of keeping the previous order's rows.
    const rtl::Variant id = vazio ? rtl::Variant(0) : rtl::Variant(qryDados.FieldByName("id").AsInteger());
    items_->AbrirPorPedido(id, rtl::Variant::Null());
    itemsHist_->AbrirPorPedido(id, rtl::Variant::Null());
    cheques_->AbrirPorPedido(id, rtl::Variant::Null());
    pgtos_->AbrirPorPedido(id, rtl::Variant::Null());
    // The lookups move only if someone has already asked for them; otherwise no query is spent.
    // ChaveAtual passes Null when the dataset is empty.
    if (clientes_) clientes_->Localizar(ChaveAtual(qryDados, "cliente_id"));
    if (transportadora_) transportadora_->Localizar(ChaveAtual(qryDados, "transp_id"));
    if (vendedores_) vendedores_->Localizar(ChaveAtual(qryDados, "vendedor_id"));
}

// Created on first use and placed on the customer of the current order; from then on SeguirPedido
// and the field's OnChange keep it in step. The object belongs to this instance, so the reference
// must not outlive it.
TClientes& TBaseRoderad::GetClientes() {
    if (!clientes_) {
        clientes_ = std::make_unique<TClientes>(Database(), Transaction());
        clientes_->Localizar(ChaveAtual(qryDados, "cliente_id"));
    }
    return *clientes_;
}

// Same on-demand scheme as GetClientes, keyed by transp_id. Only SeguirPedido repositions it, so a
// change of transp_id during editing does not move it by itself.
TFornecedores& TBaseRoderad::GetTransportadora() {
    if (!transportadora_) {
        transportadora_ = std::make_unique<TFornecedores>(Database(), Transaction());
        transportadora_->Localizar(ChaveAtual(qryDados, "transp_id"));
    }
    return *transportadora_;
}

// Same on-demand scheme, keyed by vendedor_id and likewise repositioned only by SeguirPedido.
TVendedores& TBaseRoderad::GetVendedores() {
    if (!vendedores_) {
        vendedores_ = std::make_unique<TVendedores>(Database(), Transaction());
        vendedores_->Localizar(ChaveAtual(qryDados, "vendedor_id"));
    }
    return *vendedores_;
}

// ---------------------------------------------------------------- opening

bool TBaseRoderad::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    // Conditions accumulate in WhereList, so it is emptied before each new search; RebuildSQL must
    // then run before Open for the new conditions to take effect.
    qryDados.WhereList.Clear();
    if (rtl::VarIsNullOrEmpty(chave))
        qryDados.WhereList.Add("id is null");
    else
        qryDados.WhereList.Add("id = " + core::SqlNumber(rtl::VarToStr(chave)));
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

// Both arguments are ignored: the result is the full list of orders of the current company.
bool TBaseRoderad::AbrirLista(const std::string&, std::int32_t) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    auto criteria = core::CriteriaFactory().NewCriteria();
    criteria->Add(core::Restricoes().Eq("acodempresa", rtl::Variant(ambiente::EmpresaAtual())));
    qryDados.WhereList.Add(criteria->WhereText());
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

// Asks the database directly through a separate query, so the order currently open in qryDados is
// left as it is.
bool TBaseRoderad::Existe(const rtl::Variant& chave) {
    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    consulta->SQL().SetText("select count(*) from pedidos where id = :id");
    consulta->ParamByName("id").SetValue(chave);
    consulta->Open();
    return consulta->Fields()[0].AsInteger() > 0;
}

// Opens the order with this number in the current company, limited to the types whose bits are
// set. When several match, the cursor ends on the one with the highest id, though the dataset
// still holds all of them. Returns false when there is none.
bool TBaseRoderad::AbrirPorNumero(std::int32_t numero, std::int32_t bitsTipo) {
    // The search below scrolls through the rows, and each step would reopen the details of an
    // order nobody wants. The handlers are set aside meanwhile and SeguirPedido is called once at
    // the end.
    const auto seguir = qryDados.AfterScroll;
    const auto fechar = qryDados.AfterClose;
    qryDados.AfterScroll = nullptr;
    qryDados.AfterClose = nullptr;
    // Puts the handlers back on each way out, including the early return and an exception from
    // Open. It is built after they are cleared, from the copies taken before.
    struct Restaurar {
        TqvIBQuery& q;
        decltype(q.AfterScroll) s, f;
        ~Restaurar() {
            q.AfterScroll = s;
            q.AfterClose = f;
        }
    } restaurar{qryDados, seguir, fechar};

    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("NUMERO = " + core::QuotedSqlStr(rtl::IntToStr(numero)) + " ");
    std::string letras;
    // Builds the list of letters from the mask: 33 (1 + 32) gives 'V','T'. A mask of 0 leaves the
    // list empty, and then no type condition is added, so orders of any type match.
    for (char letra : kOrdemBits) {
        const TTipo* t = AcharTipo(std::string(1, letra));
        if (bitsTipo & t->bit) {
            if (!letras.empty()) letras += ",";
            letras += std::string("'") + letra + "'";
        }
    }
    if (!letras.empty()) qryDados.WhereList.Add("tipo in (" + letras + ")");
    qryDados.WhereList.Add("acodempresa = " + core::QuotedSqlStr(ambiente::EmpresaAtual()));
    qryDados.RebuildSQL();
    qryDados.Open();
    if (qryDados.IsEmpty()) return false;
    // A number given twice: the most recent order.
    std::int32_t maior = qryDados.FieldByName("id").AsInteger();
    // The row position is remembered along with the id because the cursor has to return there.
    // With ids 40, 57, 51 the loop ends with maior 57 and linhaMaior 1, and First followed by one
    // Next lands on 57.
    std::int32_t linha = 0, linhaMaior = 0;
    for (qryDados.First(); !qryDados.Eof(); qryDados.Next(), ++linha)
        if (qryDados.FieldByName("id").AsInteger() > maior) {
            maior = qryDados.FieldByName("id").AsInteger();
            linhaMaior = linha;
        }
    qryDados.First();
    for (std::int32_t i = 0; i < linhaMaior; ++i) qryDados.Next();
    // The handlers are still detached at this point, so the details must be loaded explicitly, now
    // that the cursor is on its final row.
    SeguirPedido();
    return true;
}

// The work is done on a separate object that loads the order by id, so this instance's dataset
// still shows the values from before the cancellation until it is read again. An order must be
// open, since its id is read here.
void TBaseRoderad::Cancelar() { CancelarPedido(GetID(), false, *Database(), *Transaction()); }

// Joins one line per item in the order of the items dataset. It moves that dataset's cursor and
// leaves it at the end.
std::shared_ptr<core::IStringBuilder> TBaseRoderad::GetDescricoesServico() {
    auto sb = core::TStringBuilder::Create();
    for (items_->First(); !items_->Eof(); items_->Next()) sb->AppendLine(items_->GetDescr_Servico());
    return sb;
}

// ---------------------------------------------------------------- vocabulary

std::string TBaseRoderad::SiglaTipo() { return SiglaDoTipo(GetTipo()); }
// Tests the dataset first so that messages can be built with no order loaded; the text is then
// empty.
std::string TBaseRoderad::DescricaoTipo() {
    return qryDados.Active() && !qryDados.IsEmpty() ? DescricaoDoTipo(GetTipo()) : std::string();
}

// An unknown or empty type gives an empty string rather than an error, the same result a purchase
// order gives.
std::string TBaseRoderad::SiglaDoTipo(std::string_view tipo) {
    const TTipo* t = AcharTipo(tipo);
    return t ? t->sigla : "";
}

std::string TBaseRoderad::DescricaoDoTipo(std::string_view tipo) {
    const TTipo* t = AcharTipo(tipo);
    return t ? t->descricao : "";
}

// The quote flag changes one status only: 'P' becomes "Aguardando aprovação" instead of
// "Aguardando pagamento". Unknown letters give an empty string.
std::string TBaseRoderad::DescricaoDoStatus(std::string_view status, bool orcamento) {
    const TStatus* s = AcharStatus(status);
    if (!s) return {};
    if (s->letra == 'P' && orcamento) return "Aguardando aprovação";
    return s->descricao;
}

// Gives the letters in table order, "CAGDSOFRIPETNLHXBYU".
std::string TBaseRoderad::LetrasDeStatus() {
    std::string r;
    for (const TStatus& s : kStatus) r += s.letra;
    return r;
}

std::string TBaseRoderad::DescricaoAbreviadaDoStatus(std::string_view status) {
    const TStatus* s = AcharStatus(status);
    return s ? s->abreviada : "";
}

// ---------------------------------------------------------------- digest and history

std::string TBaseRoderad::GetMD5() { return CalcularMD5(qryDados); }

// Works on whatever dataset it receives, so the update handler can digest the row being written
// while GetMD5 digests the current one.
std::string TBaseRoderad::CalcularMD5(db::TDataSet& dataSet) { return TMD5Registro::Roderad(dataSet); }

// Resolves a number to one id within the current company. If the number was given twice the
// highest id wins, the same choice AbrirPorNumero makes. No match gives an empty optional, not an
// error.
std::optional<std::int32_t> TBaseRoderad::IdPorNumero(const std::string& tipo, std::int32_t numero, db::Database& banco,
                                                      db::Transaction& transacao) {
    db::Statement st(banco, transacao,
                     "select first 1 id from pedidos where tipo = :tipo and numero = :numero and acodempresa = "
                     ":acodempresa order by id desc");
    st.SetParam("tipo", tipo);
    st.SetParam("numero", numero);
    st.SetParam("acodempresa", ambiente::EmpresaAtual());
    st.Open();
    std::optional<std::int32_t> id;
    if (st.Fetch()) id = st.AsInteger(0);
    st.Close();
    return id;
}

// Adds one history line to an order, identified by id or by type and number. With porId true the
// type is not used, which is why such callers pass a blank. An empty status records the order's
// present one, and user -1 means the logged-in user. The line belongs to the caller's transaction.
void TBaseRoderad::RegistrarHistorico(bool porId, const std::string& tipo, std::int32_t idOuNumero,
                                      const std::string& texto, const std::string& status, std::int32_t usuario,
                                      db::Database& banco, db::Transaction& transacao) {
    std::string observacoes = texto;
    // Drops a single trailing line break, as left by text boxes and string builders: "abc\r\n" is
    // stored as "abc". Further breaks before it stay.
    if (rtl::EndsStr("\r\n", observacoes)) observacoes.resize(observacoes.size() - 2);
    // The insert takes its row from the order itself, which lets coalesce fall back to the order's
    // own status when the parameter is null. It also means a nonexistent id inserts nothing
    // instead of leaving a line without an order.
    std::string sql =
        "insert into roderad_hist\r\n"
        "(pedido_id, data_hora, observacoes, status, usuario_id)\r\n"
        "select id, current_timestamp, :observacoes, coalesce(cast(:status as char(1)), status), :usuario_id\r\n";
    sql += "from pedidos where id = :id";
    // By number: the one order of the current company with it.
    std::int32_t id = idOuNumero;
    if (!porId) {
        const std::optional<std::int32_t> achado = IdPorNumero(tipo, idOuNumero, banco, transacao);
        if (!achado) throw core::ERecNotFoundError("Pedido/OS não encontrado");
        id = *achado;
    }
    // The statement is cached and reused, so values from an earlier call may still be in it; each
    // parameter has to be set every time.
    db::Statement& st = banco.CachedStatement(transacao, sql);
    st.SetParam("observacoes", observacoes);
    st.SetParam("status", status.empty() ? rtl::Variant::Null() : rtl::Variant(status));
    st.SetParam("usuario_id", usuario == -1 ? ambiente::UsuarioLogado() : usuario);
    st.SetParam("id", id);
    st.Execute();
    // Zero rows means the select found no order with that id, so the missing order is reported
    // rather than passed over.
    if (st.RowsAffected() < 1) throw core::ERecNotFoundError("Pedido/OS não encontrado");
}

// Queues one entry for the picking process, marked as not processed ('F'). Item and product may be
// absent; an empty variant is turned into a real SQL null so the columns never receive an empty
// text.
void TBaseRoderad::RegistrarFilaSeparacao(std::int32_t pedidoId, const rtl::Variant& itemId,
                                          const rtl::Variant& acodproduto, double qtde, const std::string& tipo,
                                          const std::string& opType, const std::string& status, db::Database& banco,
                                          db::Transaction& transacao) {
    db::Statement& st =
        banco.CachedStatement(transacao,
                              "insert into tbl_itens_separacao \r\n"
                              "(pedido_id, item_id, acodproduto, qtde, tipo, op_type, processado, status)\r\n"
                              "values (:pedido_id, :item_id, :acodproduto, :qtde, :tipo, :op_type, 'F', :status)");
    st.SetParam("pedido_id", pedidoId);
    st.SetParam("item_id", rtl::VarIsNullOrEmpty(itemId) ? rtl::Variant::Null() : itemId);
    st.SetParam("acodproduto", rtl::VarIsNullOrEmpty(acodproduto) ? rtl::Variant::Null() : acodproduto);
    st.SetParam("qtde", qtde);
    st.SetParam("tipo", tipo);
    st.SetParam("op_type", opType);
    st.SetParam("status", status);
    st.Execute();
}

// ---------------------------------------------------------------- state operations

void TBaseRoderad::AlterarStatus(const std::string& status) {
    qryDados.Refresh();
    qryDados.Edit();
    SetStatus(status);
    // The modify counter goes up by one with each status change made here or in TrocarStatus, so
    // it differs afterwards even if the status later returns to an earlier value.
    db::TField& modify = qryDados.FieldByName("modify");
    modify.SetAsInteger(modify.AsInteger() + 1);
    Gravar();
}

// Changes the status only if the row is still as this object loaded it. There is deliberately no
// Refresh: reading the row again would adopt another station's change and hide the conflict. The
// parameter esperado only words the refusal; the caller must have checked that it is the loaded
// status.
void TBaseRoderad::TrocarStatus(const std::string& esperado, const std::string& novo) {
    // Read before the edit begins, so that the handler below does not depend on the state the
    // dataset is in after a failure.
    const std::string tipo = GetTipo();
    try {
        qryDados.Edit();
        SetStatus(novo);
        db::TField& modify = qryDados.FieldByName("modify");
        modify.SetAsInteger(modify.AsInteger() + 1);
        Gravar();
    } catch (const db::EDatabaseError& e) {
        // Both the open edit and the change already queued must be dropped, otherwise the refused
        // status would remain in the dataset and could go out with the next save.
        if (qryDados.State() == db::dsEdit) qryDados.Cancel();
        qryDados.CancelUpdates();
        // Losing the race becomes EEstadoPedidoInesperado with a sentence about the state; any
        // other database error keeps its own type.
        if (EhConflito(e)) throw EEstadoPedidoInesperado(MensagemForaDoEstado(esperado, tipo));
        throw;
    }
}

// Cancels an order in the caller's transaction: checks first, then the status, then receivables,
// stock or reservations, payments, history and system log. An exception midway leaves the earlier
// steps pending in that transaction, so the caller must roll back. permitirBaixado allows an order
// with status 'B', which is otherwise refused.
void TBaseRoderad::CancelarPedido(std::int32_t pedidoId, bool permitirBaixado, db::Database& banco,
                                  db::Transaction& tx) {
    TRastro rastro(rtl::Format("TBaseRoderad.CancelarPedido(%d, %s)", pedidoId, permitirBaixado ? "True" : "False"));
    // A private object on the caller's connection and transaction, so the reads see the caller's
    // own uncommitted changes and no dataset on screen is disturbed.
    TBaseRoderad pedido(&banco, &tx);
    if (!pedido.Localizar(pedidoId))
        throw core::ERecNotFoundError(rtl::Format("%s não cadastrado(a)!", pedido.DescricaoTipo()));
    // These copies are taken before TrocarStatus writes 'C' to the dataset. The stock return and
    // the refusal messages below still need the original status.
    const std::string status = rtl::Trim(pedido.GetStatus());
    const std::string tipo = rtl::Trim(pedido.GetTipo());
    const std::string descricao = pedido.DescricaoTipo();
    if (status == "B" && !permitirBaixado)
        throw core::EValidationError(rtl::Format("Não é possível Cancelar um(a) %s já baixado(a)", descricao));
    if (tipo == "C") throw core::EValidationError("Cancelamento de Pedido de Compra não implementado");
    if (status == "C") throw core::EValidationError(rtl::Format("Este(a) %s já está cancelado(a).", descricao));
    // The gate, on the row read again under its lock: what it refuses (an
    // approved quote, a status reached meanwhile) is said in its words.
    // A row another station's change holds: that station goes on, this one
    // changes nothing (the state operations' own refusal).
    if (!(permitirBaixado && status == "B")) {
        try {
            ExigirEtapa(TEtapaPedido::Cancelar, pedidoId, banco, tx);
        } catch (const EPedidoEmUsoNaPorta&) {
            throw EEstadoPedidoInesperado(MensagemForaDoEstado(status, tipo));
        }
    }

    // A receivable already paid stops the cancellation before anything changes.
    TContasReceber::VerificarTitulosBaixados(pedidoId, descricao, banco, tx);

    // The status goes first: of two stations cancelling (or otherwise changing)
    // the order at once, only the one whose status change reaches the row goes on.
    Debug(rtl::Format("Alterando o status do %s p/ 'C'... (Pedido Id: %d)", descricao, pedidoId));
    // The save succeeds only against the status read above. From here on the row carries 'C', so a
    // second cancellation is refused by the checks at the top.
    pedido.TrocarStatus(status, "C");

    try {
        // Receivables can be held by another station even though the order row was won. Such a
        // conflict is reported with the same sentence as a conflict on the order.
        TContasReceber::CancelarTitulosDoPedido(pedidoId, banco, tx);
    } catch (const db::EDatabaseError& e) {
        if (e.IsUpdateConflict()) throw EEstadoPedidoInesperado(MensagemForaDoEstado(status, tipo));
        throw;
    }

    // The invoiced flag decides which stock action applies: invoiced orders have their quantities
    // given back, the others only have their reservations released.
    if (pedido.GetLfaturado()) {
        Debug(rtl::Format("Retornando o estoque pelo(a) %s... (Pedido Id: %d)", descricao, pedidoId));
        // The earlier status is passed along because the row already says 'C' by now, and the
        // stock return depends on what the order was before.
        RetornarEstoqueDoPedido(pedidoId, banco, tx, &status);
    } else {
        Debug(rtl::Format("Cancelando as reservas de estoque... (Pedido Id: %d)", pedidoId));
        auto produtos = ambiente::CriarProdutos(&banco, &tx, true);
        produtos->CancelarReservasDoPedido(pedidoId);
    }

    Debug(rtl::Format("Excluindo os pagamentos do(a) %s... (Pedido Id: %d)", descricao, pedidoId));
    TRoderad_Pgtos& pgtos = pedido.Pgtos();
    // Each deletion shrinks the set, so the loop ends when it is empty and no Next is needed.
    pgtos.First();
    while (!pgtos.IsEmpty()) pgtos.Delete();

    Debug(rtl::Format("Registando o cancelamento no histórico do(a) %s... (Pedido Id: %d)", descricao, pedidoId));
    RegistrarHistorico(true, " ", pedidoId, rtl::Format("%s CANCELADO(A)", rtl::AnsiUpperCase(descricao)), "C",
                       ambiente::UsuarioLogado(), banco, tx);

    // The id and the number are padded to ten digits: order 1234 of type 'V' appears as
    // DAV0000001234.
    std::string linha = rtl::Format("%s Cancelado: ID: ", descricao) + rtl::FormatFloat("0000000000", pedidoId) +
                        "  /  " + "Numero:" + rtl::Format("%s%.10d", pedido.SiglaTipo(), pedido.GetNUMERO()) + "  /  " +
                        "Cliente: " + pedido.GetNomeCliente() + "  /  " +
                        "Emissão: " + rtl::FormatDateTime("dd/mm/yyyy", pedido.GetDataemissao()) + "  /  " +
                        "Valor: " + rtl::FormatFloat(",0.00", pedido.GetValorPedido());
    // Cuts the line to a length of 200 with a UTF-8 aware function, so that a long customer name
    // cannot leave half an accented letter at the end.
    linha = rtl::Utf8Left(linha, 200);
    // Written with the caller's transaction, so the log line is kept or undone together with the
    // cancellation itself.
    ambiente::GravarLogSistemaNaTransacao(linha, 6, tx);

    Debug(rtl::Format("%s cancelado(a) com sucesso... (Pedido Id: %d)", descricao, pedidoId));
}

// Tells which types hold stock reservations. Quotes of either kind and purchase orders are left
// out, so Estornar does not reserve anything for them.
bool TBaseRoderad::TipoReservaEstoque(std::string_view tipo) {
    const std::string t = rtl::Trim(tipo);
    return t == TTiposRoderad::DAV() || t == TTiposRoderad::PreVenda() || t == TTiposRoderad::OSPedido() ||
           t == TTiposRoderad::DAT() || t == TTiposRoderad::OSService();
}

// Checks a reopening without changing anything. Orders in status 'A' and orders merged into
// another are refused in both modes; the tests on status 'B' and on fiscal documents apply only
// when baixado is false.
void TBaseRoderad::ValidarEstorno(bool baixado) {
    if (qryDados.IsEmpty()) throw core::ERecNotFoundError("Pedido/OS não cadastrado!");
    const std::string status = rtl::Trim(GetStatus());
    if (status == "A") throw core::EValidationError("Não é possível estornar um Pedido/OS já em aberto");
    // An order a merge took into another one stays as the merge left it: its
    // goods are that order's now, and the clerk is told which one.
    {
        // The condition u.pedido_id <> :id skips a record in which the order is its own
        // destination, so the order that received a merge can still be reopened; only one whose
        // items went elsewhere is stopped.
        db::Statement st(*Database(), *Transaction(),
                         "select first 1 d.tipo, d.numero from roderad_unificados u inner join roderad d on (d.id = "
                         "u.pedido_id) where u.pedido_id_orig = :id and u.pedido_id <> :id order by u.id");
        st.SetParam("id", GetID());
        st.Open();
        if (st.Fetch()) {
            // The values are copied out before the statement is closed, because the message is
            // built afterwards.
            const std::string tipo = rtl::Trim(st.AsString(0));
            const std::int32_t numero = st.AsInteger(1);
            st.Close();
            throw core::EValidationError(rtl::Format(
                "Não é possível estornar este pedido: ele foi unificado no %s Nº %.10d, que ficou com os seus itens.",
                SiglaDoTipo(tipo), numero));
        }
        st.Close();
    }
    // From here on only the ordinary reopening is concerned; undoing a finalisation has passed all
    // its checks.
    if (baixado) return;
    if (status == "B") throw core::EValidationError("Não é possível estornar um Pedido/OS já baixado");
    // A fiscal document linked to the order blocks the reopening, and its number goes into the
    // message so the clerk can find it.
    TDocumentosFiscais notas(Database(), Transaction());
    if (notas.AbrirPorPedido(GetID()))
        throw rtl::Exception("Não é possivel estornar um Pedido/OS que tenha gerado uma nota fiscal N° '" +
                             notas.GetDocumento() + "'. " + "\r" +
                             " Por favor, exclua a nota ou faça outro pedido e tente novamente");
}

// Reopens an order. With baixado true it goes back to 'P' and the gate is not asked; otherwise it
// goes back to 'A' after the gate agrees on etapa. Receivables and payments are then deleted, the
// invoicing fields cleared and the stock side put right. All but the system log line uses this
// object's transaction, and the caller decides the commit.
void TBaseRoderad::Estornar(bool baixado, TEtapaPedido etapa) {
    ValidarEstorno(baixado);
    // The gate, on the row read again under its lock (a reopening acts on a
    // finalised order only).
    if (!baixado) {
        try {
            ExigirEtapa(etapa, GetID(), *Database(), *Transaction());
        } catch (const EPedidoEmUsoNaPorta&) {
            throw EEstadoPedidoInesperado(MensagemForaDoEstado(rtl::Trim(GetStatus()), GetTipo()));
        }
    }
    // Id, status and description are copied before the status changes: the description words the
    // log, and the old status is what the stock return must judge by.
    const std::int32_t id = GetID();
    const std::string status = rtl::Trim(GetStatus());
    const std::string novo = baixado ? "P" : "A";
    const std::string descricao = DescricaoTipo();

    // Claim the order first: a station that finds it in another state (or being
    // changed by another station) changes nothing and logs nothing.
    TrocarStatus(status, novo);

    std::string linha = rtl::Format("%s Estornado: ID: ", descricao) + rtl::IntToStr(id) + "  /  " +
                        "Numero: " + rtl::IntToStr(GetNUMERO()) + "  /  " + "Cliente: " + GetNomeCliente() + "  /  " +
                        "Emissão: " + qryDados.FieldByName("dataemissao").AsString() + "  /  " +
                        "Valor: " + rtl::FormatFloat("##,###,##0.00", GetValorPedido());
    // This log call receives the database and not the transaction, unlike the one used for
    // cancelling. It comes after TrocarStatus so that a station which lost the race leaves no log
    // line.
    ambiente::GravarLogSistemaTransacaoPropria(*Database(), rtl::Utf8Left(linha, 200), 5);

    TContasReceber::ExcluirTitulosDoPedido(id, *Database(), *Transaction());

    // Deletes the payments directly in the table, behind the back of the payments object; that is
    // why pgtos_ is reopened further down, or it would still show the deleted rows.
    db::Statement delPgtos(*Database(), *Transaction(), "delete from roderad_pgtos where pedido_id = :pedido_id");
    delPgtos.SetParam("pedido_id", id);
    delPgtos.Execute();

    // A second save on the same row, after the status was won: the invoiced flag and the link to
    // the fiscal document must go, since both described the order before it was reopened.
    qryDados.Edit();
    SetLfaturado(false);
    SetNota_id(rtl::Variant::Null());
    Gravar();
    pgtos_->AbrirPorPedido(id, rtl::Variant::Null());

    // The document type of the payment method chooses the path: "F" gives the stock back, any
    // other releases the reservations and, for types that hold them, reserves again.
    if (TFormasPgto::TipoDocDaForma(GetFormaPgto(), *Database(), *Transaction()) == "F") {
        RetornarEstoqueDoPedido(id, *Database(), *Transaction(), &status);
    } else {
        auto produtos = ambiente::CriarProdutos(Database(), Transaction(), true);
        // The old reservations are released before new ones are made; otherwise the order would
        // compete with its own reserved quantities when stock is checked.
        produtos->CancelarReservasDoPedido(id);
        // Only the types that hold reservations take them again (a quote holds none).
        if (TipoReservaEstoque(GetTipo())) {
            try {
                // The second argument is the negated customer setting: a customer allowed to
                // reserve without a stock check passes false here.
                produtos->ReservarPeloPedido(id, !personalizacao::ReservaSemValidarEstoque(ambiente::CodCliente()),
                                             false);
            } catch (const EEstoqueInsuficiente& e) {
                // The clerk knows the order by its number and the sector by its name.
                throw EEstoqueInsuficiente(
                    rtl::Format("Não é possível estornar o %s Nº %.6d: não há quantidade suficiente do produto %s "
                                "no setor %s para reservá-lo novamente.",
                                SiglaDoTipo(GetTipo()), GetNUMERO(), e.Produto(),
                                NomeDoSetor(*Database(), *Transaction(), produtos->SetorDasReservas())),
                    e.Produto());
            }
        }
    }

    RegistrarHistorico(true, " ", id, rtl::Format("%s ESTORNADO(A)", rtl::AnsiUpperCase(descricao)), novo, -1,
                       *Database(), *Transaction());
}

// For callers that have not changed the status themselves: the null pointer makes the row's stored
// status decide.
void TBaseRoderad::RetornarEstoque(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao) {
    RetornarEstoqueDoPedido(pedidoId, banco, transacao, nullptr);
}

// Puts the quantities of an order back into stock, one movement per product, but only when the
// deciding status is 'U'; in any other status it returns without doing anything. statusEncontrado
// is for callers that have already overwritten the status in this transaction.
void TBaseRoderad::RetornarEstoqueDoPedido(std::int32_t pedidoId, db::Database& banco, db::Transaction& tx,
                                           const std::string* statusEncontrado) {
    rtl::Variant setor;
    std::int32_t numero = 0;
    std::string status;
    {
        // The sector comes from the station that made the order. The join is an inner one, so an
        // order without a matching station yields no row, status stays empty and nothing is moved.
        db::Statement st(banco, tx,
                         "select e.setor_id, p.numero, p.status from pedidos p inner join estacoes e on (p.estacao_id "
                         "= e.id) where p.id = :pedido_id");
        st.SetParam("pedido_id", pedidoId);
        st.Open();
        if (st.Fetch()) {
            setor = st.Value(0);
            numero = st.AsInteger(1);
            status = rtl::Trim(st.AsString(2));
        }
        st.Close();
    }
    // The caller's status replaces the stored one only if the order was found. When cancelling an
    // order that was 'U', the row already says 'C' and this line restores 'U' for the test below.
    if (statusEncontrado && !status.empty()) status = *statusEncontrado;
    if (status != "U") return;
    // An order whose station has no sector uses the sector of the current station.
    if (rtl::VarIsNullOrEmpty(setor)) setor = ambiente::SetorDaEstacao();

    struct TLinha {
        std::string produto;
        double soma;
    };
    // The rows are collected first so that the cursor is closed before the stock movements start
    // issuing their own statements.
    std::vector<TLinha> linhas;
    {
        // Quantities are added up per product: two lines of the same product with 2 and 3 become
        // one movement of 5.
        db::Statement st(banco, tx,
                         "select ip.produto_id, sum(ip.qtde) as soma \r\n"
                         "from itemspedido ip \r\n"
                         "where ip.pedido_id = :pedido_id \r\n"
                         "group by ip.produto_id");
        st.SetParam("pedido_id", pedidoId);
        st.Open();
        while (st.Fetch()) linhas.push_back({rtl::Trim(st.AsString(0)), st.AsDouble(1)});
        st.Close();
    }
    auto produtos = ambiente::CriarProdutos(&banco, &tx, true);
    // The sector must be set before the first movement, as it determines where the goods go back.
    produtos->SetSetor(setor);
    const std::string observacao = "CANC. OF. PED. Nº " + rtl::FormatFloat("0000000000", numero);
    // A product that can no longer be found is skipped, and the remaining ones are still returned.
    for (const TLinha& l : linhas)
        if (produtos->Localizar(l.produto)) produtos->MovimentarEstoque(observacao, rtl::Now(), l.soma, false);
}

namespace {

// Runs the UPDATE of one warehouse step. The SQL must contain :numero and :tipo; the user and
// return-note parameters are set only when given, because not each statement has them. The old
// status is part of the WHERE clause, so zero rows changed means the order was not in the required
// state, and erro is thrown.
void SeparacaoOuConferencia(db::Database& banco, db::Transaction& transacao, const std::string& sql,
                            const std::string& tipo, std::int32_t numero, const std::string& paramUsuario,
                            std::int32_t usuario, const std::string* obsRet, const std::string& erro) {
    db::Statement st(banco, transacao, sql);
    if (!paramUsuario.empty()) st.SetParam(paramUsuario, usuario);
    if (obsRet) st.SetParam("obs_ret", *obsRet);
    st.SetParam("numero", numero);
    st.SetParam("tipo", tipo);
    if (ExecutarPorStatus(st, erro) < 1) throw rtl::Exception(erro);
}

// The orders of this type and number, read in transacao.
std::vector<std::int32_t> IdsPorNumero(const std::string& tipo, std::int32_t numero, db::Database& banco,
                                       db::Transaction& transacao) {
    std::vector<std::int32_t> ids;
    db::Statement st(banco, transacao, "select id from pedidos where numero = :numero and tipo = :tipo order by id");
    st.SetParam("numero", numero);
    st.SetParam("tipo", tipo);
    st.Open();
    while (st.Fetch()) ids.push_back(st.AsInteger(0));
    st.Close();
    return ids;
}

// The gate's question of a warehouse step (`perguntar`, asking ExigirEtapa):
// its refusal is the step's own sentence followed by what the order is now and
// where, raised as the step's error (`Erro`); a row another station holds at
// that moment keeps the gate's words.
template <class Erro>
void PerguntarAoPortao(const std::string& erro, const std::function<void()>& perguntar) {
    // The exception type is a template argument because steps differ: those driven by an UPDATE
    // raise rtl::Exception, those that save through the dataset raise core::EOperacaoInvalida.
    try {
        perguntar();
    } catch (const EPedidoEmUsoNaPorta&) {
        // Handled ahead of the wider validation error, so that a busy order is passed on unchanged
        // instead of being wrapped in the step's sentence.
        throw;
    } catch (const core::EValidationError& e) {
        std::string recusa = e.what();
        // "O DAV Nº ..." / "A pré-venda Nº ...": the article starts the clause.
        if (!recusa.empty() && (recusa[0] == 'O' || recusa[0] == 'A'))
            recusa[0] = static_cast<char>(recusa[0] - 'A' + 'a');
        // The result reads as one sentence, for example "O Pedido/OS informado não está Em
        // Separação: o DAV Nº ...", with the article lowered after the colon.
        throw Erro(erro + ": " + recusa);
    }
}

}  // namespace

// Each warehouse step asks the gate for the order found by type and number
// under its lock in the caller's transaction, then runs its statement (the
// status stays in the statement's WHERE clause).
void TBaseRoderad::IniciarSeparacao(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                    db::Database& banco, db::Transaction& transacao) {
    const std::string erro = "O Pedido/OS informado não está Aguardando Separação";
    for (const std::int32_t id : IdsPorNumero(tipo, numero, banco, transacao))
        PerguntarAoPortao<rtl::Exception>(erro,
                                          [&] { ExigirEtapa(TEtapaPedido::IniciarSeparacao, id, banco, transacao); });
    SeparacaoOuConferencia(banco, transacao,
                           "update pedidos set \r\n"
                           " status = 'O', \r\n"
                           " cd_usu_sep = :cd_usu_sep, \r\n"
                           " dt_ini_sep = CURRENT_TIMESTAMP \r\n"
                           "where numero = :numero and tipo = :tipo and status = 'S'",
                           tipo, numero, "cd_usu_sep", usuario, nullptr, erro);
    RegistrarHistorico(false, tipo, numero, "SEPARAÇÃO DE PEÇAS INICIADA", "O", usuario, banco, transacao);
}

// Ends picking from status 'O'. Without a problem the order goes on to 'F'; with one it goes to
// 'H' and the text is kept in obs_ret. The end time is recorded either way.
void TBaseRoderad::ConcluirSeparacao(const std::string& tipo, std::int32_t numero, std::int32_t usuario, bool problema,
                                     const std::string& textoProblema, db::Database& banco,
                                     db::Transaction& transacao) {
    const std::string erro = "O Pedido/OS informado não está Em Separação";
    // Kept as a lambda because the two branches ask the gate at different moments: first of all in
    // the normal case, after the history line when there is a problem.
    auto perguntar = [&] {
        for (const std::int32_t id : IdsPorNumero(tipo, numero, banco, transacao))
            PerguntarAoPortao<rtl::Exception>(
                erro, [&] { ExigirEtapa(TEtapaPedido::ConcluirSeparacao, id, banco, transacao); });
    };
    if (!problema) {
        perguntar();
        // The user parameter name is empty since this UPDATE stores no user; the user appears only
        // in the history line.
        SeparacaoOuConferencia(banco, transacao,
                               "update pedidos set status = 'F'\r\n"
                               ", dt_fim_sep = CURRENT_TIMESTAMP \r\n"
                               "where numero = :numero and tipo = :tipo and status = 'O'",
                               tipo, numero, "", usuario, nullptr, erro);
        RegistrarHistorico(false, tipo, numero, "SEPARAÇÃO CONCLUÍDA", "F", usuario, banco, transacao);
        return;
    }
    // With a problem the history line goes first: it stays in the caller's
    // transaction even when the step is then refused.
    RegistrarHistorico(false, tipo, numero, "SEPARAÇÃO CONCLUÍDA COM PROBLEMA: " + textoProblema, "H", usuario, banco,
                       transacao);
    perguntar();
    SeparacaoOuConferencia(banco, transacao,
                           "update pedidos set status = 'H', obs_ret = :obs_ret\r\n"
                           ", dt_fim_sep = CURRENT_TIMESTAMP \r\n"
                           "where numero = :numero and tipo = :tipo and status = 'O'",
                           tipo, numero, "", usuario, &textoProblema, erro);
}

// Moves 'F' to 'R' and records who started checking and when, following the same sequence as
// IniciarSeparacao.
void TBaseRoderad::IniciarConferencia(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                      db::Database& banco, db::Transaction& transacao) {
    const std::string erro = "O Pedido/OS informado não está Faturado";
    for (const std::int32_t id : IdsPorNumero(tipo, numero, banco, transacao))
        PerguntarAoPortao<rtl::Exception>(erro,
                                          [&] { ExigirEtapa(TEtapaPedido::IniciarConferencia, id, banco, transacao); });
    SeparacaoOuConferencia(banco, transacao,
                           "update pedidos set \r\n"
                           " status = 'R',\r\n"
                           " cd_usu_cnf = :cd_usu_cnf,\r\n"
                           " dt_ini_cnf = CURRENT_TIMESTAMP \r\n"
                           "where numero = :numero and tipo = :tipo and status = 'F'",
                           tipo, numero, "cd_usu_cnf", usuario, nullptr, erro);
    RegistrarHistorico(false, tipo, numero, "CONFERÊNCIA INICIADA", "R", usuario, banco, transacao);
}

namespace {

// Turns a type letter into the mask AbrirPorNumero expects. 'V' and 'T' have their own bits, and a
// letter other than these two searches among the pre-sales.
std::int32_t BitsPorTipo(const std::string& tipo) {
    if (tipo == "V") return TBaseRoderad::BitDAV;
    if (tipo == "T") return TBaseRoderad::BitDAT;
    return TBaseRoderad::BitPreVenda;
}

// Saves an order whose status was checked; a stored order changed meanwhile
// (the status is in the update's WHERE clause) gives the operation's message.
void GravarPorStatus(TBaseRoderad& pedido, const std::string& erro) {
    try {
        pedido.Gravar();
    } catch (const db::EDatabaseError& e) {
        if (EhConflito(e)) {
            // The refused values are thrown away before the error leaves, so the dataset holds no
            // pending change that a later save could send.
            pedido.CancelUpdates();
            throw core::EOperacaoInvalida(erro);
        }
        throw;
    }
}

}  // namespace

// Ends checking from status 'R': to 'P' when all is well, to 'H' with the text in obs_ret when
// there is a problem. It works through an order object instead of a plain UPDATE, so the save
// passes through OnUpdateRecord and the row's digest is renewed.
void TBaseRoderad::ConcluirConferencia(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                       bool problema, const std::string& textoProblema, db::Database& banco,
                                       db::Transaction& transacao) {
    const std::string erro = "O Pedido/OS informado não está Em Conferência";
    {
        // The inner block limits the life of this object: the order is saved and its datasets are
        // gone before the history line is written.
        TBaseRoderad pedido(&banco, &transacao);
        if (!pedido.AbrirPorNumero(numero, BitsPorTipo(tipo)))
            throw core::ERecNotFoundError("Pedido/OS", rtl::Format("%.10d", numero));
        PerguntarAoPortao<core::EOperacaoInvalida>(
            erro, [&] { ExigirEtapa(TEtapaPedido::ConcluirConferencia, pedido.GetID(), banco, transacao); });
        // The row as the gate read it under the lock.
        pedido.qryDados.Refresh();
        // Tested again after the refresh, since the row opened by number may have been read before
        // the gate took its lock.
        if (rtl::Trim(pedido.GetStatus()) != "R") throw core::EOperacaoInvalida(erro);
        pedido.Edit();
        if (problema) {
            pedido.SetStatus("H");
            pedido.SetObs_ret(textoProblema);
        } else {
            pedido.SetStatus("P");
        }
        // The end of the check is stamped in both outcomes, as ConcluirSeparacao does for picking.
        pedido.SetDt_fim_cnf(rtl::Now());
        GravarPorStatus(pedido, erro);
    }
    if (problema)
        RegistrarHistorico(false, tipo, numero, "CONFERÊNCIA CONCLUÍDA COM PROBLEMA: " + textoProblema, "S", usuario,
                           banco, transacao);
    else
        RegistrarHistorico(false, tipo, numero, "CONFERÊNCIA CONCLUÍDA", "P", usuario, banco, transacao);
}

// Closes the process of a shipped order, from 'T' to 'N', storing the delivery date the caller
// gives. The sequence is that of ConcluirConferencia: open, gate, refresh, test, save, history.
void TBaseRoderad::ConcluirProcesso(const std::string& tipo, std::int32_t numero, std::int32_t usuario,
                                    rtl::TDateTime dataEntrega, db::Database& banco, db::Transaction& transacao) {
    const std::string erro = "O Pedido/OS informado não está Aguardando Entrega";
    {
        TBaseRoderad pedido(&banco, &transacao);
        if (!pedido.AbrirPorNumero(numero, BitsPorTipo(tipo)))
            throw core::ERecNotFoundError("Pedido/OS", rtl::Format("%.10d", numero));
        PerguntarAoPortao<core::EOperacaoInvalida>(
            erro, [&] { ExigirEtapa(TEtapaPedido::ConcluirProcesso, pedido.GetID(), banco, transacao); });
        // The row as the gate read it under the lock.
        pedido.qryDados.Refresh();
        if (rtl::Trim(pedido.GetStatus()) != "T") throw core::EOperacaoInvalida(erro);
        pedido.Edit();
        pedido.SetStatus("N");
        pedido.SetData_entrg(dataEntrega);
        GravarPorStatus(pedido, erro);
    }
    RegistrarHistorico(false, tipo, numero, "PROCESSO CONCLUÍDO", "N", usuario, banco, transacao);
}

// Throws unless the order is in one of the six listed statuses. An id that does not exist also
// counts zero and gets the same message.
void TBaseRoderad::VerificarDAVFinalizado(std::int32_t pedidoId, db::Database& banco, db::Transaction& transacao) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    consulta->SQL().SetText(
        "select count(*) from pedidos where id = :id \r\n"
        "and status in ('B','P','U','E','T','N')");
    consulta->ParamByName("id").SetAsInteger(pedidoId);
    consulta->Open();
    if (consulta->Fields()[0].AsInteger() <= 0)
        throw core::EValidationError("Não é possível realizar operação se o DAV não tiver finalizado");
}

// Adds up the full value of a customer's open orders, without deducting down payments;
// GetSaldoEmAberto is the one that does. There is no company condition, so orders of each company
// count.
double TBaseRoderad::GetValorEmAberto(db::Database& banco, db::Transaction& transacao, const rtl::Variant& clienteId) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    // The test bin_and(flags, 4) = 0 keeps payment methods whose bit 4 is off: flags 3 give 0 and
    // are kept, flags 5 give 4 and are left out. The inner join also drops orders whose payment
    // method is not registered.
    consulta->SQL().SetText(std::string("select sum(p.valorpedido) as valor\r\n"
                                        "from pedidos p inner join formas_pgto fp on (p.formapgto = fp.codigo)\r\n"
                                        "where p.status in (") +
                            kStatusEmAberto +
                            ")\r\n"
                            " and p.tipo in ('V', 'P')\r\n"
                            " and bin_and(fp.flags, 4) = 0\r\n"
                            " and (p.cliente_id = :cliente_id)");
    consulta->ParamByName("cliente_id").SetValue(clienteId);
    consulta->Open();
    return consulta->FieldByName("valor").AsFloat();
}

// Counts orders under the same conditions as GetValorEmAberto. The two must change together, or
// the count and the value shown for a customer would speak of different orders.
std::int32_t TBaseRoderad::GetQtdeRoderadEmAberto(db::Database& banco, db::Transaction& transacao,
                                                  const rtl::Variant& clienteId) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    consulta->SQL().SetText(std::string("select count(*) as qtde\r\n"
                                        "from pedidos p inner join formas_pgto fp on (p.formapgto = fp.codigo)\r\n"
                                        "where p.status in (") +
                            kStatusEmAberto +
                            ")\r\n"
                            " and p.tipo in ('V', 'P')\r\n"
                            " and bin_and(fp.flags, 4) = 0\r\n"
                            " and (p.cliente_id = :cliente_id)");
    consulta->ParamByName("cliente_id").SetValue(clienteId);
    consulta->Open();
    return consulta->FieldByName("qtde").AsInteger();
}

// What the customer still owes on open orders: value minus down payment, so 500 with 120 paid
// counts as 380. One order can be left out, for instance the one being edited, so that it does not
// weigh against itself.
double TBaseRoderad::GetSaldoEmAberto(db::Database& banco, db::Transaction& transacao, const rtl::Variant& clienteId,
                                      std::int32_t pedidoIgnorado) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    std::string sql = std::string(
                          "select sum(p.valorpedido - p.nvalor_ent)\r\n"
                          "from pedidos p inner join formas_pgto fp on (p.formapgto = fp.codigo)\r\n"
                          "where\r\n"
                          " p.cliente_id = :cliente_id\r\n"
                          " and p.tipo in ('V', 'P')\r\n"
                          " and bin_and(fp.flags, 4) = 0\r\n"
                          " and p.status in (") +
                      kStatusEmAberto + ") ";
    // The clause and its parameter go together: the parameter exists in the SQL only when an order
    // is to be ignored, so it is set under the same condition.
    const bool ignorar = pedidoIgnorado != SemPedidoIgnorado;
    if (ignorar) sql += "\r\n and p.id <> :pedido_id_a_ignorar";
    consulta->SQL().SetText(sql);
    consulta->ParamByName("cliente_id").SetValue(clienteId);
    if (ignorar) consulta->ParamByName("pedido_id_a_ignorar").SetAsInteger(pedidoIgnorado);
    consulta->Open();
    return consulta->Fields()[0].AsFloat();
}

// Asks the warehouse service about each item of the order in status 'F' and marks as 'C' those it
// answers true for. Returns false only when the order had no such item. With three items of which
// two are confirmed, conferidos is 2, aguardando is 1 and the result is true.
bool TBaseRoderad::CancelarItensConferenciaWMS(const std::shared_ptr<IConnectionSession>& sessaoServicos,
                                               const std::string& endPointWms, const std::string& apiKeyWms,
                                               std::int32_t pedidoId, std::int32_t& conferidos,
                                               std::int32_t& aguardando) {
    // Cleared before anything can fail, so the caller never reads counts from an earlier call.
    // They grow inside the loop, however, and hold partial values if the service throws midway.
    conferidos = 0;
    aguardando = 0;
    if (!sessaoServicos) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    auto configuracao = core::TConfiguration::Create();
    configuracao->SetString("server.end_point", endPointWms);
    configuracao->SetString("server.api_key", apiKeyWms);
    auto servico = CriarWmsConferenciaMercadoriasServicos(sessaoServicos, configuracao);

    db::Database& banco = sessaoServicos->Database();
    // A separate transaction, independent of any the caller has open. With read_committed and
    // rec_version it reads the last committed rows, and with nowait a locked item raises an error
    // at once instead of blocking.
    db::Transaction transacao(banco, db::Transaction::SplitParams("read_committed\r\nrec_version\r\nnowait"));
    db::TransactionScope trabalho(transacao);
    {
        struct TItem {
            std::string conferenciaId;
        };
        // The ids are read into memory and the cursor closed before the loop, which calls the
        // service and updates the same table.
        std::vector<TItem> itens;
        {
            db::Statement sel(banco, transacao,
                              "select\r\n"
                              " i.pedido_id, i.item_id, i.conferencia_id_ent_wms\r\n"
                              "from\r\n"
                              " itemspedido i\r\n"
                              "where\r\n"
                              " i.pedido_id = :pedido_id\r\n"
                              " and i.status = 'F'");
            sel.SetParam("pedido_id", pedidoId);
            sel.Open();
            while (sel.Fetch()) itens.push_back({sel.IsNull(2) ? std::string() : sel.AsString(2)});
            sel.Close();
        }
        // Selects by conference id and not by item, so items sharing the id are marked together.
        // Prepared once and run again for each confirmed item.
        db::Statement upd(banco, transacao,
                          "update itemspedido i set i.status = 'C' where i.conferencia_id_ent_wms = "
                          ":conferencia_id_ent_wms");
        for (const TItem& item : itens) {
            if (servico->VerificarConferenciaEntrada(item.conferenciaId)) {
                upd.SetParam("conferencia_id_ent_wms", item.conferenciaId);
                upd.Execute();
                ++conferidos;
            } else {
                ++aguardando;
            }
        }
        // Reached only after all items have been asked, so the marks are committed together or not
        // at all.
        trabalho.Commit();
    }
    return conferidos > 0 || aguardando > 0;
}

// ---------------------------------------------------------------- accessors

#define CAMPO(nome) DataSet().FieldByName(nome)

// The accessors below work on the current row and look the field up by name at each call. Setters
// need the dataset in edit or insert mode, and nothing reaches the database until Gravar.
std::int32_t TBaseRoderad::GetID() { return CAMPO("ID").AsInteger(); }
void TBaseRoderad::SetID(std::int32_t v) { CAMPO("ID").SetAsInteger(v); }
std::int32_t TBaseRoderad::GetNUMERO() { return CAMPO("NUMERO").AsInteger(); }
void TBaseRoderad::SetNUMERO(std::int32_t v) { CAMPO("NUMERO").SetAsInteger(v); }
std::string TBaseRoderad::GetTipo() { return CAMPO("Tipo").AsString(); }
void TBaseRoderad::SetTipo(const std::string& v) { CAMPO("Tipo").SetAsString(v); }
// Returned as stored; callers that compare it with a single letter trim it first, in case the
// column is padded.
std::string TBaseRoderad::GetStatus() { return CAMPO("Status").AsString(); }
// Writes the letter without checking whether the change is allowed. That check belongs to the gate
// and to TrocarStatus, so operations should not use this setter on its own.
void TBaseRoderad::SetStatus(const std::string& v) { CAMPO("Status").SetAsString(v); }
std::string TBaseRoderad::GetStatus_atend() { return CAMPO("status_atend").AsString(); }
void TBaseRoderad::SetStatus_atend(const std::string& v) { CAMPO("status_atend").SetAsString(v); }
// Read and written as a Variant, like the other optional references below, so that null remains
// distinct from zero or an empty text.
rtl::Variant TBaseRoderad::GetAcodempresa() { return CAMPO("acodempresa").Value(); }
void TBaseRoderad::SetAcodempresa(const rtl::Variant& v) { CAMPO("acodempresa").SetValue(v); }
void TBaseRoderad::SetEstacao_ID(const rtl::Variant& v) { CAMPO("Estacao_ID").SetValue(v); }
std::int32_t TBaseRoderad::GetAcodusuario() { return CAMPO("acodusuario").AsInteger(); }
void TBaseRoderad::SetAcodusuario(std::int32_t v) { CAMPO("acodusuario").SetAsInteger(v); }
// Writing this field triggers the OnChange installed in Montar, which moves the customer object if
// it exists.
rtl::Variant TBaseRoderad::GetCliente_ID() { return CAMPO("Cliente_ID").Value(); }
void TBaseRoderad::SetCliente_ID(const rtl::Variant& v) { CAMPO("Cliente_ID").SetValue(v); }
std::string TBaseRoderad::GetNomeCliente() { return CAMPO("NomeCliente").AsString(); }
void TBaseRoderad::SetNomeCliente(const std::string& v) { CAMPO("NomeCliente").SetAsString(v); }
rtl::Variant TBaseRoderad::GetVendedor_id() { return CAMPO("vendedor_id").Value(); }
void TBaseRoderad::SetVendedor_id(const rtl::Variant& v) { CAMPO("vendedor_id").SetValue(v); }
rtl::Variant TBaseRoderad::GetCorretor_id() { return CAMPO("corretor_id").Value(); }
void TBaseRoderad::SetCorretor_id(const rtl::Variant& v) { CAMPO("corretor_id").SetValue(v); }
rtl::Variant TBaseRoderad::GetTransp_ID() { return CAMPO("Transp_ID").Value(); }
void TBaseRoderad::SetTransp_ID(const rtl::Variant& v) { CAMPO("Transp_ID").SetValue(v); }
std::string TBaseRoderad::GetTipo_Frete() { return CAMPO("Tipo_Frete").AsString(); }
void TBaseRoderad::SetTipo_Frete(const std::string& v) { CAMPO("Tipo_Frete").SetAsString(v); }
rtl::Variant TBaseRoderad::GetEnd_entrega_id() { return CAMPO("end_entrega_id").Value(); }
void TBaseRoderad::SetEnd_entrega_id(const rtl::Variant& v) { CAMPO("end_entrega_id").SetValue(v); }
rtl::Variant TBaseRoderad::GetMecanico_id() { return CAMPO("mecanico_id").Value(); }
rtl::Variant TBaseRoderad::GetSituacao() { return CAMPO("situacao").Value(); }
rtl::TDateTime TBaseRoderad::GetDataemissao() { return CAMPO("dataemissao").AsDateTime(); }
void TBaseRoderad::SetDataemissao(rtl::TDateTime v) { CAMPO("dataemissao").SetAsDateTime(v); }
std::int32_t TBaseRoderad::GetValidade() { return CAMPO("validade").AsInteger(); }
void TBaseRoderad::SetValidade(std::int32_t v) { CAMPO("validade").SetAsInteger(v); }
void TBaseRoderad::SetData_aceite(rtl::TDateTime v) { CAMPO("data_aceite").SetAsDateTime(v); }
void TBaseRoderad::SetData_conclusao(rtl::TDateTime v) { CAMPO("data_conclusao").SetAsDateTime(v); }
void TBaseRoderad::SetData_entrg(rtl::TDateTime v) { CAMPO("data_entrg").SetAsDateTime(v); }
// Holds the payment method code, matched with formas_pgto.codigo in the open-order queries.
std::string TBaseRoderad::GetFormaPgto() { return CAMPO("FormaPgto").AsString(); }
void TBaseRoderad::SetFormaPgto(const std::string& v) { CAMPO("FormaPgto").SetAsString(v); }
double TBaseRoderad::GetValorPedido() { return CAMPO("ValorPedido").AsFloat(); }
void TBaseRoderad::SetValorPedido(double v) { CAMPO("ValorPedido").SetAsFloat(v); }
double TBaseRoderad::GetNvalorbruto() { return CAMPO("nvalorbruto").AsFloat(); }
void TBaseRoderad::SetNvalorbruto(double v) { CAMPO("nvalorbruto").SetAsFloat(v); }
double TBaseRoderad::GetNvalordescit() { return CAMPO("nvalordescit").AsFloat(); }
void TBaseRoderad::SetNvalordescit(double v) { CAMPO("nvalordescit").SetAsFloat(v); }
double TBaseRoderad::GetNvalordesc() { return CAMPO("nvalordesc").AsFloat(); }
void TBaseRoderad::SetNvalordesc(double v) { CAMPO("nvalordesc").SetAsFloat(v); }
double TBaseRoderad::GetPercentualDesconto() { return CAMPO("PercentualDesconto").AsFloat(); }
void TBaseRoderad::SetPercentualDesconto(double v) { CAMPO("PercentualDesconto").SetAsFloat(v); }
double TBaseRoderad::GetNVALORACRES() { return CAMPO("NVALORACRES").AsFloat(); }
void TBaseRoderad::SetNVALORACRES(double v) { CAMPO("NVALORACRES").SetAsFloat(v); }
double TBaseRoderad::GetPERCENTUALACRESCIMO() { return CAMPO("PERCENTUALACRESCIMO").AsFloat(); }
void TBaseRoderad::SetPERCENTUALACRESCIMO(double v) { CAMPO("PERCENTUALACRESCIMO").SetAsFloat(v); }
// The amount GetSaldoEmAberto subtracts from the order value.
double TBaseRoderad::GetNValor_Ent() { return CAMPO("NValor_Ent").AsFloat(); }
void TBaseRoderad::SetNValor_Ent(double v) { CAMPO("NValor_Ent").SetAsFloat(v); }
double TBaseRoderad::GetNValorCredito() { return CAMPO("NValorCredito").AsFloat(); }
void TBaseRoderad::SetNValorCredito(double v) { CAMPO("NValorCredito").SetAsFloat(v); }
double TBaseRoderad::GetVr_Frete() { return CAMPO("Vr_Frete").AsFloat(); }
void TBaseRoderad::SetVr_Frete(double v) { CAMPO("Vr_Frete").SetAsFloat(v); }
double TBaseRoderad::GetVr_Troco_Para() { return CAMPO("Vr_Troco_Para").AsFloat(); }
void TBaseRoderad::SetVr_Troco_Para(double v) { CAMPO("Vr_Troco_Para").SetAsFloat(v); }
double TBaseRoderad::GetNvaloripi() { return CAMPO("nvaloripi").AsFloat(); }
void TBaseRoderad::SetNvaloripi(double v) { CAMPO("nvaloripi").SetAsFloat(v); }
double TBaseRoderad::GetPESO_BRUTO() { return CAMPO("PESO_BRUTO").AsFloat(); }
void TBaseRoderad::SetPESO_BRUTO(double v) { CAMPO("PESO_BRUTO").SetAsFloat(v); }
double TBaseRoderad::GetPESO_LIQ() { return CAMPO("PESO_LIQ").AsFloat(); }
void TBaseRoderad::SetPESO_LIQ(double v) { CAMPO("PESO_LIQ").SetAsFloat(v); }
std::int32_t TBaseRoderad::GetVolume() { return CAMPO("Volume").AsInteger(); }
void TBaseRoderad::SetVolume(std::int32_t v) { CAMPO("Volume").SetAsInteger(v); }
std::string TBaseRoderad::GetACodNatOpe() { return CAMPO("ACodNatOpe").AsString(); }
void TBaseRoderad::SetACodNatOpe(const std::string& v) { CAMPO("ACodNatOpe").SetAsString(v); }
std::string TBaseRoderad::GetTipoNota() { return CAMPO("TipoNota").AsString(); }
void TBaseRoderad::SetTipoNota(const std::string& v) { CAMPO("TipoNota").SetAsString(v); }
std::string TBaseRoderad::GetEspecie_Nota() { return CAMPO("Especie_Nota").AsString(); }
void TBaseRoderad::SetEspecie_Nota(const std::string& v) { CAMPO("Especie_Nota").SetValue(rtl::Variant(v)); }
std::string TBaseRoderad::GetInd_pres() { return CAMPO("ind_pres").AsString(); }
void TBaseRoderad::SetInd_pres(const std::string& v) { CAMPO("ind_pres").SetAsString(v); }
rtl::Variant TBaseRoderad::GetInd_intermed() { return CAMPO("ind_intermed").Value(); }
void TBaseRoderad::SetInd_intermed(const rtl::Variant& v) { CAMPO("ind_intermed").SetValue(v); }
rtl::Variant TBaseRoderad::GetAcodintermed() { return CAMPO("acodintermed").Value(); }
void TBaseRoderad::SetAcodintermed(const rtl::Variant& v) { CAMPO("acodintermed").SetValue(v); }
std::string TBaseRoderad::GetCondicoes_comercializacao() { return CAMPO("condicoes_comercializacao").AsString(); }
void TBaseRoderad::SetCondicoes_comercializacao(const std::string& v) {
    CAMPO("condicoes_comercializacao").SetAsString(v);
}
rtl::Variant TBaseRoderad::GetObservacao() { return CAMPO("Observacao").Value(); }
void TBaseRoderad::SetObservacao(const rtl::Variant& v) { CAMPO("Observacao").SetValue(v); }
// Carries the problem text that the picking and checking steps store when they send an order to
// 'H'.
std::string TBaseRoderad::GetObs_ret() { return CAMPO("obs_ret").AsString(); }
void TBaseRoderad::SetObs_ret(const std::string& v) { CAMPO("obs_ret").SetAsString(v); }
// Only "T" counts as true; a null or empty column reads as not invoiced. CancelarPedido relies on
// this value to choose between returning stock and releasing reservations.
bool TBaseRoderad::GetLfaturado() { return rtl::Trim(CAMPO("lfaturado").AsString()) == "T"; }
void TBaseRoderad::SetLfaturado(bool v) { CAMPO("lfaturado").SetAsString(Flag(v)); }
void TBaseRoderad::SetLfaturado_servicos(bool v) { CAMPO("lfaturado_servicos").SetAsString(Flag(v)); }
rtl::Variant TBaseRoderad::GetNota_id() { return CAMPO("nota_id").Value(); }
// Takes a Variant so that Estornar can clear the link with Null.
void TBaseRoderad::SetNota_id(const rtl::Variant& v) { CAMPO("nota_id").SetValue(v); }
void TBaseRoderad::SetPedido_id_orig(const rtl::Variant& v) { CAMPO("pedido_id_orig").SetValue(v); }
std::string TBaseRoderad::GetFlag_impressao() { return CAMPO("flag_impressao").AsString(); }
// Follows the same "T" convention as the invoiced flag, with other contents read as not blocked.
bool TBaseRoderad::GetBloqueado() { return rtl::Trim(CAMPO("bloqueado").AsString()) == "T"; }
void TBaseRoderad::SetBloqueado(bool v) { CAMPO("bloqueado").SetAsString(Flag(v)); }
void TBaseRoderad::SetDt_fim_cnf(rtl::TDateTime v) { CAMPO("dt_fim_cnf").SetAsDateTime(v); }

#undef CAMPO

}  // namespace brevanto
