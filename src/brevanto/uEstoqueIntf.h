#pragma once
// The stock strategy as the suite layer sees it: the interface IEstoque, the
// stock kinds, the stock error and the factory through which a products object
// gets its strategy. The strategies themselves live one layer up
// (src/compartilhado/uEstoque): at start-up that layer installs its factory
// here (TEstoqueFactory::Registrar), so this layer never includes it.
//
// Every strategy works inside the transaction it was made with and never
// commits: a stock change belongs to the caller's unit of work. Quantities are
// signed (a negative quantity is an exit); product and company are the codes
// acodproduto and acodempresa; a sector is an integer.
#include <memory>
#include <string>
#include <utility>

#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

// The four quantities kept per product, company and sector.
enum TTipoEstoque : int {
    teAtual = 0,      // nestoqatual: available stock
    teReservado = 1,  // nestoqreserv: reserved for orders
    teBloqueado = 2,  // nestoqbloq: "Ag. marcação de preços"
    teInicial = 3,    // nestoqinicial: initial stock
};

// Errors of the stock strategies (reservation and cancellation wrappers, the
// check constraints on the reserved quantities).
class EEstoqueError : public core::EAplicacaoLocalError {
public:
    using core::EAplicacaoLocalError::EAplicacaoLocalError;
    const char* ClassName() const noexcept override { return "EEstoqueError"; }
};

// A reservation refused by the guard of its own statement: the sector holds
// less current stock than the quantity asked for (or has no row for it).
class EEstoqueInsuficiente : public EEstoqueError {
public:
    EEstoqueInsuficiente(const std::string& mensagem, std::string produto)
        : EEstoqueError(mensagem), produto_(std::move(produto)) {}
    const std::string& Produto() const { return produto_; }
    const char* ClassName() const noexcept override { return "EEstoqueInsuficiente"; }

private:
    std::string produto_;
};

// Another station's transaction holds a stock row of the product (the
// server's update conflict): nothing of the operation stays in the caller's
// transaction once it rolls back, and the operation may be tried again.
class EConflitoEstoque : public EEstoqueError {
public:
    EConflitoEstoque(const std::string& mensagem, std::string produto)
        : EEstoqueError(mensagem), produto_(std::move(produto)) {}
    const std::string& Produto() const { return produto_; }
    const char* ClassName() const noexcept override { return "EConflitoEstoque"; }

private:
    std::string produto_;
};

class IEstoque {
public:
    virtual ~IEstoque() = default;
    virtual void AlterarSaldoInicial(const std::string& produto, const std::string& empresa, double novoSaldo,
                                     bool verificarProduto, int setor) = 0;
    virtual void AlterarSaldoInicialPeloAtual(const std::string& produto, const std::string& empresa,
                                              double estoqueAtual, int setor) = 0;
    virtual void BaixarEstoqueDoPedido(int pedidoId, bool validar, int usuario) = 0;
    virtual void BaixarDisponivel(const std::string& produto, const std::string& empresa, double quant, int setor,
                                  bool validar) = 0;
    virtual void BaixarReservado(const std::string& produto, const std::string& empresa, double quant, int setor,
                                 int pedidoId) = 0;
    virtual void CancelarBalanco(const std::string& empresa) = 0;
    virtual void CancelarReservasDoPedido(const std::string& empresa, int pedidoId) = 0;
    virtual void InicializarSeNecessario(const std::string& produto, const std::string& empresa, int setor,
                                         rtl::TDateTime data, double quant, int usuario) = 0;
    virtual void EntradaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor,
                                         rtl::TDateTime data, double quant, const rtl::Variant& numNota,
                                         const rtl::Variant& fornecedor, const std::string& observacao,
                                         int usuario) = 0;
    virtual void SaidaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor,
                                       rtl::TDateTime data, double quant, const rtl::Variant& numNota,
                                       const rtl::Variant& fornecedor, const std::string& observacao, int usuario) = 0;
    virtual void DisponibilizarEstoque(const std::string& produto, const std::string& empresa, double quant,
                                       int setor) = 0;
    virtual void EncerrarBalanco(const std::string& empresa, int usuario) = 0;
    // Null sector: any sector.
    virtual bool EstoqueInicializado(const std::string& produto, const std::string& empresa,
                                     const rtl::Variant& setor) = 0;
    // Sectors: Null (every sector), one sector, or an array of sectors.
    virtual double GetEstoqueSetor(const std::string& produto, const std::string& empresa, const rtl::Variant& setores,
                                   TTipoEstoque tipo) = 0;
    virtual double GetEstoqueDoDiaNoSetor(const std::string& produto, const std::string& empresa,
                                          const rtl::Variant& setor, rtl::TDateTime dia) = 0;
    virtual double GetEstoqueAtual(const std::string& produto, const std::string& empresa) = 0;
    virtual double GetEstoqueReservado(const std::string& produto, const std::string& empresa) = 0;
    // The two above together; a strategy that can reads both in one statement.
    virtual void GetEstoqueAtualEReservado(const std::string& produto, const std::string& empresa, double& atual,
                                           double& reservado) {
        atual = GetEstoqueAtual(produto, empresa);
        reservado = GetEstoqueReservado(produto, empresa);
    }
    virtual int GetSetorPadrao() = 0;
    virtual void _InicializeEstoque(const std::string& produto, const std::string& empresa, double quant,
                                    rtl::TDateTime data, int setor, int usuario) = 0;
    virtual void Movimentar(const std::string& produto, const std::string& empresa, rtl::TDateTime data, double quant,
                            int setor, bool validar, const rtl::Variant& cliente, const rtl::Variant& numNota,
                            const rtl::Variant& fornecedor, const rtl::Variant& devolucaoId,
                            const std::string& observacao, int usuario, bool doReservado, int pedidoId) = 0;
    virtual void AjustarEstoque(const std::string& produto, const std::string& empresa, rtl::TDateTime data,
                                double quant, int setor, const std::string& observacao, int usuario) = 0;
    virtual void _Reservar(const std::string& produto, const std::string& empresa, double quant, int setor,
                           int pedidoId, bool validar) = 0;
    // Every item of the order reserved in the default sector. validar: a
    // write the sector's current stock cannot cover is refused in its own
    // statement (EEstoqueInsuficiente); without it (a company that sells
    // without stock) the stock may go below zero. limitarDisponivel: each
    // item takes at most what the sector holds when it is written, the write
    // guarded whatever validar says, so nothing is refused and nothing goes
    // below zero.
    virtual void ReservarPeloPedido(int pedidoId, bool validar, bool limitarDisponivel) = 0;
    virtual void SetQuantContada(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                                 double quant) = 0;
    virtual void TransferirEntreSetores(const std::string& produto, const std::string& empresa, int origem, int destino,
                                        double quant, int usuario, const std::string& observacao, bool doReservado) = 0;
    virtual void AtualizarTotaisProduto(const std::string& produto, const std::string& empresa) = 0;
};

// Makes strategies: (database, transaction, controla, totais, fiscalEFisico).
// A null result means no strategy for that combination of flags.
class IEstoqueFactory {
public:
    virtual ~IEstoqueFactory() = default;
    virtual std::shared_ptr<IEstoque> CriarEstrategia(db::Database& database, db::Transaction& transaction,
                                                      bool controla, bool totais, bool fiscalEFisico) = 0;
};

// The installed factory (null until the strategies' layer installs one).
std::shared_ptr<IEstoqueFactory> EstoqueFactory();
void SetEstoqueFactory(std::shared_ptr<IEstoqueFactory> factory);

}  // namespace brevanto
