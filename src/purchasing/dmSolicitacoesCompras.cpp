/*
 * Loads purchase requests with their joined names, edits them in a client dataset and saves them
 * with numbering, checks and a history. Rows travel from qryDados through dspDados to cdsDados,
 * whose field handlers validate input and fill dependent columns. On save, AntesGravarRegistro
 * numbers or refuses a row before it is written, and AposGravarRegistro records the change
 * afterwards. Approval and the in-process step bypass the dataset: they act by id, in SQL, on the
 * database and transaction handed in, so an open cdsDados shows their result only after it is
 * reopened.
 */
#include "dmSolicitacoesCompras.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "brevanto/uLogSistema.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uPessoasAmbiente.h"
#include "brevanto/uSequencias.h"
#include "db/Field.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevanto {

namespace {

// Brings a one-letter code to a comparable form, so " a" or a blank-padded column value still
// matches "A". The letter comparisons made in C++ below go through it.
std::string LetraSolicitacoesCompras(const std::string& s) { return rtl::UpperCase(rtl::Trim(s)); }

// The letters are turned into labels here for loaded rows and again in the Descricao functions for
// edited ones, so a new letter must be added in both places. A letter with no branch gives null.
// Labels have to fit varchar(20); the longest, "Pedido (Pré-Venda)", takes 18 characters.
const char* const kSelect =
    "sc.id solicitacao_compra_id, sc.*, "
    "cast(case sc.status when 'A' then 'Aberta' when 'P' then 'Em processo' when 'F' then 'Finalizada' "
    "when 'C' then 'Cancelada' end as varchar(20)) desc_status, "
    "cast(case sc.status_aprov when 'P' then 'Pendente' when 'A' then 'Aprovada' when 'R' then 'Recusada' "
    "end as varchar(20)) desc_status_aprov, "
    "cast(case sc.tipo when 'R' then 'Rotineira' when 'E' then 'Emergencial' when 'N' then 'Nova' end "
    "as varchar(20)) desc_tipo, "
    "cast(case sc.origem when 'L' then 'Livre' when 'R' then 'Ordem de serviço' when 'P' then 'Pedido (DAV)' "
    "when 'V' then 'Pedido (Pré-Venda)' end as varchar(20)) desc_origem, "
    "u.anomeusuario nome_usuario, ped_os.numero num_ped_os, pc.numero num_pedido_compra, "
    "prd.marca_id, m.descricao descr_marca, prd.aclasse grupo_id, cl.adescricao descr_grupo";

// Left joins keep a request in the list when it has no product, brand, class or order. The table
// pedidos is joined twice: pc is the purchase order, reached through the item link table, and
// ped_os is the order that the request itself points to.
const char* const kFrom =
    "solicitacoes_compras sc\r\n"
    "left join usuarios u on (sc.usuario_id = u.acodusuario)\r\n"
    "left join itemspedido_solicitacoes ips on (sc.id = ips.solicitacao_compra_id)\r\n"
    "left join pedidos pc on (ips.pedido_id = pc.id)\r\n"
    "left join pedidos ped_os on (sc.pedido_id = ped_os.id)\r\n"
    "left join produtos prd on (prd.acodproduto = sc.codigo_produto)\r\n"
    "left join marcas m on (prd.marca_id = m.id)\r\n"
    "left join classes cl on (prd.aclasse = cl.acodclasse)";

// Columns of the list that are not the table's.
const char* const kNaoGravados[] = {"solicitacao_compra_id",
                                    "num_ped_os",
                                    "num_pedido_compra",
                                    "nome_usuario",
                                    "desc_status",
                                    "desc_status_aprov",
                                    "desc_tipo",
                                    "desc_origem",
                                    "marca_id",
                                    "descr_marca",
                                    "grupo_id",
                                    "descr_grupo"};

// Renders a field value for the history text. Null and unassigned values become an empty text, and
// dates are formatted as date and time instead of going through the general conversion.
std::string TextoValor(const rtl::Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return "";
    if (v.Type() == rtl::VarType::Date) return rtl::DateTimeToStr(v.AsDateTime());
    return rtl::Trim(rtl::VarToStr(v));
}

// In a delta an unassigned new value means the field was not touched. Null is not filtered out
// here, so a field that was cleared goes on to the comparison with its old value.
bool AlterouSolicitacoesCompras(const db::TField& f) {
    const rtl::Variant nv = f.NewValue();
    return !nv.IsEmpty() && !(nv == f.OldValue());
}

}  // namespace

// Only wires the query, provider and client dataset together; no rows are loaded until one of the
// open methods runs.
TSolicitacoesCompras::TSolicitacoesCompras(db::Database* database, db::Transaction* transaction, TConfigCompras config)
    : TDataSetBizObj(database, transaction), cdsDados("cdsDados"), config_(config) {
    Montar();
}

// Closing may throw, and an exception that leaves a destructor ends the program, so it is
// swallowed here.
TSolicitacoesCompras::~TSolicitacoesCompras() {
    try {
        cdsDados.Close();
    } catch (...) {
    }
}

