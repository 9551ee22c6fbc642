/*
 * Checks a purchase request, stores it, approves it and forwards it to the automatic quotation.
 * Validation comes first and writes nothing; storing and quoting are separate steps, each ending
 * in its own commit or rollback, so a failed quotation cannot undo a stored request. Requests of
 * type "N" skip approval and quotation throughout. The retaining commits and rollbacks keep the
 * caller's transaction usable, but they also settle whatever else was pending in it.
 */
#include "uEnvioSolicitacaoCompra.h"

#include <cmath>

#include "db/Field.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "dmCotacao.h"
#include "dmSolicitacoesCompras.h"
#include "dmUnidadesMedida.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevanto {

namespace {

// Case and surrounding blanks do not matter, so " n " counts as "N" too.
bool Nova(const std::string& tipo) { return rtl::UpperCase(rtl::Trim(tipo)) == "N"; }

}  // namespace

// Raises at the first rule broken, so the user sees one message at a time. The unit lookup, the
// one test that uses the database directly here, runs after the simple field tests.
void ValidarDadosSolicitacao(const TDadosSolicitacaoCompra& dados, bool produtoCarregado, db::Database& banco,
                             db::Transaction& transacao) {
    // Length is counted in characters, not bytes: "ação" takes six bytes in UTF-8 but has four
    // characters and is refused.
    if (rtl::Utf8Length(rtl::Trim(dados.descricao)) < 6)
        throw core::EValidationError("Informe uma descrição com no mínimo 6 caracteres e tente novamente");
    // Equal dates pass; only a limit earlier than the need is refused.
    if (dados.dhLimite < dados.dhNecessidade)
        throw core::EValidationError("A data da necessidade não pode ser maior que a data limite");
    if (rtl::Trim(dados.tipo).empty())
        throw core::EValidationError("O tipo de solicitação não foi informado. Verifique e tente novamente");
    if (Nova(dados.tipo)) {
        if (rtl::Utf8Length(rtl::Trim(dados.descricaoProduto)) < 5)
            throw core::EValidationError("Para solicitação de um produto novo é necessário informar a descrição");
    } else if (!produtoCarregado) {
        throw core::EValidationError(
            "Para solicitação rotineira ou emergencial é necessário informar um produto cadastrado");
    }
    TUnidadesMedida unidades(&banco, &transacao);
    if (!unidades.Localizar(rtl::Variant(rtl::Trim(dados.unidade))))
        throw core::EValidationError("Unidade de medida não cadastrada");
    // The bound itself is refused: 0.001 fails and 0.002 passes.
    if (dados.qtde <= 0.001) throw core::EValidationError("Informe uma quantidade válida e tente novamente");
}

