#pragma once
// The background task that asks one store's application server for the stock
// of one product. Its JSON always holds "id", "nome_empresa" and
// "nestoqatual"; on success its data value is 0 and the JSON also holds
// "nprecovenda", "dult_atlz_preco" and "dultimacompra" (numbers or null); on
// failure the data value stays -1 and the JSON holds "cod" and "msg" (the
// reason in words): "002" when the store answered without a stock figure
// (ERespostaLojaInvalida), "001" for any other failure.
#include <string>

#include "ov_api/uBackgroundTasks.h"
#include "uBvAppServerClientIntf.h"

namespace compartilhado {

class TCarregarEstoqueLojaTask : public core::TCustomTask {
public:
    // The store's client is made by criarCliente (none: the failure answer
    // "O cliente do servidor das lojas não está disponível").
    TCarregarEstoqueLojaTask(int idLoja, std::string nomeEmpresa, std::string tipo, std::string codigoProduto,
                             std::string senha, std::string usuario, std::string apiVersion, std::string endPoint,
                             TBvAppServerClientFactory criarCliente);
    void Execute() override;

    int IdLoja() const { return idLoja_; }
    const std::string& NomeEmpresa() const { return nomeEmpresa_; }
    const std::string& Tipo() const { return tipo_; }
    const std::string& CodigoProduto() const { return codigoProduto_; }
    const std::string& ApiVersion() const { return apiVersion_; }
    const std::string& EndPoint() const { return endPoint_; }

private:
    int idLoja_;
    std::string nomeEmpresa_;
    std::string tipo_;
    std::string codigoProduto_;
    std::string senha_;
    std::string usuario_;
    std::string apiVersion_;
    std::string endPoint_;
    TBvAppServerClientFactory criarCliente_;
};

}  // namespace compartilhado