// The handlers capture this, so the object has to stay at the same address for as long as its
// datasets and provider can fire events.
void TSolicitacoesCompras::Montar() {
    qryDados.SelectList = kSelect;
    qryDados.FromClause = kFrom;
    cdsDados.SetProvider(&dspDados);
    // The where clause of an update holds the key alone, so a row is still found when another
    // station has changed its other columns since it was read.
    dspDados.UpdateMode = db::upWhereKeyOnly;
    cdsDados.AfterOpen = [this](db::TDataSet& ds) {
        // The id and codigo of a new row stay empty until AntesGravarRegistro fills them during
        // the save, so a required check while editing would reject the row too early.
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
        PrepararCampos(ds);
    };
    // Gives a new row its starting values: routine, free origin, open, approval pending, quantity
    // 1. The dates share one reading of the clock, so the limit falls exactly one day after the
    // need.
    cdsDados.OnNewRecord = [this](db::TDataSet& ds) {
        const rtl::TDateTime agora = rtl::Now();
        ds.FieldByName("tipo").SetAsString("R");
        ds.FieldByName("dh_criacao").SetValue(rtl::Variant::FromDate(agora));
        ds.FieldByName("dh_necessidade").SetValue(rtl::Variant::FromDate(agora));
        // TDateTime counts in days, so adding 1.0 moves the limit 24 hours ahead.
        ds.FieldByName("dh_limite").SetValue(rtl::Variant::FromDate(agora + 1.0));
        ds.FieldByName("origem").SetAsString("L");
        ds.FieldByName("status").SetAsString("A");
        ds.FieldByName("status_aprov").SetAsString("P");
        ds.FieldByName("qtde").SetValue(rtl::Variant(1.0));
        const std::int32_t usuario = CodigoUsuarioLogado();
        ds.FieldByName("usuario_id").SetValue(rtl::Variant(usuario));
        ds.FieldByName("acodempresa").SetAsString(CodigoEmpresaAtual());
        // The requester's name is copied as text into the request itself, apart from the joined
        // nome_usuario. If the user has no name on record, the field is left unset.
        const rtl::Variant nome =
            pessoas::Valor(*Database(), *Transaction(), "select anomeusuario from usuarios where acodusuario = :codigo",
                           {{"codigo", rtl::Variant(usuario)}});
        if (!nome.IsNull() && !nome.IsEmpty()) ds.FieldByName("nome_solicitador").SetAsString(rtl::VarToStr(nome));
    };
    // The select reads from several joined tables, so the provider must be told which one receives
    // the inserts, updates and deletes.
    dspDados.OnGetTableName = [](db::TDataSetProvider&, db::TDataSet&, std::string& tabela) {
        tabela = "SOLICITACOES_COMPRAS";
    };
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        // The delta has its own field objects, so clearing the required flag on cdsDados does not
        // cover them.
        for (db::TField* f : delta.Fields()) f->SetRequired(false);
        // Joined and computed columns lose all their provider flags. Otherwise they would end up
        // in the generated statements, and the table has no such columns. A column added to
        // kSelect from another table has to be added to kNaoGravados as well.
        for (const char* c : kNaoGravados)
            if (db::TField* f = delta.FindField(c)) f->SetProviderFlags(0);
        // The id is the key that upWhereKeyOnly needs for the where clause. It is also marked for
        // update so that the number generated in AntesGravarRegistro reaches the insert.
        if (db::TField* f = delta.FindField("id")) f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
    };
    // Each save starts with no message, so a text left in ultimoErro_ afterwards belongs to that
    // save and not to an earlier one.
    dspDados.BeforeApplyUpdates = [this](db::TDataSetProvider&) { ultimoErro_.clear(); };
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        // The inherited handling runs first, then the checks of this class. An exception from
        // AntesGravarRegistro stops the row before its statement is run.
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        AntesGravarRegistro(delta, kind);
    };
    // The history is written only after the row, because GravarHistorico selects from the stored
    // request and throws when it finds none.
    dspDados.AfterUpdateRecord = [this](db::TDataSetProvider&, db::TDataSet&, db::TDataSet& delta,
                                        db::TUpdateKind kind) { AposGravarRegistro(delta, kind); };
    // Keeps the text of the failure and leaves the resolver's response as it came.
    dspDados.OnUpdateError = [this](db::TDataSetProvider&, db::TDataSet&, db::EUpdateError& e, db::TUpdateKind,
                                    db::TResolverResponse&) { ultimoErro_ = e.what(); };
}

