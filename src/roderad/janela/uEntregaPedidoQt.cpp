#include "uEntregaPedidoQt.h"

#include "forms/fmDlgStatus.h"

namespace roderad {
namespace {

class TJanelaProgressoQt final : public IJanelaProgresso {
public:
    explicit TJanelaProgressoQt(const std::string& mensagem)
        : janela_(forms::TfrmDlgStatus::Exibir(mensagem, true, 100)) {}
    ~TJanelaProgressoQt() override { forms::TfrmDlgStatus::Fechar(janela_); }
    TJanelaProgressoQt(const TJanelaProgressoQt&) = delete;
    TJanelaProgressoQt& operator=(const TJanelaProgressoQt&) = delete;
    void Mensagem(const std::string& texto) override {
        if (janela_) janela_->SetMensagem(texto);
    }
    forms::TfrmDlgStatus* janela_;
};

}  // namespace

std::unique_ptr<IJanelaProgresso> AbrirJanelaProgresso(const std::string& mensagem) {
    return std::make_unique<TJanelaProgressoQt>(mensagem);
}

}  // namespace roderad
