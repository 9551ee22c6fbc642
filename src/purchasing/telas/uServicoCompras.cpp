/*
 * Implements the purchasing service by fetching fresh surroundings for each operation and handing
 * them to the request classes, the two screens or the quotation. Operations that work on the
 * database themselves go through ComBanco, which refuses surroundings without a connection;
 * opening a screen does not. The factory functions at the end differ only in where the
 * surroundings come from: a fixed copy, a caller's source or the program's defaults.
 */
#include "uServicoCompras.h"

#include <memory>

#include "brevanto/uComprasIntf.h"
#include "db/Firebird.h"
#include "fmCadSolicitacoesComprasSimplificado.h"
#include "fmDlgEnviarItemSolicitacaoCompra.h"
#include "ov_api/uExceptions.h"
#include "purchasing/dmCotacao.h"
#include "purchasing/dmSolicitacoesCompras.h"
#include "rtl/StrUtils.h"

namespace purchasing_telas {

namespace {

// Takes its surroundings from the source at every operation, so settings the
// program reloads during the session (company parameters, user) are followed
// as they are when each operation runs.
class TServicoCompras final : public brevanto::IServicoCompras {
public:
    explicit TServicoCompras(TFonteAmbienteCompras fonte) : fonte_(std::move(fonte)) {}

    bool ExisteSolicitacaoAberta(const std::string& codigoProduto) override {
        const auto a = ComBanco();
        return brevanto::TSolicitacoesCompras::ExisteSolicitacaoAberta(codigoProduto, *a.database, *a.transacao);
    }
    bool ExisteSolicitacaoEmProcesso(const std::string& codigoProduto) override {
        const auto a = ComBanco();
        return brevanto::TSolicitacoesCompras::ExisteSolicitacaoEmProcesso(codigoProduto, *a.database, *a.transacao);
    }
    // Model 0 opens the full request form and any other number the send-item dialog. The
    // connection is not tested here: that dialog makes its own test, and the form can open without
    // a database.
    bool AbrirSolicitacao(int modelo, const std::shared_ptr<core::IBundle>& parametros) override {
        const auto a = fonte_();
        if (modelo == 0) return TfrmCadSolicitacoesComprasSimplificado::Executar(a, parametros);
        return TfrmDlgEnviarItemSolicitacaoCompra::ExecutarParametros(a, parametros);
    }
    void IncluirItemCotacaoAutomatica(const std::string& codigoProduto, const std::string& solicitante,
                                      const std::string& texto, double quantidade) override {
        const auto a = ComBanco();
        // A transaction of its own: the caller's pending work is neither
        // committed nor undone by the quotation.
        db::Database& banco = *a.database;
        // With nowait, a row locked by another transaction raises an error at once instead of
        // holding up the window.
        db::Transaction tx(banco, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        // The quotation receives the address of tx, so it is declared after it: locals are
        // destroyed in reverse order and the quotation goes first.
        brevanto::TCotacao cotacao(&banco, &tx, a.config);
        cotacao.IncluirItemCotacaoAutomatica(codigoProduto, solicitante, texto, quantidade);
        // The status is read only when the dataset is open and has a row; a quotation in "A" then
        // moves to "E" within the same transaction.
        if (cotacao.cdsDados.Active() && !cotacao.cdsDados.IsEmpty() &&
            rtl::UpperCase(rtl::Trim(cotacao.GetStatus())) == "A")
            cotacao.AlterarStatus("E");
        // Reached only when the steps above raised nothing, so the line and the status change are
        // committed together.
        tx.Commit();
    }

private:
    brevanto::TAmbienteCompras ComBanco() const {
        auto a = fonte_();
        if (!a.database || !a.transacao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        return a;
    }
    TFonteAmbienteCompras fonte_;
};

}  // namespace

// The lambda keeps one copy of the surroundings, so later setting changes are not seen here. The
// database and transaction are copied as pointers and must outlive the service.
std::shared_ptr<brevanto::IServicoCompras> CriarServicoCompras(brevanto::TAmbienteCompras ambiente) {
    return std::make_shared<TServicoCompras>([ambiente] { return ambiente; });
}

void RegistrarServicoCompras(TFonteAmbienteCompras fonte) {
    // Each call of the maker builds a new service with its own copy of the source.
    brevanto::RegistrarServicoCompras([fonte = std::move(fonte)] { return std::make_shared<TServicoCompras>(fonte); });
}

void RegistrarServicoCompras() {
    // Padrao runs inside the lambda, at each operation, so registering does not need the
    // connection or the configuration to exist yet.
    RegistrarServicoCompras([] { return brevanto::TAmbienteCompras::Padrao(); });
}

}  // namespace purchasing_telas