// Attaches the handlers to the fields after each open. Each is looked up with FindField, so a
// column absent from the set is skipped. OnValidate refuses a value by throwing, and OnChange then
// fills the columns that depend on it.
void TSolicitacoesCompras::PrepararCampos(db::TDataSet& ds) {
    if (db::TField* f = ds.FindField("codigo_produto")) {
        // Typed codes are padded to the configured width before validation, so that "42" can match
        // a product stored as "000042".
        f->OnSetText = [this](db::TField& campo, const std::string& texto) {
            campo.SetAsString(FormatarCodigoProduto(texto, config_.referenciaOuCodigo, config_.usarCodBarras,
                                                    config_.qtdeDigCodProduto));
        };
        f->OnValidate = [this](db::TField& campo) { DoVerificarSeProdutoCadastrado(campo); };
        f->OnChange = [this](db::TField& campo) { CarregarDadosProduto(campo); };
    }
    if (db::TField* f = ds.FindField("usuario_id")) {
        f->OnValidate = [this](db::TField& campo) {
            // Clearing the user is allowed; only a value that is present gets checked.
            if (campo.IsNull()) return;
            db::Statement st(*Database(), *Transaction(),
                             "select acodusuario, inativo, tipo from usuarios where acodusuario = :acodusuario");
            st.SetParam("acodusuario", campo.Value());
            st.Open();
            if (!st.Fetch()) throw core::EValidationError("Usuário não cadastrado e/ou inválido.");
            // Column indexes start at zero: 1 is inativo, where "T" marks an inactive user, and 2
            // is tipo, which must be "U" because the table also holds records of other kinds.
            if (LetraSolicitacoesCompras(st.AsString(1)) == "T")
                throw core::EValidationError("Usuário inativo. Escolha outro e tente novamente.");
            if (LetraSolicitacoesCompras(st.AsString(2)) != "U")
                throw core::EValidationError(
                    "O código informado não corresponde a um usuário. Verifique e tente novamente.");
        };
        // Keeps the displayed name in step with the user code. A cleared code, or one without a
        // name, clears the name too, so the old one does not linger.
        f->OnChange = [this](db::TField& campo) {
            db::TField* nome = campo.DataSet().FindField("nome_usuario");
            if (!nome) return;
            rtl::Variant v = rtl::Variant::Null();
            if (!campo.IsNull())
                v = pessoas::Valor(*Database(), *Transaction(),
                                   "select anomeusuario from usuarios where acodusuario = :codigo",
                                   {{"codigo", campo.Value()}});
            nome->SetValue(v.IsEmpty() ? rtl::Variant::Null() : v);
        };
    }
    // Order numbers: the check and the link both read the order of the row's
    // own order type (tipo_pedido); a purchase order is type "C".
    struct Pedido {
        const char* campo;
        // Field that receives the id of the order whose number was typed.
        const char* destino;
        // True fixes the order type at "C"; false takes it from the row's tipo_pedido.
        bool compra;
        const char* naoCadastrado;
        const char* cancelado;
    };
    static const Pedido kPedidos[] = {
        {"num_ped_os", "pedido_id", false, "Pedido não cadastrado e/ou inválido.",
         "Pedido cancelado. Escolha outro e tente novamente."},
        {"num_pedido_compra", "pedido_compra_id", true, "Pedido de compra não cadastrado e/ou inválido.",
         "Pedido de compra cancelado. Escolha outro e tente novamente."}};
    for (const Pedido& p : kPedidos) {
        db::TField* f = ds.FindField(p.campo);
        if (!f) continue;
        // The type is read when the event fires, not when the handler is attached, so tipo_pedido
        // has to be set before the order number. Without a type the parameter is null, and an SQL
        // comparison with null matches no row.
        auto tipo = [p](db::TField& campo) {
            if (p.compra) return rtl::Variant("C");
            db::TField* t = campo.DataSet().FindField("tipo_pedido");
            return t ? t->Value() : rtl::Variant::Null();
        };
        // The handlers copy p and tipo because they outlive this loop. An empty number passes,
        // which lets the user remove the link.
        f->OnValidate = [this, p, tipo](db::TField& campo) {
            if (campo.IsNull()) return;
            db::Statement st(*Database(), *Transaction(),
                             "select id, status from roderad where numero = :numero and tipo = :tipo");
            st.SetParam("numero", campo.Value());
            st.SetParam("tipo", tipo(campo));
            st.Open();
            if (!st.Fetch()) throw core::EValidationError(p.naoCadastrado);
            if (LetraSolicitacoesCompras(st.AsString(1)) == "C") throw core::EValidationError(p.cancelado);
        };
        // Turns the typed number into the order's id. For num_ped_os this is what gets stored,
        // since the number itself is listed in kNaoGravados. Clearing the number clears the id.
        f->OnChange = [this, p, tipo](db::TField& campo) {
            db::TField* destino = campo.DataSet().FindField(p.destino);
            if (!destino) return;
            rtl::Variant v = rtl::Variant::Null();
            if (!campo.IsNull())
                v = pessoas::Valor(*Database(), *Transaction(),
                                   p.compra ? "select id from pedidos where numero = :numero and tipo = 'C' "
                                            : "select id from pedidos where numero = :numero and tipo = :tipo",
                                   p.compra ? db::TParamValues{{"numero", campo.Value()}}
                                            : db::TParamValues{{"numero", campo.Value()}, {"tipo", tipo(campo)}});
            destino->SetValue(v.IsEmpty() ? rtl::Variant::Null() : v);
        };
    }
    struct Texto {
        const char* letra;
        const char* desc;
        // A plain function pointer, so the description functions have to remain static members
        // with this signature.
        std::string (*f)(const std::string&);
    };
    static const Texto kTextos[] = {{"tipo", "desc_tipo", &DescricaoTipo},
                                    {"origem", "desc_origem", &DescricaoOrigem},
                                    {"status", "desc_status", &DescricaoStatus},
                                    {"status_aprov", "desc_status_aprov", &DescricaoStatusAprovacao}};
    for (const Texto& t : kTextos) {
        db::TField* f = ds.FindField(t.letra);
        if (!f) continue;
        // Keeps the label beside a letter current while the row is edited; the label from the
        // select was computed at load time and would otherwise show the previous letter.
        f->OnChange = [this, t](db::TField& campo) {
            if (db::TField* desc = campo.DataSet().FindField(t.desc)) {
                if (campo.IsNull())
                    desc->SetValue(rtl::Variant::Null());
                else
                    desc->SetAsString(t.f(campo.AsString()));
            }
            // A new, unregistered product may be bought in any registered unit.
            if (std::string_view(t.letra) == "tipo" && LetraSolicitacoesCompras(campo.AsString()) == "N") {
                // The full unit list is opened only while the product code is blank. With a code
                // filled in, the list loaded for that product stays.
                db::TField* produto = campo.DataSet().FindField("codigo_produto");
                if (produto && rtl::Trim(produto->AsString()).empty()) AbrirTodasUnidades();
            }
        };
    }
    // Loading rows is not an edit, so the product handler has not run. The units for the product
    // of the row the set opens on are therefore loaded here.
    if (!ds.IsEmpty() && !ds.FieldByName("codigo_produto").IsNull()) AbrirUnidadesProduto(GetCodigoProduto());
}

// A blank code is accepted, since a request of type "N" may describe a product that is not
// registered yet. Approval is stricter: ValidarAprovacao demands a registered product.
void TSolicitacoesCompras::DoVerificarSeProdutoCadastrado(db::TField& campo) {
    const std::string codigo = rtl::Trim(campo.AsString());
    if (codigo.empty()) return;
    if (pessoas::Contar(*Database(), *Transaction(), "select count(*) from produtos where acodproduto = :codigo",
                        {{"codigo", rtl::Variant(codigo)}}) <= 0)
        throw core::EValidationError("Produto não cadastrado");
}

// Replaces the contents of unidades_ with the product's units in id order. CarregarDadosProduto
// uses the same order to choose the default unit, so that default is the first entry of the list.
void TSolicitacoesCompras::AbrirUnidadesProduto(const std::string& codigo) {
    unidades_.clear();
    db::Statement st(*Database(), *Transaction(),
                     "select * from produtos_unidades pu where pu.acodproduto = :codigo_produto order by pu.id");
    st.SetParam("codigo_produto", rtl::Variant(codigo));
    st.Open();
    const int col = st.ColumnIndex("unidade");
    while (st.Fetch()) unidades_.push_back(rtl::Trim(st.AsString(col)));
}

