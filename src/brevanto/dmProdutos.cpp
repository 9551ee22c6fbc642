/*
 * Adds field rules and a change trail to the base product object. Opening the query sets labels
 * and validators and blanks a snapshot of the row; starting an edit fills that snapshot, and
 * cancelling empties it. Applying the changes compares the snapshot with the current values,
 * writes history rows and system log events for the differences, and only then lets the base class
 * save. The snapshot is matched to the fields by position, so the field list must stay the same
 * between the start of the edit and the apply.
 */
#include "dmProdutos.h"

#include <cmath>
#include <map>

#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uConstantes.h"
#include "uContextoProdutos.h"
#include "uLocalConfig.h"
#include "uLogSistema.h"
#include "uValidadorCampos.h"

namespace brevanto {

using rtl::Format;
using rtl::Variant;

namespace {

// These four lists sort the columns into the kinds of change that RegistrarAlteracoes records.
// Names must be in lower case, because the field name is lowered before the search. A column that
// is in no list and has no branch of its own there leaves no trace when it changes.
const char* const kPrecos =
    "base_calculo_preco,nprecocompra_nf_ipi,nprecosugerido,nprecocusto,nprecocompra,nprecovendaliq,nprecovenda,"
    "nprecocompra_nf,nprecocontabil,npreco_a,npreco_b,nprecoatacado_ap,nprecoatacado_av";
const char* const kTaxas =
    "nlucro,nlucro_vv,nlucro_a,nlucro_b,nipi_venda,npercicmsfrete,noutros,ncomisvend,nseguro,niss,"
    "ndespesasacessorias,nfrete,nipi,nicmsvenda,nicmscompra,nfatorreducao,nfatorreducao_compra,npeso_bruto,"
    "npeso_liq";
const char* const kFlags = "linativo,lsainalistadeprecos,lbalanco,lpesavel";
const char* const kTextos =
    "aobservacao,aobs_complementar,aobs_trib,adescricao,areferencia,adescricao_fiscal,gfotoproduto,"
    "referencias_adicionais,cod_fortes,acodbarras,alocalizacao,aembalagem,genero,num_fci,nestoquemin,nestoquemax,"
    "npontoressup";

const std::map<std::string, std::string>& Rotulos() {
    // Keys are upper-case column names. The map is built once, so its iteration order is the same
    // at each open, which the lookup cache in qryDadosAfterOpen depends on.
    static const std::map<std::string, std::string> rotulos = {
        {"ADESCRICAO", "Descrição"},
        {"ALOCALIZACAO", "Localização"},
        {"ACLASSE", "Cód Grupo"},
        {"ASUBCLASSE", "Cód. Subgrupo"},
        {"ICODFORN", "Fornecedor"},
        {"FABRICANTE_ID", "Fabricante"},
        {"TIPOPRODUTO", "Tipo Produto"},
        {"AOBSERVACAO", "Observação"},
        {"AOBS_COMPLEMENTAR", "Observ. Comple."},
        {"ADESCRICAO_FISCAL", "Descrição Fiscal"},
        {"AREFERENCIA", "Referência"},
        {"ACODBARRAS", "Cod. Barras"},
        {"AEMBALAGEM", "Embalagem"},
        {"GFOTOPRODUTO", "Foto Produto"},
        {"NESTOQUEMIN", "Estoque Minimo"},
        {"NESTOQUEMAX", "Estoque  Máximo"},
        {"NPONTORESSUP", "Ponto Ressup."},
        {"LSAINALISTADEPRECOS", "Sai na Lista de Preço"},
        {"LPESAVEL", "Pesável"},
        {"LINATIVO", "Inativo"},
        {"LBALANCO", "Em Balanço"},
        {"NPRECOCOMPRA_NF", "Preco de Compra NF"},
        {"NPRECOCOMPRA_NF_IPI", "Pr. Compra NF IPI"},
        {"NICMSCOMPRA", "ICMS Compra"},
        {"NICMSVENDA", "ICMS Venda"},
        {"NIPI", "IPI"},
        {"NFRETE", "Frete"},
        {"NDESPESASACESSORIAS", "Desp. Acessórias"},
        {"NLUCRO", "Perc. Lucro"},
        {"NISS", "Perc. ISS"},
        {"NSEGURO", "Perc. Seguro"},
        {"NCOMISVEND", "Comiss. Vendedor"},
        {"NOUTROS", "Desconto"},
        {"NFATORREDUCAO", "Fator de Redução"},
        {"NFATORREDUCAO_COMPRA", "Fator Redução Compra"},
        {"NPRECOCUSTO", "Preço Custo"},
        {"NPRECOCOMPRA", "Preço Compra"},
        {"NPRECOVENDALIQ", "Preço Venda Líq."},
        {"NPRECOVENDA", "Preço Venda"},
        {"NPRECOSUGERIDO", "Preço Sugerido"},
        {"NPRECOCONTABIL", "Preço Contábil"},
        {"NPRECOATACADO", "Preco Atacado"},
        {"NPRECO_A", "Preco de Venda A"},
        {"NPRECO_B", "Preco de Venda B"},
        {"NPRECOATACADO_AV", "Pr. Atacado AV"},
        {"NPRECOATACADO_AP", "Pr. Atacado AP"},
    };
    return rotulos;
}

bool Contem(const std::string& nome, const char* lista) {
    // This is a plain substring search, not a comparison of whole list entries. The empty name is
    // excluded because find would report it at position 0 of any list.
    return !nome.empty() && std::string_view(lista).find(nome) != std::string_view::npos;
}

bool NuloProdutos(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

double Numero(const Variant& v) {
    // Null and blank text count as zero, so a price filled in for the first time is compared as a
    // change from 0.
    if (NuloProdutos(v)) return 0.0;
    if (v.Type() == rtl::VarType::String && rtl::Trim(v.AsString()).empty()) return 0.0;
    return v.AsDouble();
}

// A value as text; binary blobs are not shown as text.
std::string TextoValor(const db::TField& f, const Variant& v) {
    if (f.DataType() == db::ftBlob) return NuloProdutos(v) ? std::string() : std::string("(imagem)");
    return NuloProdutos(v) ? std::string() : rtl::VarToStr(v);
}

std::string TextoExibido(const db::TField& f) {
    // Uses the field's formatted text, where TextoValor uses the raw value.
    if (f.DataType() == db::ftBlob) return f.IsNull() ? std::string() : std::string("(imagem)");
    return f.DisplayText();
}

}  // namespace

TProdutos::TProdutos(db::Database* database, db::Transaction* transaction, bool validarReservas, bool tipoHistorico,
                     TAposGravar aposGravar)
    : TBaseProdutos(database, transaction, validarReservas, tipoHistorico, aposGravar) {
    Montar();
}

TProdutos::~TProdutos() = default;

void TProdutos::Montar() {}

std::string TProdutos::NomeTipoProduto(const std::string& codigo) {
    static const std::map<std::string, std::string> nomes = {
        {"1", "1 - Mercadoria"},
        {"2", "2 - Serviço c/ incidência de ICMS"},
        {"3", "3 - Serviço s/ incidência de ICMS"},
        {"4", "4 - Consumo"},
        {"5", "5 - Imobilizado"},
        {"6", "6 - Outros"},
        {"7", "7 - Mercadoria c/ incidência de IPI"},
        {"8", "8 - Mercadoria de Informática"},
    };
    // An empty or unknown code gives the "not informed" text, so history notes can be built for
    // products without a type.
    auto it = nomes.find(codigo);
    return it == nomes.end() ? "Não informado" : it->second;
}

void TProdutos::qryDadosAfterOpen(db::TDataSet& ds) {
    TBaseProdutos::qryDadosAfterOpen(ds);
    // Looking up dozens of fields by name at each open is avoided while the query keeps the same
    // field objects with the same names. The sizes are compared first, which keeps the indexing in
    // the loop within bounds.
    bool mesmos = camposAbertos_.size() == static_cast<std::size_t>(ds.FieldCount());
    for (int i = 0; mesmos && i < ds.FieldCount(); ++i) {
        const auto& [campo, nome] = camposAbertos_[static_cast<std::size_t>(i)];
        mesmos = campo == &ds.Fields()[i] && nome == campo->FieldName();
    }
    if (!mesmos) {
        // Both lists are dropped together, since the cached pointers belong to the previous set of
        // fields.
        camposAbertos_.clear();
        for (db::TField* f : ds.Fields()) camposAbertos_.emplace_back(f, f->FieldName());
        camposAchados_.clear();
    }
    std::size_t achado = 0;
    // Results are cached by call order, not by name: on a hit the name is not even looked at. The
    // calls below must therefore run in the same sequence and number at each open. A call made
    // only under some condition would shift the later ones onto the wrong fields. Misses are
    // stored as null pointers for the same reason, so a column absent from the query keeps its
    // place.
    auto buscar = [&](std::string_view nome) {
        if (achado < camposAchados_.size()) return camposAchados_[achado++];
        db::TField* f = ds.FindField(nome);
        camposAchados_.push_back(f);
        ++achado;
        return f;
    };
    for (const auto& [nome, rotulo] : Rotulos())
        if (db::TField* f = buscar(nome)) f->SetDisplayLabel(rotulo);

    for (const char* nome : {"NPRECOCOMPRA", "NPRECOCOMPRA_NF", "NPRECOCONTABIL", "BASE_CALCULO_PRECO", "NPRECOCUSTO",
                             "NPRECOSUGERIDO", "NPRECOVENDA", "NPRECOVENDALIQ", "NPRECO_A", "NPRECO_B",
                             "NPRECOATACADO_AP", "NPRECOATACADO_AV", "NPRECOATACADO"})
        if (db::TField* f = buscar(nome)) f->OnValidate = &TValidadorCampos::ValidarValor;
    for (const char* nome :
         {"NICMSCOMPRA", "NICMSVENDA", "NIPI", "NISS", "NSEGURO", "NCOMISVEND", "NOUTROS", "NPERCICMSFRETE"})
        if (db::TField* f = buscar(nome)) f->OnValidate = &TValidadorCampos::ValidarPercentual;
    for (const char* nome : {"NQTDEATACADO", "NESTOQUEMIN", "NESTOQUEMAX", "NPONTORESSUP"})
        if (db::TField* f = buscar(nome)) f->OnValidate = &TValidadorCampos::ValidarQuantidade;
    if (db::TField* f = buscar("ALOCALIZACAO")) f->OnValidate = &TValidadorCampos::ValidarLocalizacao;
    if (db::TField* f = buscar("AREFERENCIA")) f->OnValidate = &TValidadorCampos::ValidarReferencia;

    // The product's identity: only a user with the right changes it on an existing product.
    for (const char* nome : {"ADESCRICAO", "AUNIDADE", "ACODBARRAS", "ADESCRICAO_FISCAL"}) {
        if (db::TField* f = buscar(nome)) {
            f->OnValidate = [](db::TField& campo) {
                // Only an edit of an existing row is checked; on a new product these fields can be
                // filled in by a user without the permission.
                if (campo.DataSet().State() == db::dsEdit && !TemPermissaoProdutos("ALTER_IDENT_PRD"))
                    throw core::ESecurityError(
                        "Acesso negado.\r\nPara alterar esse campo você precisa da permissão de alteração da "
                        "identidade do produto.\r\nAo fechar esta janela, pressione <ESC> para continuar");
            };
        }
    }
    if (db::TField* f = buscar("TIPOPRODUTO")) {
        f->OnValidate = [](db::TField& campo) {
            // As with the identity fields, inserts pass freely. User 0 is also exempt from the
            // permission.
            if (campo.DataSet().State() == db::dsEdit && UsuarioProdutos() != 0 && !TemPermissaoProdutos("ALT_TP_PROD"))
                throw core::ESecurityError(
                    "Acesso negado.\r\nA alteração deste campo poderia trazer problemas ao estoque.\r\nAo fechar esta "
                    "janela, pressione <ESC> para continuar");
        };
    }
    if (db::TField* f = buscar("CLASS_FISCAL")) {
        f->OnValidate = [](db::TField& campo) {
            // Only the length is checked, counted in characters rather than bytes: empty, 2, 8 or
            // 10 pass, so "0101" with 4 is refused. The content is not tested.
            const std::size_t n = rtl::Utf8Length(campo.AsString());
            if (n != 0 && n != 2 && n != 8 && n != 10) throw core::EValidationError("Código NCM inválido");
        };
    }
    // Sized to the open fields and blank, so values from a previously opened product are never
    // taken as the old ones.
    copia_.assign(static_cast<std::size_t>(ds.FieldCount()), Variant());
}

void TProdutos::qryDadosBeforeEdit(db::TDataSet& ds) {
    TBaseProdutos::qryDadosBeforeEdit(ds);
    // This flag is what makes the next apply record changes. The values are copied before the user
    // can alter them, at the same index as their field.
    editando_ = true;
    copia_.resize(static_cast<std::size_t>(ds.FieldCount()));
    for (int i = 0; i < ds.FieldCount(); ++i) copia_[static_cast<std::size_t>(i)] = ds.Fields()[i].Value();
}

void TProdutos::qryDadosAfterCancelProdutos(db::TDataSet& ds) {
    TBaseProdutos::qryDadosAfterCancelProdutos(ds);
    // The edit that was cancelled leaves nothing to compare later.
    editando_ = false;
    std::fill(copia_.begin(), copia_.end(), Variant());
}

void TProdutos::ApplyChanges(db::TDataSet& ds) {
    // The destructor clears the edit flag on the way out, even when recording or saving raises.
    // After that, another apply writes no history until a new edit has begun.
    struct Encerrar {
        TProdutos& o;
        ~Encerrar() { o.editando_ = false; }
    } encerrar{*this};
    // Must come before the base call, while the snapshot still describes the row being saved. A
    // plain insert does not set the flag, so it gets no change records.
    if (editando_) RegistrarAlteracoes(ds);
    TBaseProdutos::ApplyChanges(ds);
}

void TProdutos::LogEvento(const std::string& texto) {
    TSysEventLogger(*Database(), *Transaction()).LogEventCurrentUser(4, texto);
}

std::string TProdutos::NomeRelacionado(const char* coluna, const char* tabela, const char* chave,
                                       const Variant& codigo) {
    // The index 2 in the format picks the third argument both times, so the key name serves as
    // column and as parameter. For a group this gives "select adescricao from classes where
    // acodclasse = :acodclasse". Only identifiers are put in the text; the code goes in as a
    // parameter.
    db::Statement st(*Database(), *Transaction(),
                     Format("select %s from %s where %2:s = :%2:s", coluna, tabela, chave));
    // A null parameter matches no row in an equality test, so a missing code yields an empty name.
    st.SetParam(chave, NuloProdutos(codigo) ? Variant::Null() : Variant(rtl::VarToStr(codigo)));
    st.Open();
    const std::string nome = st.Fetch() && !st.IsNull(0) ? st.AsString(0) : std::string();
    st.Close();
    return nome;
}

std::string TProdutos::GetCodigoDescricao() { return GetACodProduto() + "-" + GetADescricao(); }

void TProdutos::RegistrarAlteracoes(db::TDataSet& ds) {
    const Variant id = ds.FieldByName("ID").Value();
    const std::string produto = GetCodigoDescricao();
    // Each field goes to the first branch that fits its name. History is written for the accepted
    // changes, and the log event follows only when the old and new texts or amounts really differ.
    for (int i = 0; i < ds.FieldCount(); ++i) {
        db::TField& f = ds.Fields()[i];
        const std::string nome = rtl::LowerCase(f.FieldName());
        const std::string campo = rtl::Trim(f.FieldName());
        // A position beyond the snapshot counts as having had no earlier value.
        const Variant antigo =
            static_cast<std::size_t>(i) < copia_.size() ? copia_[static_cast<std::size_t>(i)] : Variant();
        const Variant novo = f.Value();
        const std::string rotulo = f.DisplayLabel();

        if (Contem(nome, kPrecos)) {
            // A new price of 0.001 or less is not recorded, so clearing a price leaves no entry
            // here.
            if (antigo == novo || !(Numero(novo) > 0.001)) continue;
            const double de = Numero(antigo), para = Numero(novo);
            RegistrarHistorico(id, campo, 0, Variant::Null(), de, *Database(), *Transaction());
            // For a change from 10.00 to 12.50 the history row keeps 10.00, and the event says the
            // price went up ("mais"), with both amounts. A difference of 0.0001 or less gets the
            // history row alone.
            if (std::fabs(de - para) > 0.0001)
                LogEvento(Format("%s alterado p/ %s: Produto: %s    De: %.2m -  Para: %.2m", rotulo,
                                 para > de + 0.001 ? "mais" : "menos", produto, de, para));
        } else if (Contem(nome, kTaxas)) {
            if (antigo == novo || !(Numero(novo) > 0.001)) continue;
            // An absent old value stays empty in the event text but is written as "Vazio" in the
            // history note. Unlike prices, these columns store both a note and the previous
            // number.
            const std::string textoAntigo = NuloProdutos(antigo) ? std::string() : rtl::VarToStr(antigo);
            const std::string textoNovo = f.DisplayText();
            RegistrarHistorico(id, campo, 0,
                               Format("Valor anterior: %s, atual: %s", NuloProdutos(antigo) ? "Vazio" : textoAntigo,
                                      rtl::Trim(textoNovo).empty() ? "Vazio" : textoNovo),
                               Numero(antigo), *Database(), *Transaction());
            if (textoAntigo != textoNovo)
                LogEvento(rotulo + " alterado: Produto: " + produto + " de (" + textoAntigo + ") para (" + textoNovo +
                          ")");
        } else if (Contem(nome, "aclasse") || Contem(nome, "asubclasse") || Contem(nome, "fabricante_id") ||
                   Contem(nome, "icodforn")) {
            if (antigo == novo) continue;
            // The two flags choose the lookup: groups and subgroups have their own tables and a
            // description, while manufacturer and supplier both come from fornecedor by company
            // name.
            const bool grupo = Contem(nome, "aclasse"), subgrupo = Contem(nome, "asubclasse");
            const char* coluna = grupo || subgrupo ? "adescricao" : "arazaosocial";
            const char* tabela = grupo ? "classes" : subgrupo ? "subclasses" : "fornecedor";
            const char* chave = grupo ? "acodclasse" : subgrupo ? "acodsubclasse" : "acodfornecedor";
            const std::string nomeAntigo = NomeRelacionado(coluna, tabela, chave, antigo);
            const std::string nomeNovo = NomeRelacionado(coluna, tabela, chave, novo);
            const std::string exibido = f.DisplayText();
            std::string obsAntigo = "Vazio";
            // An old group code 12 becomes "00012-name", while a supplier code 12 becomes
            // "000012-name". The null test comes first because an absent code has no integer to
            // format.
            if (!NuloProdutos(antigo))
                obsAntigo = Format(grupo || subgrupo ? "%.5d-%s" : "%.6d-%s", antigo.AsInteger(), nomeAntigo);
            const std::string obsNovo =
                rtl::Trim(exibido).empty() ? "Vazio" : Format("%.6d-%s", novo.AsInteger(), nomeNovo);
            RegistrarHistorico(id, campo, 0, Format("Valor anterior: %s, atual: %s", obsAntigo, obsNovo), 0,
                               *Database(), *Transaction());
            const std::string de = (NuloProdutos(antigo) ? std::string() : rtl::VarToStr(antigo)) + "-" + nomeAntigo;
            const std::string para = exibido + "-" + nomeNovo;
            if (de != para)
                LogEvento(rotulo + " alterado: Produto: " + produto + " de (" + de + ") para (" + para + ")");
        } else if (Contem(nome, "tipoproduto")) {
            // The history note and the event take their wording from different sources,
            // NomeTipoProduto and TTiposProduto, so a new product type has to be known to both.
            if (antigo == novo) continue;
            const std::string de = NuloProdutos(antigo) ? std::string() : rtl::VarToStr(antigo);
            const std::string para = f.AsString();
            RegistrarHistorico(id, campo, 0,
                               Format("Valor anterior: %s, atual: %s", NomeTipoProduto(de), NomeTipoProduto(para)), 0,
                               *Database(), *Transaction());
            if (de != para)
                LogEvento(rotulo + " alterado: Produto: " + produto + "    De (" + TTiposProduto::Descricao(de) +
                          ") Para (" + TTiposProduto::Descricao(para) + ")");
        } else if (Contem(nome, kFlags)) {
            if (antigo == novo) continue;
            // Only "T" counts as checked. A flag going from null to "F" is a changed value, so it
            // gets a history row reading "Não" on both sides, but no event, since the checked
            // state stayed the same.
            const bool eraMarcado = !NuloProdutos(antigo) && rtl::VarToStr(antigo) == "T";
            const bool marcado = f.AsString() == "T";
            RegistrarHistorico(
                id, campo, 0,
                Format("Valor anterior: %s, atual: %s", eraMarcado ? "Sim" : "Não", marcado ? "Sim" : "Não"), 0,
                *Database(), *Transaction());
            if (eraMarcado != marcado)
                LogEvento(rotulo + " alterado: Produto: " + produto + " (" + "Foi " +
                          (marcado ? "Marcado" : "Desmarcado") + ")");
        } else if (Contem(nome, kTextos)) {
            if (antigo == novo) continue;
            const std::string de = TextoValor(f, antigo);
            const std::string para = TextoValor(f, novo);
            const std::string exibido = TextoExibido(f);
            RegistrarHistorico(id, campo, 0,
                               Format("Valor anterior: %s, atual: %s", NuloProdutos(antigo) ? "Vazio" : de,
                                      rtl::Trim(exibido).empty() ? "Vazio" : exibido),
                               0, *Database(), *Transaction());
            // Images are reduced to the text "(imagem)", so replacing one picture with another
            // gives equal texts: a history row is written but no event. Adding or removing a
            // picture gives both.
            if (de != para)
                LogEvento(rotulo + " alterado: Produto: " + produto + " de (" + de + ") para (" + para + ")");
        }
    }
}

void TProdutos::RegistrarHistorico(const Variant& id, const std::string& campo, int tipo, const Variant& observacao,
                                   const Variant& valorAnterior, db::Database& database, db::Transaction& transaction) {
    // The audit setting silences only the history table; the log events in RegistrarAlteracoes are
    // still written.
    if (!ContextoProdutos().AuditarAltPrecosProduto) return;
    db::Statement st(database, transaction,
                     "insert into produtos_historico (id, produto_id, dmodificacao, vr_anterior, campo, hora, "
                     "aobservacao, acodusuario, sestacao, tipo)values(gen_id(gen_produtos_historico_id, 1), "
                     ":produto_id, :dmodificacao, :vr_anterior, :campo, :hora, :aobservacao, :acodusuario, "
                     ":sestacao, :tipo)");
    // The clock is read once so that the date and time columns cannot fall on different sides of
    // midnight.
    const rtl::TDateTime agora = rtl::Now();
    st.SetParam("produto_id", id);
    st.SetParam("dmodificacao", Variant::FromDate(agora));
    // Null means there was no previous value and is kept apart from a stored zero.
    st.SetParam("vr_anterior", NuloProdutos(valorAnterior) ? Variant::Null() : Variant(Numero(valorAnterior)));
    st.SetParam("campo", campo);
    // The whole part of the value is the day and the fraction is the time: a fraction of 0.75 is
    // 18:00.
    st.SetParam("hora", Variant::FromDate(agora - std::floor(agora)));
    // The note is cut to its first 200 characters, counted as UTF-8 characters so that an accented
    // letter is not split. Long descriptions lose their tail here.
    st.SetParam("aobservacao",
                NuloProdutos(observacao) ? Variant::Null() : Variant(rtl::Utf8Copy(rtl::VarToStr(observacao), 1, 200)));
    st.SetParam("acodusuario", UsuarioProdutos());
    st.SetParam("sestacao", LocalConfig().EstacaoID());
    st.SetParam("tipo", tipo);
    st.Execute();
}

void TProdutos::InicializarEstoque() {
    TBaseProdutos::InicializarEstoque();
    // The base step has already run when this raises. The absolute value makes a negative RMA
    // balance count as well, and the tolerance ignores rounding residue.
    if (std::fabs(GetEstoqueRMA()) > 0.00001)
        throw core::EOperacaoInvalida(
            "Não é possível inicializar o estoque de um produto que tenha produtos no RMA.\rReveja a situacao do RMA e "
            "tente novamente");
}

double TProdutos::GetEstoqueRMA() {
    // A service answers zero at once, without the product check or the query.
    if (IsServico()) return 0.0;
    VerificarProduto();
    db::Statement st(*Database(), *Transaction(),
                     "select nestoq_rma from produtos where (acodempresa = :acodempresa) and\t(acodproduto = "
                     ":acodproduto)");
    st.SetParam("acodempresa", Empresa());
    st.SetParam("acodproduto", GetACodProduto());
    st.Open();
    // The balance is read from the table rather than from the open row; a product not found for
    // the company counts as zero.
    const double rma = st.Fetch() ? st.AsDouble(0) : 0.0;
    st.Close();
    return rma;
}

}  // namespace brevanto
