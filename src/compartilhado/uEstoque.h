#pragma once
// The stock strategies: every change of stock goes through one of them.
//
//   TEstrategiaEstoquePadrao         sectors are independent; default sector 1
//   TEstrategiaEstoqueFiscalEFisico  every physical sector below 1000 has a
//                                    fiscal twin 1000 higher; reservations are
//                                    held in the twin; product totals are the
//                                    sums of sectors 1000 and above; default 1001
//   TEstrategiaEstoqueExcetoProdutos the standard one without touching the
//                                    product totals in the two update hooks
//
// A strategy runs every statement in the transaction it was made with and never
// commits or rolls back the caller's work. Each statement begins with a comment
// line naming the operation and guards its debit in the same statement, so
// concurrent stations never take a guarded column below zero; a refused guard
// raises the operation's message naming product and sector.
//
// Threads: a strategy belongs to the thread of its database and transaction.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/Run.h"

#include "brevanto/uEstoqueIntf.h"

namespace db {
class Statement;
}

namespace compartilhado {

using brevanto::EConflitoEstoque;
using brevanto::EEstoqueError;
using brevanto::EEstoqueInsuficiente;
using brevanto::IEstoque;
using brevanto::TTipoEstoque;

// One movement row of "movestoq": what moved, where, when, why and by whom.
struct TMovimentoEstoque {
    std::string produto;
    std::string empresa;
    int setor = 0;
    rtl::TDateTime data = 0;
    std::string tipoMov;  // "E" in, "S" out, "I" initial stock...
    double quant = 0;
    // Null (or unassigned) when the movement has none.
    rtl::Variant cliente{};
    rtl::Variant numNota{};
    rtl::Variant fornecedor{};
    rtl::Variant devolucaoId{};
    std::string observacao{};
    int usuario = 0;
    bool ajuste = false;  // a correction (balance count, adjustment)
};

class TEstrategiaEstoque : public IEstoque {
public:
    TEstrategiaEstoque(db::Database& database, db::Transaction& transaction);
    ~TEstrategiaEstoque() override;

    // When the sector has no initial movement yet, initializes it with the
    // quantity at the date (without its time).
    void InicializarSeNecessario(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                                 double quant, int usuario) override;

    db::Database& Database() const { return database_; }
    db::Transaction& Transaction() const { return transaction_; }

    // The column of a stock kind (any other value: nestoqatual).
    static const char* NomeColunaEstoque(TTipoEstoque tipo);

protected:
    // Called at the end of BaixarDisponivel and BaixarReservado.
    virtual void AposBaixarDisponivel(const std::string& produto, const std::string& empresa, double quant, int setor,
                                      TTipoEstoque tipo) = 0;
    virtual void AposBaixarReservado(const std::string& produto, const std::string& empresa, double quant, int setor,
                                     int pedidoId) = 0;

    // Adds the signed quantity to the kind's column of the product's row; a
    // validated debit is guarded so the column never goes below zero.
    void _BaixaEstoqueProdutos(const std::string& produto, const std::string& empresa, double quant, TTipoEstoque tipo,
                               bool validar);
    // The same on the sector row.
    void _BaixaEstoqueProdutosEstoque(const std::string& produto, const std::string& empresa, double quant, int setor,
                                      TTipoEstoque tipo, bool validar);
    // Writes one movement row.
    void _InsereMovEstoque(const TMovimentoEstoque& m);
    // The same, value by value.
    void _InsereMovEstoque(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                           const std::string& tipoMov, double quant, const rtl::Variant& cliente,
                           const rtl::Variant& numNota, const rtl::Variant& fornecedor, const rtl::Variant& devolucaoId,
                           const std::string& observacao, int usuario, bool ajuste);

    // A prepared statement of the strategy's database and transaction for the
    // text (kept for the strategy's life), with every parameter cleared.
    db::Statement& Sql(const std::string& texto);
    // Runs it and returns the rows affected.
    std::int64_t Executar(db::Statement& st);
    // Opens it and reads every row (the cursor is closed before returning).
    std::vector<std::vector<rtl::Variant>> Consultar(db::Statement& st);
    // The first column of the first row; Null when no row.
    rtl::Variant ValorUnico(db::Statement& st);
    // The same, given the text and its named values in one call.
    std::int64_t Executar(const std::string& texto, db::NamedValues valores);
    rtl::Variant ValorUnico(const std::string& texto, db::NamedValues valores);