// Fills the same unidades_ list, this time with every registered unit, sorted by name. Whichever
// of the two loaders ran last decides what the list holds.
void TSolicitacoesCompras::AbrirTodasUnidades() {
    unidades_.clear();
    db::Statement st(*Database(), *Transaction(), "select um.* from unidades_medida um order by um.unidade ");
    st.Open();
    const int col = st.ColumnIndex("unidade");
    while (st.Fetch()) unidades_.push_back(rtl::Trim(st.AsString(col)));
}

// Copies the product's data into the request when its code changes, or wipes the copies when the
// code is cleared. The flag stops the method from entering itself, because it can write to
// codigo_produto, the very field whose OnChange calls it.
void TSolicitacoesCompras::CarregarDadosProduto(db::TField& campo) {
    if (carregandoProduto_) return;
    carregandoProduto_ = true;
    // Resets the flag on every way out, including an exception from a query. If it stayed true,
    // later product changes would return at the top and load nothing.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{carregandoProduto_};
    db::TDataSet& ds = campo.DataSet();
    // A code of blanks counts as cleared. Since codigo_produto is in the list, it ends up as a
    // real null and not as a string of spaces.
    if (campo.IsNull() || rtl::Trim(campo.AsString()).empty()) {
        for (const char* c : {"referencia_produto", "cod_barras_produto", "codigo_produto", "descricao_produto",
                              "unidade_produto", "marca_id", "descr_marca", "grupo_id", "descr_grupo"})
            if (db::TField* f = ds.FindField(c)) f->SetValue(rtl::Variant::Null());
        return;
    }
    // A product with several units joins to several rows; "first 1" with the order by pu.id keeps
    // the one with the lowest unit id. Because of the left join, a product without units still
    // returns its row, with a null unit.
    db::Statement st(*Database(), *Transaction(),
                     "with p as \r\n"
                     " (select \r\n"
                     "   first 1 p.acodproduto, p.adescricao, p.areferencia, p.acodbarras, pu.unidade aunidade, \r\n"
                     "   p.marca_id, m.descricao descr_marca, p.aclasse grupo_id, c.adescricao descr_grupo \r\n"
                     "  from \r\n"
                     "   produtos p \r\n"
                     "   left join produtos_unidades pu on (p.acodproduto = pu.acodproduto)\r\n"
                     "   left join marcas m on (p.marca_id = m.id)\r\n"
                     "   left join classes c on (p.aclasse = c.acodclasse)\r\n"
                     "  where\r\n"
                     "   p.acodproduto = :codigo\r\n"
                     "  order by\r\n"
                     "   pu.id\r\n"
                     " )\r\n"
                     "select p.* from p ");
    st.SetParam("codigo", rtl::Variant(rtl::Trim(campo.AsString())));
    st.Open();
    if (!st.Fetch()) return;
    // Fields cannot be written while the dataset is browsing, so it is put into edit state first.
    // A row already being inserted or edited is left in its state.
    if (ds.State() == db::dsBrowse) ds.Edit();
    auto copiar = [&](const char* destino, const char* origem) {
        if (db::TField* f = ds.FindField(destino)) f->SetValue(st.Value(origem));
    };
    copiar("referencia_produto", "areferencia");
    copiar("cod_barras_produto", "acodbarras");
    copiar("descricao_produto", "adescricao");
    copiar("marca_id", "marca_id");
    copiar("descr_marca", "descr_marca");
    copiar("grupo_id", "grupo_id");
    copiar("descr_grupo", "descr_grupo");
    // The unit is taken out before the statement is closed, as its row is no longer available
    // afterwards.
    const rtl::Variant unidade = st.Value("aunidade");
    st.Close();
    // The list is loaded before the unit is set, so the default unit is already among the choices
    // when it appears in the field.
    AbrirUnidadesProduto(rtl::Trim(campo.AsString()));
    if (db::TField* f = ds.FindField("unidade_produto"))
        f->SetValue(unidade.IsNull() || unidade.IsEmpty() ? rtl::Variant("")
                                                          : rtl::Variant(rtl::Trim(rtl::VarToStr(unidade))));
}

// Runs for each row just before it is written. A change is checked and may be refused by an
// exception, a new row gets its date and numbers, and a deletion passes straight through.
void TSolicitacoesCompras::AntesGravarRegistro(db::TDataSet& delta, db::TUpdateKind kind) {
    if (kind == db::ukModify) {
        // The refusals of a change run before the row is written, so a
        // refused row leaves nothing behind in the transaction.
        const std::int32_t id = delta.FieldByName("id").OldValue().AsInteger();
        db::TField& produto = delta.FieldByName("codigo_produto");
        // Looks for another open request for the new product. If request 4 is open for product X,
        // changing request 7 to X is refused with the codigo of request 4. The id test keeps the
        // row from matching itself, and a product cleared to null matches nothing.
        if (AlterouSolicitacoesCompras(produto)) {
            const rtl::Variant outro =
                pessoas::Valor(*Database(), *Transaction(),
                               "select sc.codigo from solicitacoes_compras sc \r\n"
                               "where sc.status = 'A' \r\n"
                               "and sc.codigo_produto = :codigo_produto\r\n"
                               "and sc.id <> :id",
                               {{"codigo_produto", produto.NewValue()}, {"id", rtl::Variant(id)}});
            if (!outro.IsNull() && !outro.IsEmpty())
                throw core::EValidationError(
                    rtl::Format("Já existe uma solicitação de compra em andamento pra este produto. Código: %.9d",
                                (outro).AsInteger()));
        }
        db::TField& status = delta.FieldByName("status");
        // Uses the status as it will be after this save. Reopening a request from "F" to "A" and
        // changing its quantity together is therefore accepted, while closing it from "A" to "F"
        // with a new quantity is refused.
        const std::string statusEfetivo =
            rtl::VarToStr(AlterouSolicitacoesCompras(status) ? status.NewValue() : status.OldValue());
        if (AlterouSolicitacoesCompras(delta.FieldByName("qtde")) && LetraSolicitacoesCompras(statusEfetivo) != "A")
            throw core::EValidationError(
                "Não é possível alterar a quantidade de uma solicitação de compra que não esteja em aberto");

        return;
    }
    if (kind != db::ukInsert) return;
    // Replaces the time set when the form row was created: a request begun at 9:00 and saved at
    // 9:20 is stored with 9:20. The need and limit dates are not moved.
    delta.FieldByName("dh_criacao").SetNewValue(rtl::Variant::FromDate(rtl::Now()));
    db::TField& id = delta.FieldByName("id");
    // An id supplied by the caller may sit in either value, so both are looked at before a new one
    // is drawn.
    const rtl::Variant atual = id.NewValue().IsEmpty() ? id.OldValue() : id.NewValue();
    if (atual.IsNull() || atual.IsEmpty()) {
        // Only a row without an id is numbered, and id and codigo are drawn together; a row that
        // arrives with an id keeps whatever codigo it has. Firebird generators are not rolled
        // back, so a failed save leaves a gap in the ids.
        const auto novo =
            static_cast<std::int32_t>(db::GenId(*Database(), *Transaction(), "gen_solicitacoes_compras_id", 1));
        id.SetNewValue(rtl::Variant(novo));
        // The select returns the id a second time under this alias, so both copies must get the
        // same number. The alias is not written to the table.
        if (db::TField* f = delta.FindField("solicitacao_compra_id")) f->SetNewValue(rtl::Variant(novo));
        // The codigo is the number shown in messages. It is drawn in the current transaction with
        // the company code, separately from the generator behind id.
        auto seq = TSequencias::CreateComTransacao(*Database(), *Transaction());
        delta.FieldByName("codigo").SetNewValue(
            rtl::Variant(seq->ObterValorSequencia("SOLICITACOES_COMPRAS", CodigoEmpresaAtual(), 1)));
    }
}

