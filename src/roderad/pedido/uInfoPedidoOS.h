#pragma once
// The read-only summary of one order or service order (the order window's
// "Informações" button): header, items with the counts of services and
// products, vehicle, romaneios and fiscal documents with the items of the
// first one, stock reservations, history and delivery. Each area is a query
// run afresh by the order's id in the transaction given (the process-wide
// default one); nothing here writes or commits. Widget-free: the window
// TfrmDlgInfoPedidoOS shows these datasets.
#include <cstdint>
#include <memory>
#include <string>

namespace db {
class Database;
class Transaction;
class TClientDataSet;
}  // namespace db

namespace brevanto {
class TConsulta;
}

namespace roderad {

// The statements, line by line as the window runs them.
std::string SqlInfoPedido();
std::string SqlInfoItens();
std::string SqlInfoContagemItens();
std::string SqlInfoVeiculo();
std::string SqlInfoRomaneio();
std::string SqlInfoDocFiscal();
std::string SqlInfoItensNota();
std::string SqlInfoReservas();
std::string SqlInfoHistorico();
std::string SqlInfoEntrega();

// The fuel codes of `veiculos.tipo_combustivel`: "A" Álcool, "G" Gasolina,
// "D" Diesel, "N" GNV, "F" TotalFlex; any other is "Outro".
std::string DescricaoCombustivel(const std::string& codigo);

// Colour of an invoiced box: grey with no item of the kind, light blue when
// the order's flag is not "F", light red when it is.
enum class TCorFaturado { Cinza, Azul, Vermelho };
TCorFaturado CorFaturado(int qtde, const std::string& flag);

// The name of the index a click on a column's title makes current:
// "idx_" + field, or that + "$Desc" when the plain one is current.
std::string NomeIndiceOrdenacao(const std::string& indiceAtual, const std::string& campo);

class TInfoPedidoOS {
public:
    TInfoPedidoOS(db::Database& banco, db::Transaction& tx);
    ~TInfoPedidoOS();
    TInfoPedidoOS(const TInfoPedidoOS&) = delete;
    TInfoPedidoOS& operator=(const TInfoPedidoOS&) = delete;

    // Every area in the window's order; the header raises the validation error
    // "Ocorreu um erro ao tentar localizar os dados. Pedido/OS não localizado"
    // for an id without order.
    void Carregar(std::int32_t pedidoId);
    void CarregarPedido(std::int32_t pedidoId);
    void CarregarItens(std::int32_t pedidoId);
    void CarregarVeiculo(std::int32_t pedidoId);
    void CarregarRomaneio(std::int32_t pedidoId);
    void CarregarDocFiscal(std::int32_t pedidoId);
    void CarregarReservas(std::int32_t pedidoId);
    void CarregarHistorico(std::int32_t pedidoId);
    void CarregarEntrega(std::int32_t pedidoId);

    db::TClientDataSet& Pedido();
    db::TClientDataSet& Itens();
    db::TClientDataSet& Veiculo();
    db::TClientDataSet& Romaneio();
    db::TClientDataSet& RomaneioItens();
    db::TClientDataSet& DocFiscal();
    db::TClientDataSet& DocFiscalItens();
    db::TClientDataSet& Reservas();
    db::TClientDataSet& Historico();
    db::TClientDataSet& Entrega();

    int qtdeServicos = 0;
    int qtdeProdutos = 0;

private:
    std::unique_ptr<brevanto::TConsulta> Nova();
    void Abrir(brevanto::TConsulta& q, const std::string& sql, const char* param, std::int32_t valor);

    db::Database& banco_;
    db::Transaction& tx_;
    std::unique_ptr<brevanto::TConsulta> pedido_, itens_, contagem_, veiculo_, romaneio_, romaneioItens_, docFiscal_,
        docFiscalItens_, reservas_, historico_, entrega_;
};

}  // namespace roderad
