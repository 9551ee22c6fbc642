#pragma once
// TfmeEntregaPedido: the delivery page of the order window ("Entrega
// (Ctrl+E)"): the delivery type (cboTipoEntrega), the list of the customer's
// and the broker's registered addresses (dlcbEnderecos) with "..." to show one
// and "+" to register a new address for an order without a registered
// customer, the delivery address in the address frame fmeEndereco1
// ("ENDEREÇO DE ENTREGA") and the cash the customer pays an own delivery with
// ("Enviar troco para:", edtVrTrocoPara).
//
// The address follows the rules of TRegrasEnderecoEntrega: a CEP fills the
// street, district, city, state and IBGE code from the postal-code table; a
// typed street takes the company's state and city; own delivery and carrier
// take the customer's registered address. Leaving the registered-address list
// with an entry copies it; repeated Ctrl+E on the delivery type walks through
// the list, copying each. The address is written to `enderecos` by the save.
//
// The list is read again for a new or opened order and whenever the customer
// or the broker changes. Needs a connection for the address frame and the
// look-ups; without one the page shows the type and the change only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frPainelEntregaPedido.h"
#include "roderad/pedido/uEntregaPedido.h"

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace forms {
class TfmeEndereco;
}

namespace roderad {

class TfmeEntregaPedido : public TPainelEntregaPedido {
    Q_OBJECT
public:
    TfmeEntregaPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente, QWidget* parent);
    ~TfmeEntregaPedido() override;

    void Mostrar() override;
    void GravarPendentes() override;
    bool TeclaF3(QWidget* foco) override;

    // A new delivery type with the rules of its change (the customer's
    // address for own delivery and carrier); the payment method "82" sets own delivery.
    void DefinirTipoEntrega(const std::string& tipo);
    // The descriptions of the registered addresses, in list order.
    std::vector<std::string> DescricoesEnderecos() const;
    // Chooses the registered address of that description in the list (copied when the list is left).
    void SelecionarEndereco(const std::string& descricao);
    // Ctrl+E on this page.
    void CicloEnderecos();
    // "+" and Shift+Ins in the list: a new address
    // for an order without a registered customer (the surroundings' dialog).
    void AdicionarEndereco();
    // "...": the chosen registered address in the text dialog.
    void MostrarEnderecoSelecionado();
    // The CEP search of the address frame.
    void PesquisarCep();
    // The save's refusals: the address, the change box.
    void FocarEndereco();
    void FocarTroco();

private:
    void CriarEndereco();
    void MostrarEndereco();
    void LerEnderecos();
    void MostrarListaEnderecos();
    // The registered address the order's delivery address is, chosen in the
    // list (none when it is none of them).
    void MostrarEnderecoEscolhido();
    void SelecionarTipoEntrega(int indice);
    void SairEnderecos();
    void SairCep();
    void SairLogradouro();
    void SairTroco();
    void EscolherCidade();
    TRegrasEnderecoEntrega Regras();
    // Runs a change of the address, then shows it and tells the window.
    void AlterarEndereco(const std::function<void(TPedidoCabecalho&)>& alteracao);

    QComboBox* cboTipoEntrega_ = nullptr;
    QComboBox* dlcbEnderecos_ = nullptr;
    QToolButton* spdMostrarEndereco_ = nullptr;
    QToolButton* spdAdicionarEndereco_ = nullptr;
    QAction* actAdicionarEndereco_ = nullptr;
    forms::TfmeEndereco* fmeEndereco1_ = nullptr;
    QLineEdit* edtVrTrocoPara_ = nullptr;

    // cdsEnderecos: the customer's ("C") and the broker's ("T") registered addresses.
    std::vector<TEnderecoRegistrado> enderecos_;
    TCicloEnderecos ciclo_;
    // The customer and broker the list was read for; whether it was read.
    std::optional<std::int32_t> clienteLido_, corretorLido_;
    bool lido_ = false;
    // FCarregandoEndereco.
    bool carregandoEndereco_ = false;
    // Why the last look-up of a CEP in the postal-code service failed ("": it did not).
    std::string falhaConsultaCep_;
};

}  // namespace roderad
