/*
 * Opens, creates, deletes and debits rows of the CONTAS table, with one main query holding the
 * current account. The getters and the balance rules read that row, so an account must be located
 * or created before a debit. A debit runs the block check, then a direct UPDATE that returns the
 * new balance, then the balance and limit rules, and last the history insert when it came through
 * LancarDebito. Because the rules run after the UPDATE, a refusal leaves the change in the open
 * transaction for the caller to roll back.
 */
#include "dmContas.h"

#include <cstdlib>

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmEmpresas.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uLocalConfig.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

namespace {
// SALDO is left out, so the update commands built from these columns do not write the balance, and
// an edit posted from an old row does not overwrite a debit.
const char* const kColunasContas[] = {"ID",          "NOME",          "NUMERO",      "SALDOINICIAL",
                                      "DATACRIACAO", "DATA_ULT_MOV",  "TIPO",        "PERMITE_SALDO_NEGAT",
                                      "CLIENTE_ID",  "FORNECEDOR_ID", "LIMITE",      "CHECK_LIMITE",
                                      "BLOQUEADA",   "MOTIVO",        "ACODEMPRESA", "GRUPO_ID",
                                      "SINAL"};

rtl::Currency Moeda(const db::TField& f) { return f.IsNull() ? rtl::Currency{} : f.AsCurrency(); }
}  // namespace

std::unique_ptr<TContas>& ProcessoContas() {
    static std::unique_ptr<TContas> contas;
    return contas;
}

// The raw value counts ten-thousandths, so 100 units make a cent. Adjusting a negative remainder
// turns the division into a floor, so ties work alike on both sides of zero. 0.125 is raw 1250: q
// 12, r 50, q even, so it becomes 0.12. 0.135 gives q 13, odd, and becomes 0.14. For -0.125, q -12
// and r -50 turn into -13 and 50, odd, so the result is -0.12.
rtl::Currency TContas::ArredondarCentavos(rtl::Currency valor) {
    const std::int64_t raw = valor.raw;
    std::int64_t q = raw / 100, r = raw % 100;
    if (r < 0) {
        r += 100;
        q -= 1;
    }
    if (r > 50 || (r == 50 && (q % 2 != 0))) q += 1;
    return rtl::Currency::FromRaw(q * 100);
}

TContas::TContas(db::Database* database, db::Transaction* transaction) : TDataSetBizObj(database, transaction) {
    Montar();
}

void TContas::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "CONTAS";
    qryDados.OrderByClause = "NOME";
    MontarComandosTabela(IBUpdateSQL1, "CONTAS", "ID", kColunasContas, true, ", ");
    // A key already set is kept; otherwise it comes from the same generator that CriarConta uses,
    // so both ways of inserting draw from one sequence.
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        if (ds.State() == db::dsInsert && ds.FieldByName("ID").IsNull())
            ds.FieldByName("ID").SetValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "CONTASIDGEN", 1)));
    };
    if (Database() && Transaction()) Localizar(rtl::Variant(-1));
}

bool TContas::AbrirCom(const std::string& where) { return ReabrirDados({where}, std::nullopt); }

bool TContas::Localizar(const rtl::Variant& chave) {
    if (chave.IsNull() || chave.IsEmpty()) return false;
    core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
    criteria->Add(core::Restricoes().Eq("id", chave));
    return AbrirCom(criteria->WhereText());
}

bool TContas::AbrirPorCliente(const rtl::Variant& clienteId) {
    if (clienteId.IsNull() || clienteId.IsEmpty()) throw EAssertionFailed("O código do cliente não pode ser NULL");
    core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
    criteria->Add(core::Restricoes().Eq("cliente_id", clienteId));
    return AbrirCom(criteria->WhereText());
}

bool TContas::AbrirLista(const std::string& ordem, std::int32_t opcoes) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    // -1 has every bit set, so it must be excluded before the masks or it would also demand
    // unlinked accounts. 7 asks for all three kinds and adds no kind filter. For example, 10 is 8
    // + 2 and gives unlinked accounts with tipo in ('D'); 6 gives tipo in ('D','C'); 0 adds
    // neither restriction.
    if (opcoes != -1 && opcoes != 7) {
        if (opcoes & 8) qryDados.WhereList.Add("cliente_id is null and fornecedor_id is null");
        std::string tipos;
        auto incluir = [&](const char* tipo) { tipos += std::string(tipos.empty() ? "" : ",") + tipo; };
        if (opcoes & 2) incluir("'D'");
        if (opcoes & 4) incluir("'C'");
        if (opcoes & 1) incluir("'G'");
        if (!tipos.empty()) qryDados.WhereList.Add("tipo in (" + tipos + ")");
    }
    qryDados.WhereList.Add("ACODEMPRESA = " + core::QuotedSqlStr(EmpresaAtual()));
    qryDados.OrderByClause = ordem;
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TContas::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from contas where id = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