namespace {
// The value being written, else the stored one.
rtl::Variant Novo(db::TDataSet& delta, const char* campo) {
    // The id drawn in AntesGravarRegistro was stored with SetNewValue, so reading the new value
    // first is what hands it to the history of a new request.
    db::TField& f = delta.FieldByName(campo);
    const rtl::Variant nv = f.NewValue();
    return nv.IsEmpty() ? f.OldValue() : nv;
}
}  // namespace

// Leaves a trace of each saved row: a creation line for an insert, a system log entry for a
// deletion, and one history entry listing the changed fields for an update.
void TSolicitacoesCompras::AposGravarRegistro(db::TDataSet& delta, db::TUpdateKind kind) {
    std::string buffer;
    // GravarHistorico replaces -1 with the logged-in user.
    const std::int32_t usuario = -1;
    if (kind == db::ukInsert) {
        buffer = rtl::Format("Solicitação criada. Tipo: %s", DescricaoTipo(rtl::VarToStr(Novo(delta, "tipo"))));
        GravarHistorico((Novo(delta, "id")).AsInteger(), buffer, rtl::VarToStr(Novo(delta, "status")), usuario,
                        *Database(), *Transaction());
        return;
    }
    // A deleted request cannot get a history entry, because GravarHistorico copies from a row that
    // is gone by now. The system log is used instead, and the old values are read since a deletion
    // has no new ones.
    if (kind == db::ukDelete) {
        TSysEventLogger logger(*Database(), *Transaction());
        logger.LogEventCurrentUser(3, rtl::Format("Solicitação de compra excluída: %.9d-%s, Produto: %s-%s",
                                                  delta.FieldByName("codigo").OldValue().AsInteger(),
                                                  rtl::VarToStr(delta.FieldByName("descricao").OldValue()),
                                                  rtl::VarToStr(delta.FieldByName("codigo_produto").OldValue()),
                                                  rtl::VarToStr(delta.FieldByName("descricao_produto").OldValue())));
        return;
    }
    const std::int32_t id = delta.FieldByName("id").OldValue().AsInteger();
    db::TField& status = delta.FieldByName("status");
    // The history entry carries the status that the request has after this change.
    const std::string statusEfetivo =
        rtl::VarToStr(AlterouSolicitacoesCompras(status) ? status.NewValue() : status.OldValue());

    // One tracked field: its name, the text with its placeholders, and an optional function that
    // turns letters into labels. A null function prints the value as it is.
    struct Linha {
        const char* campo;
        const char* texto;
        std::string (*desc)(const std::string&);
    };
    // The order of this table is the order of the lines in the history entry. A field that is not
    // listed here changes without leaving a trace in it.
    static const Linha kLinhas[] = {
        {"descricao", "Descrição alterada: Valor anterior %s", nullptr},
        {"dh_necessidade", "Data da necessidade alterada: De %s para %s", nullptr},
        {"dh_limite", "Data limite alterada: De %s para %s", nullptr},
        {"tipo", "Tipo alterado: De %s para %s", &TSolicitacoesCompras::DescricaoTipo},
        {"origem", "Origem alterado: De %s para %s", &TSolicitacoesCompras::DescricaoOrigem},
        {"status", "Status alterado: De %s para %s", &TSolicitacoesCompras::DescricaoStatus},
        {"status_aprov", "Status de aprovação alterado: De %s para %s",
         &TSolicitacoesCompras::DescricaoStatusAprovacao},
        {"num_ped_os", "Número pedido/os alterado: De %s para %s", nullptr},
        {"num_pedido_compra", "Número pedido compra alterado: De %s para %s", nullptr},
        {"codigo_produto", "Código do produto alterado: De %s para %s", nullptr},
        {"unidade_produto", "Unidade do produto alterada: De %s para %s", nullptr},
        {"qtde", "Quantidade do produto alterada: De %s para %s", nullptr},
    };
    for (const Linha& l : kLinhas) {
        db::TField* f = delta.FindField(l.campo);
        // The displayed order numbers are not saved to the table, but they are still in the delta,
        // so a change to them is reported as well.
        if (!f || !AlterouSolicitacoesCompras(*f)) continue;
        std::string antes = TextoValor(f->OldValue()), depois = TextoValor(f->NewValue());
        // With letters "R" and "E" in tipo, the line reads "De Rotineira para Emergencial" and not
        // "De R para E".
        if (l.desc) {
            antes = l.desc(antes);
            depois = l.desc(depois);
        }
        // This text has a single placeholder, for the previous description; the other texts take
        // both the old and the new value.
        if (std::string_view(l.campo) == "descricao")
            buffer += rtl::Format(l.texto, antes);
        else
            buffer += rtl::Format(l.texto, antes, depois);
        buffer += "\r\n";
    }
    // When only untracked fields such as observacoes changed, the buffer is empty and no history
    // entry is written.
    if (!buffer.empty()) GravarHistorico(id, buffer, statusEfetivo, usuario, *Database(), *Transaction());
}