    // The stock of a product lives in two rows: its total ("produtos") and
    // the row of each sector ("produtos_estoque"). One text moves either:
    // "update <row> set <atribuicoes> where (acodempresa = :acodempresa) and
    // (acodproduto = :acodproduto)", the sector's with "and (setor_id =
    // :setor_id)", then `guarda` (a condition that refuses the move, "" for
    // none). Returns the rows changed; "/* operacao */" heads the text.
    std::int64_t MoverEstoque(const char* operacao, const std::string& atribuicoes, const std::string& guarda,
                              const std::string& produto, const std::string& empresa, std::optional<int> setor,
                              db::NamedValues valores);

private:
    db::Database& database_;
    db::Transaction& transaction_;
    std::unordered_map<std::string, std::unique_ptr<db::Statement>> statements_;
};

class TEstrategiaEstoquePadrao : public TEstrategiaEstoque {
public:
    using TEstrategiaEstoque::TEstrategiaEstoque;

    int GetSetorPadrao() override;
    void AlterarSaldoInicial(const std::string& produto, const std::string& empresa, double novoSaldo,
                             bool verificarProduto, int setor) override;
    void AlterarSaldoInicialPeloAtual(const std::string& produto, const std::string& empresa, double estoqueAtual,
                                      int setor) override;
    void BaixarEstoqueDoPedido(int pedidoId, bool validar, int usuario) override;
    void BaixarDisponivel(const std::string& produto, const std::string& empresa, double quant, int setor,
                          bool validar) override;
    void BaixarReservado(const std::string& produto, const std::string& empresa, double quant, int setor,
                         int pedidoId) override;
    void CancelarBalanco(const std::string& empresa) override;
    void CancelarReservasDoPedido(const std::string& empresa, int pedidoId) override;
    void EntradaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                                 double quant, const rtl::Variant& numNota, const rtl::Variant& fornecedor,
                                 const std::string& observacao, int usuario) override;
    void SaidaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                               double quant, const rtl::Variant& numNota, const rtl::Variant& fornecedor,
                               const std::string& observacao, int usuario) override;
    void DisponibilizarEstoque(const std::string& produto, const std::string& empresa, double quant,
                               int setor) override;
    void EncerrarBalanco(const std::string& empresa, int usuario) override;
    bool EstoqueInicializado(const std::string& produto, const std::string& empresa,
                             const rtl::Variant& setor) override;
    double GetEstoqueSetor(const std::string& produto, const std::string& empresa, const rtl::Variant& setores,
                           TTipoEstoque tipo) override;
    double GetEstoqueDoDiaNoSetor(const std::string& produto, const std::string& empresa, const rtl::Variant& setor,
                                  rtl::TDateTime dia) override;
    double GetEstoqueAtual(const std::string& produto, const std::string& empresa) override;
    double GetEstoqueReservado(const std::string& produto, const std::string& empresa) override;
    // Sector 1's two columns in one statement.
    void GetEstoqueAtualEReservado(const std::string& produto, const std::string& empresa, double& atual,
                                   double& reservado) override;
    void _InicializeEstoque(const std::string& produto, const std::string& empresa, double quant, rtl::TDateTime data,
                            int setor, int usuario) override;
    void Movimentar(const std::string& produto, const std::string& empresa, rtl::TDateTime data, double quant,
                    int setor, bool validar, const rtl::Variant& cliente, const rtl::Variant& numNota,
                    const rtl::Variant& fornecedor, const rtl::Variant& devolucaoId, const std::string& observacao,
                    int usuario, bool doReservado, int pedidoId) override;
    void AjustarEstoque(const std::string& produto, const std::string& empresa, rtl::TDateTime data, double quant,
                        int setor, const std::string& observacao, int usuario) override;
    void _Reservar(const std::string& produto, const std::string& empresa, double quant, int setor, int pedidoId,
                   bool validar) override;
    void ReservarPeloPedido(int pedidoId, bool validar, bool limitarDisponivel) override;
    void SetQuantContada(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                         double quant) override;
    void TransferirEntreSetores(const std::string& produto, const std::string& empresa, int origem, int destino,
                                double quant, int usuario, const std::string& observacao, bool doReservado) override;
    void AtualizarTotaisProduto(const std::string& produto, const std::string& empresa) override;