void TContas::Delete() {
    try {
        TDataSetBizObj::Delete();
    } catch (const db::EDatabaseError& e) {
        // Discards the main query's pending changes. The error is not rethrown, so the caller gets
        // a normal return after the warning. In Firebird -803 is a duplicate key and -530 a
        // foreign key violation.
        qryDados.CancelUpdates();
        if (e.SqlCode() == -803)
            pessoas::MostrarAviso("Há um outro registro com o mesmo código");
        else if (e.SqlCode() == -530)
            pessoas::MostrarAviso("Não é possível excluir este registro. Ele está sendo usado em outras tabelas");
        else
            pessoas::MostrarAviso(e.what());
    }
}

void TContas::Debitar(rtl::Currency valor) {
    // Only kind C is stopped by the block; the flag is not looked at for other kinds.
    if (qryDados.FieldByName("Tipo").AsString() == "C" && GetBloqueada())
        throw EContaError("A conta está bloqueada. Motivo: " + GetMotivo());
    valor = ArredondarCentavos(valor);
    // After rounding, raw is a multiple of 100, so this refuses everything from -0.01 down and
    // lets zero pass.
    if (valor.raw < -1) throw EContaError("Valor da Movimentação inválido");
    const rtl::Variant novo = pessoas::Valor(*Database(), *Transaction(),
                                             "update contas set saldo = saldo - :valor where id = :id returning saldo",
                                             {{"valor", rtl::Variant(valor)}, {"id", GetID()}});
    // Checks the balance the UPDATE returned, not the one in the main query, which may be older.
    // Refresh comes only after success, so the limit message quotes the balance held from before
    // this debit.
    ValidarSaldo(novo.IsNull() ? rtl::Currency{} : novo.AsCurrency());
    qryDados.Refresh();
}

void TContas::ValidarSaldo(rtl::Currency novoSaldo) {
    const double saldo = novoSaldo.ToDouble();
    if (saldo < -0.00001 && !GetPermiteSaldoNegativo())
        throw EContaError(rtl::Format("A conta %s não permite um saldo negativo", GetNome()));
    const std::string tipo = qryDados.FieldByName("Tipo").AsString();
    bool checar;
    // With the limit flag set, a linked account is held to its limit in both directions. An
    // unlinked one is checked only above zero for kind C and below zero for kind D, so an unlinked
    // kind G goes unchecked.
    if (GetVinculo() != 0)
        checar = GetCheck_Limite();
    else
        checar = GetCheck_Limite() && ((tipo == "C" && saldo > 0.00001) || (tipo == "D" && saldo < 0.00001));
    if (!checar) return;
    const rtl::Currency limite = GetLimite();
    // Sizes are compared without sign, with one raw unit (0.0001) of slack. With limit 500.00, a
    // balance of -500.00 gives 0 and passes; -500.01 gives 5000100 - 5000000 = 100 and is refused.
    const std::int64_t excesso = std::llabs(novoSaldo.raw) - std::llabs(limite.raw);
    if (excesso > 1)
        throw EContaError(rtl::Format("Operação excede o limite da conta %s. Limite: %n. Saldo atual: %n", GetNome(),
                                      limite, GetSaldo()));
}

void TContas::LancarDebito(const std::string& descricao, std::int32_t usuario, rtl::Currency valor,
                           rtl::TDateTime dataHora, const rtl::Variant& formaPgto, const rtl::Variant& categoria) {
    // The sign of the input is dropped: -10 and 10 both debit 10, and the history row stores -10.
    // Rounding here as well as in Debitar keeps the history amount equal to the balance change;
    // the second rounding alters nothing.
    if (valor.raw < 0) valor = -valor;
    valor = ArredondarCentavos(valor);
    // Must precede the insert: a refused debit throws here and no history row is written.
    Debitar(valor);
    pessoas::Executar(*Database(), *Transaction(),
                      "insert into historicocontas\r\n"
                      "(acodempresa, conta_id, contrapartida, datahora, descricao, valor, \r\n"
                      " operacao, acodusuario, acodcategoria, formapgto)\r\n"
                      "values\r\n"
                      "(:acodempresa, :conta_id, :contrapartida, :datahora, :descricao,\r\n"
                      " :valor, :operacao, :acodusuario, :acodcategoria, :formapgto)",
                      {{"acodempresa", rtl::Variant(EmpresaAtual())},
                       {"conta_id", GetID()},
                       {"contrapartida", rtl::Variant::Null()},
                       {"datahora", rtl::Variant::FromDate(dataHora)},
                       {"descricao", rtl::Variant(rtl::Utf8Left(descricao, 80))},
                       {"valor", rtl::Variant(-valor)},
                       {"operacao", rtl::Variant("D")},
                       {"acodusuario", rtl::Variant(usuario)},
                       {"acodcategoria", categoria.IsEmpty() ? rtl::Variant::Null() : categoria},
                       {"formapgto", formaPgto.IsEmpty() ? rtl::Variant::Null() : formaPgto}});
}

