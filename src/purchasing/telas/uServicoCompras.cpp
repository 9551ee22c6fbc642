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

class TServicoCompras final : public brevanto::IServicoCompras {
public:
    explicit TServicoCompras(brevanto::TAmbienteCompras ambiente) : ambiente_(ambiente) {}

    bool ExisteSolicitacaoAberta(const std::string& codigoProduto) override {
        ExigirBanco();
        return brevanto::TSolicitacoesCompras::ExisteSolicitacaoAberta(codigoProduto, *ambiente_.database,
                                                                       *ambiente_.transacao);
    }
    bool ExisteSolicitacaoEmProcesso(const std::string& codigoProduto) override {
        ExigirBanco();
        return brevanto::TSolicitacoesCompras::ExisteSolicitacaoEmProcesso(codigoProduto, *ambiente_.database,
                                                                           *ambiente_.transacao);
    }
    bool AbrirSolicitacao(int modelo, const std::shared_ptr<core::IBundle>& parametros) override {
        if (modelo == 0) return TfrmCadSolicitacoesComprasSimplificado::Executar(ambiente_, parametros);
        return TfrmDlgEnviarItemSolicitacaoCompra::ExecutarParametros(ambiente_, parametros);
    }
    void IncluirItemCotacaoAutomatica(const std::string& codigoProduto, const std::string& solicitante,
                                      const std::string& texto, double quantidade) override {
        ExigirBanco();
        // A transaction of its own: the caller's pending work is neither
        // committed nor undone by the quotation.
        db::Database& banco = *ambiente_.database;
        db::Transaction tx(banco, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        brevanto::TCotacao cotacao(&banco, &tx, ambiente_.config);
        cotacao.IncluirItemCotacaoAutomatica(codigoProduto, solicitante, texto, quantidade);
        if (cotacao.cdsDados.Active() && !cotacao.cdsDados.IsEmpty() &&
            rtl::UpperCase(rtl::Trim(cotacao.GetStatus())) == "A")
            cotacao.AlterarStatus("E");
        tx.Commit();
    }

private:
    void ExigirBanco() const {
        if (!ambiente_.database || !ambiente_.transacao)
            throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    }
    brevanto::TAmbienteCompras ambiente_;
};

}  // namespace

std::shared_ptr<brevanto::IServicoCompras> CriarServicoCompras(brevanto::TAmbienteCompras ambiente) {
    return std::make_shared<TServicoCompras>(ambiente);
}

void RegistrarServicoCompras(TFonteAmbienteCompras fonte) {
    brevanto::RegistrarServicoCompras([fonte = std::move(fonte)] { return CriarServicoCompras(fonte()); });
}

void RegistrarServicoCompras() {
    RegistrarServicoCompras([] { return brevanto::TAmbienteCompras::Padrao(); });
}

}  // namespace purchasing_telas