protected:
    void AposBaixarDisponivel(const std::string& produto, const std::string& empresa, double quant, int setor,
                              TTipoEstoque tipo) override;
    void AposBaixarReservado(const std::string& produto, const std::string& empresa, double quant, int setor,
                             int pedidoId) override;
    // The steps of _Reservar in one sector, without the error wrapper. With
    // validar, the sector row's statement refuses a quantity above its current
    // stock: EEstoqueInsuficiente. A stock row held by another transaction:
    // EConflitoEstoque.
    void ReservarNoSetor(const std::string& produto, const std::string& empresa, double quant, int setor, int pedidoId,
                         bool validar);
    // The limited reservation of one item (ReservarPeloPedido limited,
    // validated or not): the item's quantity, the write guarded; when the guard refuses,
    // what the sector holds at that moment is read and reserved the same way,
    // nothing when nothing is left. EConflitoEstoque when the stock keeps
    // changing under it.
    void ReservarAteODisponivel(const std::string& produto, const std::string& empresa, double quant, int setor,
                                int pedidoId);
    // ReservarNoSetor's statements, a conflict raised as the server gives it.
    void ReservarNoSetorSemConflito(const std::string& produto, const std::string& empresa, double quant, int setor,
                                    int pedidoId, bool validar);
    // The reservation steps of BaixarReservado on the sector whose reserved column changes.
    void BaixarReservadoNoSetor(const std::string& produto, const std::string& empresa, double quant,
                                int setorReservado, int setor, int pedidoId);
    // The blocked-stock steps in one sector (signed quantity, movement type).
    void MovimentarBloqueado(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                             double quant, const std::string& tipoMov, const rtl::Variant& numNota,
                             const rtl::Variant& fornecedor, const std::string& observacao, int usuario, bool totais);
    // The current and reserved stock of one sector, read together: what
    // GetEstoqueSetor gives for each (0 for Null or a missing row).
    void LerAtualEReservado(const std::string& produto, const std::string& empresa, int setor, double& atual,
                            double& reservado);
    // "E" for a quantity above 0 (beyond 0.0001), else "S".
    static std::string TipoMovimento(double quant);
};

class TEstrategiaEstoqueFiscalEFisico : public TEstrategiaEstoquePadrao {
public:
    using TEstrategiaEstoquePadrao::TEstrategiaEstoquePadrao;

    int GetSetorPadrao() override;
    void BaixarReservado(const std::string& produto, const std::string& empresa, double quant, int setor,
                         int pedidoId) override;
    void InicializarSeNecessario(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                                 double quant, int usuario) override;
    void EntradaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                                 double quant, const rtl::Variant& numNota, const rtl::Variant& fornecedor,
                                 const std::string& observacao, int usuario) override;
    void SaidaEstoqueBloqueado(const std::string& produto, const std::string& empresa, int setor, rtl::TDateTime data,
                               double quant, const rtl::Variant& numNota, const rtl::Variant& fornecedor,
                               const std::string& observacao, int usuario) override;
    void DisponibilizarEstoque(const std::string& produto, const std::string& empresa, double quant,
                               int setor) override;
    double GetEstoqueAtual(const std::string& produto, const std::string& empresa) override;
    double GetEstoqueReservado(const std::string& produto, const std::string& empresa) override;
    // Sector 1001's two columns in one statement.
    void GetEstoqueAtualEReservado(const std::string& produto, const std::string& empresa, double& atual,
                                   double& reservado) override;
    void _InicializeEstoque(const std::string& produto, const std::string& empresa, double quant, rtl::TDateTime data,
                            int setor, int usuario) override;
    void Movimentar(const std::string& produto, const std::string& empresa, rtl::TDateTime data, double quant,
                    int setor, bool validar, const rtl::Variant& cliente, const rtl::Variant& numNota,
                    const rtl::Variant& fornecedor, const rtl::Variant& devolucaoId, const std::string& observacao,
                    int usuario, bool doReservado, int pedidoId) override;
    void _Reservar(const std::string& produto, const std::string& empresa, double quant, int setor, int pedidoId,
                   bool validar) override;
    void AtualizarTotaisProduto(const std::string& produto, const std::string& empresa) override;

    // A physical sector below 1000 other than 2 and 3 (modulo 1000), whose
    // movement rows are repeated in its fiscal twin.
    static bool Espelhado(int setor);

protected:
    void AposBaixarDisponivel(const std::string& produto, const std::string& empresa, double quant, int setor,
                              TTipoEstoque tipo) override;
    void AposBaixarReservado(const std::string& produto, const std::string& empresa, double quant, int setor,
                             int pedidoId) override;
};

class TEstrategiaEstoqueExcetoProdutos : public TEstrategiaEstoquePadrao {
public:
    using TEstrategiaEstoquePadrao::TEstrategiaEstoquePadrao;

protected:
    void AposBaixarDisponivel(const std::string&, const std::string&, double, int, TTipoEstoque) override {}
    void AposBaixarReservado(const std::string&, const std::string&, double, int, int) override {}
};

class TEstoqueFactory {
public:
    TEstoqueFactory() = delete;
    // The standard strategy for (true, true, false), the fiscal-and-physical one
    // for (true, true, true), the one that leaves the product totals alone for
    // (true, false, false); null for any other combination.
    static std::shared_ptr<IEstoque> CriarEstrategia(db::Database& database, db::Transaction& transaction,
                                                     bool controla, bool totais, bool fiscalEFisico);
    // Installs this factory as the suite layer's (brevanto::SetEstoqueFactory);
    // the start-up calls it before the first products object is made.
    static void Registrar();
};

}  // namespace compartilhado
