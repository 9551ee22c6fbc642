/*
 * Reads the receivables in CONTASRECEBER and deletes or cancels those tied to an order. An
 * instance serves one data set: Montar sets up its query and update commands, and Localizar and
 * AbrirLista reopen it for the current company. The static methods need no instance and work on
 * the database and transaction they are given, so their effects stand or fall with the caller's
 * commit. They share one SQL test for a settled receivable. CancelarTitulosDoPedido runs
 * VerificarTitulosBaixados both before and after its changes, whereas ExcluirTitulosDoPedido
 * passes over settled rows without raising an error.
 */
#include "dmContasReceber.h"

#include <vector>

#include "db/Firebird.h"
#include "dmConnection.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uAmbientePedidos.h"
#include "uConsultas.h"

namespace brevanto {

namespace {

// Columns that Montar hands to MontarComandosTabela for the commands of IBUpdateSQL1, with ID
// named as the key. The query selects "*", so a column can be readable in the data set without
// being listed here.
const char* const kColunasContasReceber[] = {"ACODEMPRESA",
                                             "AGENCIA",
                                             "AGENTE_COBRANCA_ID",
                                             "AOBS_ADICIONAL",
                                             "BANCO",
                                             "CATEGORIA_ID",
                                             "CHEQUE_C3",
                                             "CHEQUE_NO",
                                             "CLIENTE_ID",
                                             "CONTA_CRED_ID",
                                             "CONTA_DEB_ID",
                                             "CONTA_ID",
                                             "CONTA_NO",
                                             "CRT_NOME_ADM",
                                             "CRT_NSU",
                                             "CRT_NUM_AUTZ",
                                             "CRT_REDE_ADQ",
                                             "DATA_EMISSAO",
                                             "DATA_HORA_ATUAL",
                                             "DATA_PGTO",
                                             "DATA_VENCTO",
                                             "DATA_VENCTO_REAL",
                                             "DESCONTO",
                                             "DESDOBRAMENTO",
                                             "DOCUMENTO",
                                             "EMIT_CHQ_ID",
                                             "ID",
                                             "JUROS",
                                             "LANC_AUTOM",
                                             "LENVIARCONTA",
                                             "MULTA",
                                             "NOSSO_NUMERO",
                                             "OBSERVACAO",
                                             "PARENT_ID",
                                             "PEDIDO_ID",
                                             "RECBTO_ELETR_ID",
                                             "SITUACAO",
                                             "STATUS",
                                             "STATUS_ANT",
                                             "TIPO_DOC",
                                             "VALOR_NOMINAL",
                                             "VALOR_ORIGINAL",
                                             "VALOR_PAGO",
                                             "VENDA_ID",
                                             "VR_ABATIMENTO"};

// Settled: status "B", or an amount paid on it.
const char* const kBaixado = "(status = 'B' or coalesce(valor_pago, 0) > 0)";
// The same test as kBaixado with the cr alias, for queries that join other tables. Keep the two in
// step: ExcluirTitulosDoPedido picks the rows to log with this one and the rows to delete with the
// other. In SQL a null status with nothing paid makes the test unknown, so neither the test nor
// its negation selects that row.
const char* const kBaixadoCR = "(cr.status = 'B' or coalesce(cr.valor_pago, 0) > 0)";

std::string Data(const db::Statement& st, int col) {
    // A null date becomes an empty string, so the log line shows a blank instead of a made-up
    // date.
    return st.IsNull(col) ? std::string() : rtl::DateTimeToStr(st.AsDateTime(col));
}

// ORDER BY text given by the program: column names, commas, blanks, "asc"/"desc".
void ChecarOrdem(const std::string& ordem) {
    // The check is by character, not by word: "data_vencto desc, id" passes, while a quote,
    // parenthesis, semicolon, tab or accented letter raises the error. A misspelt column passes
    // here and fails in the database. Empty text passes too.
    for (char c : ordem) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == ',' || c == ' ';
        if (!ok) throw core::EArgumentoInvalido("Ordem inválida: " + ordem);
    }
}

}  // namespace

TContasReceber::TContasReceber(db::Database* database, db::Transaction* transaction)
    : TBaseTitulos(database, transaction) {
    Montar();
}

void TContasReceber::Montar() {
    qryDados.SetSQLText("SELECT * FROM CONTASRECEBER\r\nORDER BY ID");
    qryDados.SelectList = "*";
    qryDados.FromClause = "contasreceber";

    MontarComandosTabela(IBUpdateSQL1, "CONTASRECEBER", "ID", kColunasContasReceber, false, ",\r\n  ");
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        // An ID set by the caller is kept; the generator is used on insert when the field is null.
        // Firebird generators stand outside transactions, so a rollback leaves a gap in the
        // numbers.
        if (ds.State() == db::dsInsert && ds.FieldByName("ID").IsNull())
            ds.FieldByName("ID").SetAsInteger(static_cast<int>(db::GenId(*Database(), *Transaction(), "CR_IDGEN", 1)));
    };
}

bool TContasReceber::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("acodempresa = " + core::QuotedSqlStr(ambiente::EmpresaAtual()));
    // An empty key still opens the query, with a complete condition in place of a broken "id = ".
    if (rtl::VarIsNullOrEmpty(chave))
        qryDados.WhereList.Add("id is null");
    else
        qryDados.WhereList.Add("id = " + core::SqlNumber(rtl::VarToStr(chave)));
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TContasReceber::AbrirLista(const std::string& ordem, std::int32_t) {
    // The order text is checked before anything is reopened, so a rejected order leaves the
    // current data set as it was.
    ChecarOrdem(ordem);
    return ReabrirDados({"acodempresa = " + core::QuotedSqlStr(ambiente::EmpresaAtual())}, ordem);
}

