#include "uServicoCompras.h"

#include <memory>

#include "brevanto/dmConnection.h"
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

class TServicoCompras final : public brevanto::IServicoCompras {
public:
    bool ExisteSolicitacaoAberta(const std::string& codigoProduto) override {
        return brevanto::TSolicitacoesCompras::ExisteSolicitacaoAberta(codigoProduto);
    }
    bool ExisteSolicitacaoEmProcesso(const std::string& codigoProduto) override {
        return brevanto::TSolicitacoesCompras::ExisteSolicitacaoEmProcesso(codigoProduto);
    }
    bool AbrirSolicitacao(int modelo, const std::shared_ptr<core::IBundle>& parametros) override {
        if (modelo == 0) return TfrmCadSolicitacoesComprasSimplificado::Executar(parametros);
        return TfrmDlgEnviarItemSolicitacaoCompra::ExecutarParametros(parametros);
    }
    void IncluirItemCotacaoAutomatica(const std::string& codigoProduto, const std::string& solicitante,
                                      const std::string& texto, double quantidade) override {
        if (!brevanto::Connection) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        // A transaction of its own: the caller's pending work is neither
        // committed nor undone by the quotation.
        db::Database& banco = brevanto::Connection->Database();
        db::Transaction tx(banco, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        brevanto::TCotacao cotacao(&banco, &tx);
        cotacao.IncluirItemCotacaoAutomatica(codigoProduto, solicitante, texto, quantidade);
        if (cotacao.cdsDados.Active() && !cotacao.cdsDados.IsEmpty() &&
            rtl::UpperCase(rtl::Trim(cotacao.GetStatus())) == "A")
            cotacao.AlterarStatus("E");
        tx.Commit();
    }
};

}  // namespace

void RegistrarServicoCompras() {
    brevanto::RegistrarServicoCompras([] { return std::make_shared<TServicoCompras>(); });
}

}  // namespace purchasing_telas