// The condition is added to a query built on kFrom, so it has to name columns by the aliases used
// there, such as sc.id.
bool TSolicitacoesCompras::Abrir(const std::string& where) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {where}, "");
}

bool TSolicitacoesCompras::Localizar(const rtl::Variant& chave) {
    // No stored request has a null id, so this opens an empty dataset with all its fields and
    // handlers in place, ready for a new row.
    if (chave.IsNull() || chave.IsEmpty()) return Abrir("sc.id is null");
    // The value is set in a callback because the parameter :id belongs to the condition passed in
    // this same call.
    return ReabrirClientePorConsulta(qryDados, cdsDados, {"sc.id = :id"}, "",
                                     [&] { qryDados.ParamByName("id").SetValue(rtl::Variant(chave.AsInteger())); });
}

// Lists the requests of the current company, whatever arguments are passed.
bool TSolicitacoesCompras::AbrirLista(const std::string&, std::int32_t) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {"sc.acodempresa = :acodempresa"}, "", [&] {
        qryDados.ParamByName("acodempresa").SetValue(rtl::Variant(CodigoEmpresaAtual()));
    });
}

// Counts in the database without touching cdsDados, so a row being edited stays as it is.
bool TSolicitacoesCompras::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(), "select count(*) from solicitacoes_compras where id = :id",
                           {{"id", rtl::Variant(rtl::VarToStr(chave))}}) > 0;
}

// An unknown or blank letter gives an empty text, so a history line with no previous value still
// formats. The same holds for the three functions that follow.
std::string TSolicitacoesCompras::DescricaoTipo(const std::string& tipo) {
    const std::string l = LetraSolicitacoesCompras(tipo);
    if (l == "R") return "Rotineira";
    if (l == "E") return "Emergencial";
    if (l == "N") return "Nova";
    return "";
}

std::string TSolicitacoesCompras::DescricaoOrigem(const std::string& origem) {
    const std::string l = LetraSolicitacoesCompras(origem);
    if (l == "L") return "Livre";
    if (l == "R") return "Ordem de Serviço";
    if (l == "P") return "Pedido (DAV)";
    if (l == "V") return "Pedido (Pré-Venda)";
    return "";
}

// The letters overlap with those of approval: here "A" is open and "P" in process, while in
// DescricaoStatusAprovacao "A" is approved and "P" pending. The two must not be swapped.
std::string TSolicitacoesCompras::DescricaoStatus(const std::string& status) {
    const std::string l = LetraSolicitacoesCompras(status);
    if (l == "A") return "Aberta";
    if (l == "P") return "Em processo";
    if (l == "F") return "Finalizada";
    if (l == "C") return "Cancelada";
    return "";
}

std::string TSolicitacoesCompras::DescricaoStatusAprovacao(const std::string& status) {
    const std::string l = LetraSolicitacoesCompras(status);
    if (l == "P") return "Pendente";
    if (l == "A") return "Aprovada";
    if (l == "R") return "Recusada";
    return "";
}

// ---- field accessors ----
std::int32_t TSolicitacoesCompras::GetId() { return cdsDados.FieldByName("id").AsInteger(); }
// The getters read the current row of cdsDados, so the dataset has to be open and positioned
// first.
std::string TSolicitacoesCompras::GetTipo() { return cdsDados.FieldByName("tipo").AsString(); }
std::string TSolicitacoesCompras::GetStatus() { return cdsDados.FieldByName("status").AsString(); }
std::string TSolicitacoesCompras::GetStatusAprov() { return cdsDados.FieldByName("status_aprov").AsString(); }
std::string TSolicitacoesCompras::GetObservacoes() { return cdsDados.FieldByName("observacoes").AsString(); }
std::string TSolicitacoesCompras::GetCodigoProduto() { return cdsDados.FieldByName("codigo_produto").AsString(); }
double TSolicitacoesCompras::GetQtde() { return cdsDados.FieldByName("qtde").AsFloat(); }
std::string TSolicitacoesCompras::GetNomeSolicitador() { return cdsDados.FieldByName("nome_solicitador").AsString(); }
// The setters write to the current row of cdsDados and nothing reaches the database until the
// updates are applied.
void TSolicitacoesCompras::SetDescricao(const std::string& v) { cdsDados.FieldByName("descricao").SetAsString(v); }
void TSolicitacoesCompras::SetTipo(const std::string& v) { cdsDados.FieldByName("tipo").SetAsString(v); }
void TSolicitacoesCompras::SetDhNecessidade(rtl::TDateTime v) {
    cdsDados.FieldByName("dh_necessidade").SetValue(rtl::Variant::FromDate(v));
}
void TSolicitacoesCompras::SetDhLimite(rtl::TDateTime v) {
    cdsDados.FieldByName("dh_limite").SetValue(rtl::Variant::FromDate(v));
}
void TSolicitacoesCompras::SetOrigem(const std::string& v) { cdsDados.FieldByName("origem").SetAsString(v); }
// This changes the status through the dataset, so the save adds a "Status alterado" line to the
// history. ColocarEmProcesso updates the table directly and writes its own entry.
void TSolicitacoesCompras::SetStatus(const std::string& v) { cdsDados.FieldByName("status").SetAsString(v); }
void TSolicitacoesCompras::SetObservacoes(const std::string& v) { cdsDados.FieldByName("observacoes").SetAsString(v); }
// The code goes in as given, because the padding sits in OnSetText, whose own handler finishes
// with SetAsString. A short code should pass through FormatarCodigoProduto before it comes here.
void TSolicitacoesCompras::SetCodigoProduto(const std::string& v) {
    cdsDados.FieldByName("codigo_produto").SetAsString(v);
}
// Call this and the setters for bar code, product description and unit after SetCodigoProduto; the
// product lookup overwrites these four fields with the registered data.
void TSolicitacoesCompras::SetReferenciaProduto(const std::string& v) {
    cdsDados.FieldByName("referencia_produto").SetAsString(v);
}
void TSolicitacoesCompras::SetCodBarrasProduto(const std::string& v) {
    cdsDados.FieldByName("cod_barras_produto").SetAsString(v);
}
void TSolicitacoesCompras::SetDescricaoProduto(const std::string& v) {
    cdsDados.FieldByName("descricao_produto").SetAsString(v);
}
void TSolicitacoesCompras::SetDetalhesProduto(const std::string& v) {
    cdsDados.FieldByName("detalhes_produto").SetAsString(v);
}
void TSolicitacoesCompras::SetUnidadeProduto(const std::string& v) {
    cdsDados.FieldByName("unidade_produto").SetAsString(v);
}
// For a stored request the save refuses a new quantity unless its resulting status is "A".
void TSolicitacoesCompras::SetQtde(double v) { cdsDados.FieldByName("qtde").SetValue(rtl::Variant(v)); }
void TSolicitacoesCompras::SetNomeSolicitador(const std::string& v) {
    cdsDados.FieldByName("nome_solicitador").SetAsString(v);
}