std::int32_t GravarSolicitacaoCompra(const TDadosSolicitacaoCompra& dados, const TConfigCompras& config,
                                     db::Database& banco, db::Transaction& tx) {
    try {
        TSolicitacoesCompras sc(&banco, &tx, config);
        sc.Localizar(rtl::Variant::Null());
        sc.cdsDados.Append();
        sc.SetDescricao(dados.descricao);
        sc.SetDhNecessidade(dados.dhNecessidade);
        sc.SetDhLimite(dados.dhLimite);
        sc.SetNomeSolicitador(dados.nomeSolicitador);
        sc.SetTipo(rtl::UpperCase(dados.tipo.substr(0, 1)));
        sc.SetOrigem("L");
        sc.SetObservacoes(dados.observacoes);
        sc.SetUnidadeProduto(dados.unidade);
        sc.SetQtde(dados.qtde);
        // Calls a setter only for a value with some text, so blank product data, as a product not
        // yet registered may have, leaves those fields untouched.
        auto seNaoVazio = [](const std::string& v, void (TSolicitacoesCompras::*f)(const std::string&),
                             TSolicitacoesCompras& obj) {
            if (!rtl::Trim(v).empty()) (obj.*f)(v);
        };
        seNaoVazio(dados.codigoProduto, &TSolicitacoesCompras::SetCodigoProduto, sc);
        seNaoVazio(dados.referenciaProduto, &TSolicitacoesCompras::SetReferenciaProduto, sc);
        seNaoVazio(dados.codBarrasProduto, &TSolicitacoesCompras::SetCodBarrasProduto, sc);
        seNaoVazio(dados.descricaoProduto, &TSolicitacoesCompras::SetDescricaoProduto, sc);
        seNaoVazio(dados.detalhesProduto, &TSolicitacoesCompras::SetDetalhesProduto, sc);
        // Set again after the product fields so that, with manterUnidade, the caller's unit has
        // the last word before Gravar.
        if (dados.manterUnidade) sc.SetUnidadeProduto(dados.unidade);
        sc.Gravar();
        const std::int32_t id = sc.GetId();
        // The id exists only after Gravar. Approval shares the transaction with the insert, so if
        // it fails the request is rolled back as well.
        if (!Nova(dados.tipo) && config.aprovarSolicitCompraAuto)
            TSolicitacoesCompras::AprovarSolicitacao(id, "Via configuração", banco, tx);
        tx.CommitRetaining();
        return id;
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
}

// Approves a request that is already stored, and may be repeated: one whose status is already "A"
// is left alone. An id that is not found is passed over without an error.
void AprovarSolicitacaoAutomatica(std::int32_t id, const std::string& tipo, const TConfigCompras& config,
                                  db::Database& banco, db::Transaction& tx) {
    try {
        if (!Nova(tipo) && config.aprovarSolicitCompraAuto) {
            // Approving twice would add a second approval event.
            TSolicitacoesCompras sc(&banco, &tx, config);
            if (sc.Localizar(rtl::Variant(id)) && rtl::UpperCase(rtl::Trim(sc.GetStatusAprov())) != "A")
                TSolicitacoesCompras::AprovarSolicitacao(id, "Via configuração", banco, tx);
        }
        // Runs even when there was nothing to approve, which closes the work of the lookup too.
        tx.CommitRetaining();
    } catch (...) {
        tx.RollbackRetaining();
        throw;
    }
}

bool EnviarSolicitacaoParaCotacao(const std::string& tipo, const std::string& codigoProduto,
                                  const std::string& solicitador, const std::string& observacoes, double qtde,
                                  const TConfigCompras& config, db::Database& banco, db::Transaction& tx,
                                  const std::string& unidade) {
    // False means the quotation was not wanted and the transaction was not touched; a failure is
    // reported by exception, never by false.
    if (Nova(tipo) || !config.enviarSolicCmpAutoCotacao) return false;
    try {
        TCotacao cotacao(&banco, &tx, config);
        cotacao.IncluirItemCotacaoAutomatica(codigoProduto, solicitador, observacoes, qtde, unidade);
        // As a quotation may leave no open row behind, the dataset is tested before its status is
        // read.
        if (cotacao.cdsDados.Active() && !cotacao.cdsDados.IsEmpty() &&
            rtl::UpperCase(rtl::Trim(cotacao.GetStatus())) == "A")
            cotacao.AlterarStatus("E");
        tx.CommitRetaining();
        return true;
    } catch (...) {
        // Undoes only the work since the last commit, so a request committed earlier by
        // GravarSolicitacaoCompra remains.
        tx.RollbackRetaining();
        throw;
    }
}

// A trial run to make before storing: it writes nothing and can fail only through an exception
// from the calls below.
void ValidarQtdeCotacao(const TDadosSolicitacaoCompra& dados, const TConfigCompras& config, db::Database& banco,
                        db::Transaction& tx) {
    const std::string codigo = rtl::Trim(dados.codigoProduto);
    // There is nothing to convert when no quotation will follow, when there is no product code or
    // when the caller's unit is not being kept.
    if (Nova(dados.tipo) || !config.enviarSolicCmpAutoCotacao || codigo.empty() || !dados.manterUnidade) return;
    if (TCotacao::ProdutoEmCotacaoAberta(codigo, banco, tx)) return;
    // A product without a purchase unit is refused by the quotation itself.
    const std::string unidadeCompra = TCotacao::UnidadeCompra(codigo, banco, tx);
    if (unidadeCompra.empty()) return;
    // The converted quantity is dropped; the call is made so that a conversion it refuses stops
    // the caller before the request is written.
    TCotacao::QtdeNaUnidade(codigo, dados.qtde, dados.unidade, unidadeCompra, banco, tx);
}

bool EnviarSolicitacaoGravadaParaCotacao(std::int32_t id, const TDadosSolicitacaoCompra& dados,
                                         const TConfigCompras& config, db::Database& banco, db::Transaction& tx) {
    // The unit is read inside the try as well, so a failure there also tells the user that the
    // request was kept.
    try {
        // The unit the request was stored with: the quotation line asks for the same goods.
        const rtl::Variant unidade = db::ReadValue(
            banco, tx, "select unidade_produto from solicitacoes_compras where id = :id", {{"id", rtl::Variant(id)}});
        // A Null unit is passed as empty text. The quantity is the caller's, while the unit is the
        // stored one, which may differ from dados.unidade.
        return EnviarSolicitacaoParaCotacao(
            dados.tipo, dados.codigoProduto, dados.nomeSolicitador, dados.observacoes, dados.qtde, config, banco, tx,
            unidade.IsNull() || unidade.IsEmpty() ? std::string() : rtl::VarToStr(unidade));
    } catch (const std::exception& e) {
        const std::string mantida =
            rtl::Format("A solicitação de compra %d ficou gravada, mas não entrou na cotação.", id);
        // An EAbort contributes no text of its own: the user gets only the sentence about the
        // stored request.
        if (dynamic_cast<const rtl::EAbort*>(&e)) throw core::EOperationError(mantida);
        std::string texto = rtl::Trim(e.what());
        // The refusal's sentence ends before the next one starts.
        if (!texto.empty() && static_cast<unsigned char>(texto.back()) > '.') texto += '.';
        // Every standard exception leaves as EOperationError, so callers can catch one type. For
        // request 57 the second line reads "A solicitação de compra 57 ficou gravada, mas não
        // entrou na cotação."
        throw core::EOperationError(texto.empty() ? mantida : texto + "\r\n" + mantida);
    }
}

}  // namespace brevanto