bool TContasReceber::Existe(const rtl::Variant& chave) {
    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    consulta->SQL().SetText("select count(*) from contasreceber where id = :id");
    consulta->ParamByName("id").SetValue(chave);
    consulta->Open();
    // count(*) returns one row even when nothing matches, so the first field can be read without a
    // test for an empty result.
    return consulta->Fields()[0].AsInteger() > 0;
}

void TContasReceber::VerificarTitulosBaixados(std::int32_t pedidoId, const std::string& descricaoPedido,
                                              db::Database& banco, db::Transaction& transacao) {
    // One settled receivable is enough to stop the caller, so a single row is fetched; ordering by
    // id makes the message name the one with the lowest id.
    db::Statement st(banco, transacao,
                     std::string("select first 1 documento from contasreceber where pedido_id = :pedido_id and ") +
                         kBaixado + " order by id");
    st.SetParam("pedido_id", pedidoId);
    st.Open();
    if (!st.Fetch()) return;
    // The document number is copied out before Close, because the message below still needs it.
    const std::string documento = rtl::Trim(st.AsString(0));
    st.Close();
    throw core::EValidationError(rtl::Format(
        "Não é possível cancelar o(a) %s: o título Nº %s já foi baixado (pago). Estorne a baixa do título e tente "
        "novamente.",
        descricaoPedido.empty() ? std::string("pedido") : descricaoPedido, documento));
}

void TContasReceber::ExcluirTitulosDoPedido(std::int32_t pedidoId, db::Database& banco, db::Transaction& tx) {
    // The log texts are built while the rows still exist and are held in memory, so the cursor is
    // closed before the log writes and the delete begin.
    std::vector<std::string> linhas;
    {
        db::Statement st(banco, tx,
                         std::string("select cr.documento, cr.cliente_id, c.anome, cr.data_emissao, cr.data_vencto, "
                                     "cr.valor_nominal, p.numero from contasreceber cr inner join cliente c "
                                     "on(cr.cliente_id = c.acodcliente) inner join pedidos p on(cr.pedido_id = p.id) "
                                     "where cr.pedido_id = :pedido_id and not ") +
                             kBaixadoCR);
        st.SetParam("pedido_id", pedidoId);
        st.Open();
        while (st.Fetch())
            linhas.push_back(rtl::Format(
                "Titulo Excluído CR.N° Doc: %s Credor/Devedor: %.5d - %s  Emissão: %s  Vencto: %s   Valor: R$ %8.2f",
                st.AsString(0), st.AsInteger(1), st.AsString(2), Data(st, 3), Data(st, 4), st.AsDouble(5)));
        st.Close();
    }
    // The log call gets the same transaction as the delete below.
    for (const std::string& linha : linhas) ambiente::GravarLogSistemaNaTransacao(linha, 3, tx);
    db::Statement del(banco, tx,
                      std::string("delete from contasreceber where pedido_id = :pedido_id and not ") + kBaixado);
    del.SetParam("pedido_id", pedidoId);
    del.Execute();
}

void TContasReceber::CancelarTitulosDoPedido(std::int32_t pedidoId, db::Database& banco, db::Transaction& tx) {
    // This runs before any log line or debit, so an order with a settled receivable stops here
    // with nothing changed.
    VerificarTitulosBaixados(pedidoId, std::string(), banco, tx);
    struct TTitulo {
        std::string documento;
        rtl::Variant clienteId;
        double valor;
    };
    // The two vectors are filled together, one entry each per row fetched, and the loop below
    // relies on index i meaning the same receivable in both.
    std::vector<TTitulo> titulos;
    std::vector<std::string> linhas;
    {
        db::Statement st(banco, tx,
                         "select cr.documento, cr.cliente_id, c.anome, cr.data_emissao, cr.data_vencto, "
                         "cr.valor_nominal from contasreceber cr inner join cliente c on(cr.cliente_id = "
                         "c.acodcliente) where pedido_id = :pedido_id and status = 'A'");
        st.SetParam("pedido_id", pedidoId);
        st.Open();
        while (st.Fetch()) {
            // The trimmed document number goes into the text of the account debit; the log line
            // keeps the number as stored.
            titulos.push_back({rtl::Trim(st.AsString(0)), st.Value(1), st.AsDouble(5)});
            linhas.push_back(rtl::Format(
                "Titulo Cancelado CR.N° Doc: %s Credor/Devedor: %.5d - %s  Emissão: %s  Vencto: %s   Valor: R$ %8.2f",
                st.AsString(0), st.AsInteger(1), st.AsString(2), Data(st, 3), Data(st, 4), st.AsDouble(5)));
        }
        st.Close();
    }
    for (std::size_t i = 0; i < titulos.size(); ++i) {
        ambiente::GravarLogSistemaNaTransacao(linhas[i], 6, tx);
        // The debit uses the nominal value read above and is written when the company controls
        // credit. It comes before the final check, so if that check throws, the caller's rollback
        // has to undo it.
        if (ambiente::ControlarCredito())
            ambiente::DebitarContaCliente(banco, tx, titulos[i].clienteId, "CANC DOC " + titulos[i].documento,
                                          ambiente::UsuarioLogado(), titulos[i].valor, rtl::Now());
    }
    // Rows at status 'A' change to 'C' and other statuses are left alone. A second call for the
    // same order therefore finds nothing at 'A' and neither logs nor debits again.
    db::Statement upd(banco, tx, "update contasreceber set status = 'C' where pedido_id = :pedido_id and status = 'A'");
    upd.SetParam("pedido_id", pedidoId);
    upd.Execute();
    // A receivable settled by another station between the check and the
    // update is still settled: the cancellation stops (the caller rolls back).
    VerificarTitulosBaixados(pedidoId, std::string(), banco, tx);
}

}  // namespace brevanto