// Pads a numeric product code with zeros to the configured width: with digitos 6, "42" becomes
// "000042", and the longer "1234567" is left at its seven digits.
std::string TSolicitacoesCompras::FormatarCodigoProduto(const std::string& texto, bool referenciaOuCodigo,
                                                        bool usarCodBarras, std::int32_t digitos) {
    // References and bar codes are not padded product numbers, so they are returned untouched, as
    // is any text when no width is configured.
    if (referenciaOuCodigo || usarCodBarras || digitos <= 0) return texto;
    const std::int64_t n = rtl::StrToInt64(rtl::Trim(texto));
    return rtl::Format("%*.*d", digitos, digitos, n);
}

// ---- workflow ----

void TSolicitacoesCompras::GravarHistorico(std::int32_t id, const std::string& texto, const std::string& status,
                                           std::int32_t usuario, db::Database& banco, db::Transaction& tx) {
    const std::int32_t quem = usuario == -1 ? CodigoUsuarioLogado() : usuario;
    // Inserting by a select from the request does two jobs: an id that does not exist inserts no
    // row, which the check below turns into an exception, and a blank status is replaced by the
    // one stored in the request.
    const std::int64_t n = pessoas::Executar(
        banco, tx,
        "insert into solicitacoes_compras_hist\r\n"
        "(solicitacao_compra_id, dh_criacao, observacoes, status, usuario_id)\r\n"
        "select :solicitacao_compra_id, :dh_criacao, :observacoes, coalesce(nullif(:status, ''), status), "
        ":usuario_id\r\n"
        "from solicitacoes_compras where id = :id",
        {{"solicitacao_compra_id", rtl::Variant(id)},
         {"dh_criacao", rtl::Variant::FromDate(rtl::Now())},
         {"observacoes", rtl::Variant(texto)},
         {"status", rtl::Variant(status)},
         {"usuario_id", rtl::Variant(quem)},
         {"id", rtl::Variant(id)}});
    if (n <= 0) throw core::ERecNotFoundError("Solicitação de compra não encontrada");
}

