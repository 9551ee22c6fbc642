#pragma once
// TfrmWizard_EscolheRoderad ("Assistente para mesclagem de pedidos"): finds a
// customer's orders waiting to be merged in a period, lets the user leave some
// out (all are chosen at first) and choose the price a product at different
// prices keeps. The order window presets and locks the customer; on Ok it reads
// Selecionados() and TipoPreco(). The search is uMesclagemPedidos's.
#include <cstdint>
#include <vector>

#include "forms/fmWizard.h"
#include "roderad/pedido/uMesclagemPedidos.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace forms {
class TfmePeriodo;
}

namespace roderad {

class TfrmWizard_EscolheRoderad : public forms::TfrmWizard {
    Q_OBJECT
public:
    // The search runs in this database and transaction; both must outlive the wizard.
    TfrmWizard_EscolheRoderad(std::int32_t clienteId, const std::string& nomeCliente, db::Database& banco,
                              db::Transaction& tx, QWidget* parent = nullptr);

private:
    QLineEdit* edtCodigoCliente = nullptr;
    QLineEdit* edtNomeCliente = nullptr;
    forms::TfmePeriodo* fmePeriodo = nullptr;
    QTableWidget* dbgRoderad = nullptr;
    QTableWidget* dbgSelecionados = nullptr;
    QButtonGroup* rgpTipoPreco = nullptr;

public:
    const std::vector<TPedidoAUnificar>& Encontrados() const { return encontrados_; }
    const std::vector<TPedidoAUnificar>& Selecionados() const { return selecionados_; }
    TTipoPrecoMesclagem TipoPreco() const;

private:
    void MudarPagina(bool avancar, int atual, int& proxima);
    void Pesquisar();

    std::int32_t clienteId_;
    db::Database& banco_;
    db::Transaction& tx_;
    std::vector<TPedidoAUnificar> encontrados_;
    std::vector<TPedidoAUnificar> selecionados_;
};

}  // namespace roderad