void TContas::CriarConta(const std::string& nome, const std::string& numero, rtl::TDateTime dataCriacao,
                         rtl::Currency saldoInicial, bool permiteSaldoNegativo, bool debito, rtl::Currency limite,
                         bool checkLimite, const rtl::Variant& grupoId) {
    if (rtl::Trim(nome).empty()) throw EContaError("Nome de Conta inválido");
    // A direct insert lets SALDO start at the opening balance, and the returned id lets Localizar
    // make the new account current.
    const rtl::Variant id = pessoas::Valor(
        *Database(), *Transaction(),
        "insert into contas\r\n"
        "(id, nome, numero, saldoinicial, saldo, datacriacao, data_ult_mov, tipo, permite_saldo_negat,\r\n"
        " limite, check_limite, bloqueada, acodempresa, grupo_id)\r\n"
        "values\r\n"
        "(gen_id(contasidgen,1), :nome, :numero, :saldoinicial, :saldo, :datacriacao, :data_ult_mov, :tipo,\r\n"
        " :permite_saldo_negat, :limite, :check_limite, :bloqueada, :acodempresa, :grupo_id) returning id",
        {{"nome", rtl::Variant(nome)},
         {"numero", rtl::Variant(numero)},
         {"saldoinicial", rtl::Variant(saldoInicial)},
         {"saldo", rtl::Variant(saldoInicial)},
         {"datacriacao", rtl::Variant::FromDate(dataCriacao)},
         {"data_ult_mov", rtl::Variant::FromDate(dataCriacao)},
         {"tipo", rtl::Variant(debito ? "D" : "C")},
         {"permite_saldo_negat", rtl::Variant(permiteSaldoNegativo ? "T" : "F")},
         {"limite", rtl::Variant(limite)},
         {"check_limite", rtl::Variant(checkLimite ? "T" : "F")},
         {"bloqueada", rtl::Variant("F")},
         {"acodempresa", rtl::Variant(EmpresaAtual())},
         {"grupo_id", grupoId.IsEmpty() ? rtl::Variant::Null() : grupoId}});
    Localizar(id);
}

void TContas::VincularFornecedor(const rtl::Variant& fornecedorId) {
    if (GetVinculo() != 0) throw rtl::Exception("Esta conta já está vinculada");
    qryDados.Edit();
    qryDados.FieldByName("Fornecedor_ID").SetValue(fornecedorId);
    qryDados.Post();
}

int TContas::GetVinculo() {
    // The customer link wins when both columns are filled.
    if (!qryDados.FieldByName("Cliente_ID").IsNull()) return 1;
    if (!qryDados.FieldByName("Fornecedor_ID").IsNull()) return 2;
    return 0;
}

int TContas::GetTipoConta() {
    const std::string tipo = qryDados.FieldByName("Tipo").AsString();
    if (tipo == "C") return 0;
    if (tipo == "D") return 1;
    return 2;
}

// Limit 500 with balance 120 gives 380, and with balance -120 gives 620; a null in either column
// counts as zero.
rtl::Currency TContas::GetSaldoDisponivel() { return GetLimite() - GetSaldo(); }
rtl::Currency TContas::GetLimite() { return Moeda(qryDados.FieldByName("Limite")); }
std::string TContas::GetNumero() { return qryDados.FieldByName("Numero").AsString(); }
std::string TContas::GetNome() { return qryDados.FieldByName("Nome").AsString(); }
rtl::Variant TContas::GetID() { return qryDados.FieldByName("ID").Value(); }
bool TContas::GetBloqueada() { return pessoas::Flag(qryDados.FieldByName("Bloqueada")); }
std::string TContas::GetMotivo() { return qryDados.FieldByName("Motivo").AsString(); }
rtl::Currency TContas::GetSaldo() { return Moeda(qryDados.FieldByName("Saldo")); }
bool TContas::GetPermiteSaldoNegativo() { return pessoas::Flag(qryDados.FieldByName("Permite_Saldo_Negat")); }
bool TContas::GetCheck_Limite() { return pessoas::Flag(qryDados.FieldByName("Check_Limite")); }

}  // namespace brevanto