// Adds a numbered event that carries the request's status and approval as they stand now. A caller
// that changes them must run its update first, or the event records the old letters.
void TSolicitacoesCompras::GravarEvento(std::int32_t id, const std::string& tipo, const std::string& descricao,
                                        db::Database& banco, db::Transaction& tx) {
    db::Statement st(banco, tx, "select status, status_aprov from solicitacoes_compras where id = :id");
    st.SetParam("id", rtl::Variant(id));
    st.Open();
    if (!st.Fetch()) throw core::ERecNotFoundError("Solicitação de compra não encontrada");
    const rtl::Variant status = st.Value(0), statusAprov = st.Value(1);
    st.Close();
    // Two stations numbering one request's events at once collide on the
    // unique key (request, sequencial): the loser numbers again.
    for (int tentativa = 0;; ++tentativa) {
        try {
            // The table rdb$database has exactly one row, so the left join yields a row even for a
            // request without events: max is null and the number becomes 1. With events 1 to 3 the
            // next is 4. The grouping is needed because max stands beside plain values.
            pessoas::Executar(banco, tx,
                              "insert into solicitacoes_compras_eventos\r\n"
                              "(solicitacao_compra_id, tipo, dh_criacao, descricao, status, status_aprov, acodempresa, "
                              "sequencial)\r\n"
                              "select :solicitacao_compra_id, :tipo, :dh_criacao, :descricao, :status, :status_aprov, "
                              ":acodempresa, coalesce(max(sequencial)+1, 1)\r\n"
                              "from rdb$database left join solicitacoes_compras_eventos on (solicitacao_compra_id = "
                              ":solicitacao_compra_id)\r\n"
                              "group by 1, 2, 3, 4, 5, 6, 7",
                              {{"solicitacao_compra_id", rtl::Variant(id)},
                               {"tipo", rtl::Variant(tipo)},
                               {"dh_criacao", rtl::Variant::FromDate(rtl::Now())},
                               {"descricao", rtl::Variant(descricao)},
                               {"status", status},
                               {"status_aprov", statusAprov},
                               {"acodempresa", rtl::Variant(CodigoEmpresaAtual())}});
            return;
        } catch (const rtl::Exception& e) {
            const std::string m = e.what();
            // The collision is recognised by the text of the message: the name of the unique key,
            // or the wording of a lock or deadlock. Renaming that key in the database means
            // changing it here too.
            const bool colisao = m.find("UK_SOLICIT_COMPRAS_EVENTOS_SEQ") != std::string::npos ||
                                 m.find("deadlock") != std::string::npos ||
                                 m.find("lock conflict") != std::string::npos ||
                                 m.find("update conflicts") != std::string::npos;
            // Other errors go straight to the caller. Collisions are tried 21 times in all,
            // tentativa 0 to 20, with 20 pauses of 25 ms, so the waits add up to half a second
            // before the last error is passed on.
            if (!colisao || tentativa >= 20) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
}

// Throws if the request cannot be approved and changes nothing. The approval letter is tested
// before the status, so a request both refused and cancelled is reported as refused. One in
// process, status "P", passes.
void TSolicitacoesCompras::ValidarAprovacao(std::int32_t id, db::Database& banco, db::Transaction& tx) {
    db::Statement st(banco, tx,
                     "select status, status_aprov, codigo, codigo_produto, descricao_produto, qtde from "
                     "solicitacoes_compras where id = :id");
    st.SetParam("id", rtl::Variant(id));
    st.Open();
    if (!st.Fetch()) throw core::ERecNotFoundError(rtl::Format("Solicitação de compra Id: %d, não encontrada", id));
    const std::string status = LetraSolicitacoesCompras(st.AsString(0)),
                      aprov = LetraSolicitacoesCompras(st.AsString(1));
    const std::int32_t codigo = st.AsInteger(2);
    const std::string produto = rtl::Trim(st.AsString(3)), descricao = rtl::Trim(st.AsString(4));
    st.Close();
    // Throws on every call, so the first matching test below ends the method. The codigo is padded
    // to nine digits: 123 is shown as 000000123.
    auto recusa = [&](const char* fmt) { throw core::ERecNotFoundError(rtl::Format(fmt, codigo, produto, descricao)); };
    if (aprov == "R") recusa("A solicitação de compra No.: %.9d, já foi recusada\r\nProduto: %s-%s");
    if (aprov == "A") recusa("A solicitação de compra No.: %.9d, já foi aprovada\r\nProduto: %s-%s");
    if (status == "F") recusa("A solicitação de compra No.: %.9d, já foi finalizada\r\nProduto: %s-%s");
    if (status == "C") recusa("A solicitação de compra No.: %.9d, encontra-se cancelada\r\nProduto: %s-%s");
    // A request for a new product without a registered code stops here; the product has to be
    // registered and entered in the request before approval.
    if (pessoas::Contar(banco, tx, "select count(*) from produtos where acodproduto = :acodproduto",
                        {{"acodproduto", rtl::Variant(produto)}}) <= 0)
        throw core::ERecNotFoundError(
            rtl::Format("Produto: %s, não informado e/ou é inválido. Verifique e tente novamente", produto));
}

void TSolicitacoesCompras::AprovarSolicitacao(std::int32_t id, const std::string& motivo, db::Database& banco,
                                              db::Transaction& tx) {
    // Comes first so that a refusal leaves no update, event or history behind.
    ValidarAprovacao(id, banco, tx);
    // Read before the update, which sets the status to "A". For a request in process the history
    // entry then keeps "P", the status it was approved from, while the event written after the
    // update shows "A".
    const rtl::Variant status =
        pessoas::Valor(banco, tx, "select status from solicitacoes_compras where id = :id", {{"id", rtl::Variant(id)}});
    pessoas::Executar(banco, tx,
                      "update solicitacoes_compras set status = :status, status_aprov = :status_aprov where id = :id",
                      {{"status", rtl::Variant("A")}, {"status_aprov", rtl::Variant("A")}, {"id", rtl::Variant(id)}});
    GravarEvento(id, "000005", "Solicitação de compra aprovada", banco, tx);
    // The reason is appended only if there is one, so a blank reason does not leave a dangling
    // colon.
    const std::string texto = rtl::Trim(motivo).empty() ? std::string("Solicitação de compra aprovada")
                                                        : rtl::Format("Solicitação de compra aprovada: %s", motivo);
    GravarHistorico(id, texto, rtl::VarToStr(status), -1, banco, tx);
}

void TSolicitacoesCompras::ColocarEmProcesso(std::int32_t id, const std::string& motivo, db::Database& banco,
                                             db::Transaction& tx) {
    const std::int64_t n =
        pessoas::Executar(banco, tx, "update solicitacoes_compras set status = :status where id = :id",
                          {{"status", rtl::Variant("P")}, {"id", rtl::Variant(id)}});
    // An unknown id updates nothing and ends quietly, without an entry or an exception. The blank
    // status makes GravarHistorico take the stored one, which is "P" after the update above.
    if (n > 0)
        GravarHistorico(id, rtl::Format("Solicitação de compra em processo: Motivo: %s", motivo), "", -1, banco, tx);
}

// Asks about open requests only; one in process does not count and has its own test below. It is
// close to the check in AntesGravarRegistro, but excludes no id.
bool TSolicitacoesCompras::ExisteSolicitacaoAberta(const std::string& codigoProduto, db::Database& banco,
                                                   db::Transaction& transacao) {
    return pessoas::Contar(banco, transacao,
                           "select count(*) from solicitacoes_compras sc where sc.codigo_produto = :codigo_produto "
                           "and sc.status = 'A' ",
                           {{"codigo_produto", rtl::Variant(codigoProduto)}}) > 0;
}

// Also returns the linked purchase order and its status. The left joins keep requests in process
// that have no order yet. The caller has to bind :codigo_produto.
std::string TSolicitacoesCompras::SQLSolicitacaoEmProcesso() {
    return "select \r\n"
           " sc.id, ips.pedido_id, p.status ped_status, sc.status sc_status \r\n"
           "from \r\n"
           " solicitacoes_compras sc \r\n"
           " left join itemspedido_solicitacoes ips on (sc.id = ips.solicitacao_compra_id) \r\n"
           " left join pedidos p on (ips.pedido_id = p.id) \r\n"
           "where \r\n"
           " sc.codigo_produto = :codigo_produto and \r\n"
           " sc.status in ('P') ";
}

bool TSolicitacoesCompras::ExisteSolicitacaoEmProcesso(const std::string& codigoProduto, db::Database& banco,
                                                       db::Transaction& transacao) {
    db::Statement st(banco, transacao, SQLSolicitacaoEmProcesso());
    st.SetParam("codigo_produto", rtl::Variant(codigoProduto));
    st.Open();
    // One row is enough for the answer, so the rest of the result is not read.
    return st.Fetch();
}

}  // namespace brevanto
