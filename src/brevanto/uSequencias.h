#pragma once
// Document numbering. Counters live in the database and are advanced by
// statements in the caller's transaction, so a number is taken together with
// the document that uses it and given back by the caller's rollback. Nothing
// here commits.
//
// Families: the per-company counters of ULTIMOS_NUMEROS (one column per kind
// of document), the electronic fiscal-document counters per environment and
// series (ULTIMOS_NUMEROS_NFE, _NFCE, _MDFE), named sequences served by the
// stored procedure OBTER_VALOR_SEQUENCIA (lots, purchase requests, quotations,
// deliveries) and the receipt counter of a station (ESTACOES.ULT_CUPOM_NF).
//
// Column names are put into the statements' text, so they are checked against
// the fixed list of counter columns (ColunasContador); any other name raises
// core::EArgumentoInvalido "Contador inválido: <name>" before anything runs.
// A counter that is Null counts from 0.
//
// Two stations advancing the same counter serialise on its row: the first
// update holds the row until its transaction ends; the second waits or fails
// (according to its transaction's parameters) with a db::EDatabaseError whose
// IsUpdateConflict() is true and whose message says that another station is
// using the counter; run again after the other transaction ended, it gets the
// next number. A number is never handed out twice.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/Variant.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

class ISequencias {
public:
    virtual ~ISequencias() = default;
    virtual std::int32_t ProximoNumeroNFe(std::int32_t serie, std::int32_t incremento) = 0;
    virtual std::int32_t ProximoNumeroNFeAmbiente(std::int32_t serie, std::uint8_t ambiente,
                                                  std::int32_t incremento) = 0;
    virtual std::int32_t ProximoNumeroNFCe(std::int32_t serie, std::int32_t incremento) = 0;
    virtual std::int32_t ProximoNumeroNFCeAmbiente(std::int32_t serie, std::uint8_t ambiente,
                                                   std::int32_t incremento) = 0;
    // The company's counter in the column advanced by the increment (an
    // increment of 0 or less only reads it); a missing company row is created.
    virtual std::int32_t ProximoNumero(const std::string& coluna, std::int32_t incremento) = 0;
    // Sets the counter to the new value only while it still holds the expected one.
    virtual void TrocarNumero(const std::string& coluna, std::int32_t novo, std::int32_t esperado) = 0;
    virtual void DefinirNumero(const std::string& coluna, std::int32_t valor) = 0;
    virtual std::int32_t ObterValorSequencia(const std::string& nome, const std::string& empresa,
                                             std::int32_t incremento) = 0;
    virtual std::int32_t ProximoNumeroSerie(const std::string& coluna, std::int32_t serie, std::int32_t incremento) = 0;
    virtual std::int32_t ProximoNumeroPorModelo(const std::string& modelo, std::int32_t serie,
                                                std::int32_t incremento) = 0;
    virtual std::int32_t ProximoNumeroPorModeloAmbiente(const std::string& modelo, std::int32_t serie,
                                                        std::uint8_t ambiente, std::int32_t incremento) = 0;
    virtual void DefinirNumeroPorModelo(const std::string& modelo, std::int32_t serie, std::int32_t valor) = 0;
    virtual void DefinirNumeroPorModeloAmbiente(const std::string& modelo, std::int32_t serie, std::uint8_t ambiente,
                                                std::int32_t valor) = 0;
    virtual std::int32_t ProximoCupomEstacao(std::int32_t estacao, std::int32_t incremento) = 0;
    virtual std::int32_t ProximoLoteNFe(const rtl::Variant& empresa, std::int32_t incremento) = 0;
    virtual std::int32_t ProximoLoteNFCe(const rtl::Variant& empresa, std::int32_t incremento) = 0;
    virtual std::int32_t ProximoLoteMDFe(const rtl::Variant& empresa, std::int32_t incremento) = 0;
    virtual std::int32_t DefinirLoteNFe(const rtl::Variant& empresa, std::int32_t valor) = 0;
    virtual std::int32_t DefinirLoteNFCe(const rtl::Variant& empresa, std::int32_t valor) = 0;
    virtual std::int32_t DefinirLoteMDFe(const rtl::Variant& empresa, std::int32_t valor) = 0;
};

// The counter columns of ULTIMOS_NUMEROS.
const std::array<std::string_view, 30>& ColunasContador();
// Whether the name (any letter case) is one of them.
bool ColunaContadorValida(std::string_view coluna);

// One electronic-document counter (table, counter column, messages).
struct TContadorEletronico;

class TSequencias final : public ISequencias {
public:
    // On the given database and transaction (not owned; they must outlive the object).
    static std::shared_ptr<ISequencias> CreateComTransacao(db::Database& database, db::Transaction& transaction);

    TSequencias(db::Database& database, db::Transaction& transaction);

    std::int32_t ProximoNumeroNFe(std::int32_t serie, std::int32_t incremento) override;
    std::int32_t ProximoNumeroNFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t incremento) override;
    std::int32_t ProximoNumeroNFCe(std::int32_t serie, std::int32_t incremento) override;
    std::int32_t ProximoNumeroNFCeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t incremento) override;
    std::int32_t ProximoNumero(const std::string& coluna, std::int32_t incremento) override;
    void TrocarNumero(const std::string& coluna, std::int32_t novo, std::int32_t esperado) override;
    void DefinirNumero(const std::string& coluna, std::int32_t valor) override;
    std::int32_t ObterValorSequencia(const std::string& nome, const std::string& empresa,
                                     std::int32_t incremento) override;
    std::int32_t ProximoNumeroSerie(const std::string& coluna, std::int32_t serie, std::int32_t incremento) override;
    std::int32_t ProximoNumeroPorModelo(const std::string& modelo, std::int32_t serie,
                                        std::int32_t incremento) override;
    std::int32_t ProximoNumeroPorModeloAmbiente(const std::string& modelo, std::int32_t serie, std::uint8_t ambiente,
                                                std::int32_t incremento) override;
    void DefinirNumeroPorModelo(const std::string& modelo, std::int32_t serie, std::int32_t valor) override;
    void DefinirNumeroPorModeloAmbiente(const std::string& modelo, std::int32_t serie, std::uint8_t ambiente,
                                        std::int32_t valor) override;
    std::int32_t ProximoCupomEstacao(std::int32_t estacao, std::int32_t incremento) override;
    std::int32_t ProximoLoteNFe(const rtl::Variant& empresa, std::int32_t incremento) override;
    std::int32_t ProximoLoteNFCe(const rtl::Variant& empresa, std::int32_t incremento) override;
    std::int32_t ProximoLoteMDFe(const rtl::Variant& empresa, std::int32_t incremento) override;
    std::int32_t DefinirLoteNFe(const rtl::Variant& empresa, std::int32_t valor) override;
    std::int32_t DefinirLoteNFCe(const rtl::Variant& empresa, std::int32_t valor) override;
    std::int32_t DefinirLoteMDFe(const rtl::Variant& empresa, std::int32_t valor) override;

    // Not in the interface.
    std::int32_t ProximoNumeroMDFe(std::int32_t serie, std::int32_t incremento);
    std::int32_t ProximoNumeroMDFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t incremento);
    void DefinirNumeroNFe(std::int32_t serie, std::int32_t valor);
    void DefinirNumeroNFCe(std::int32_t serie, std::int32_t valor);
    void DefinirNumeroMDFe(std::int32_t serie, std::int32_t valor);
    void DefinirNumeroNFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t valor);
    void DefinirNumeroNFCeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t valor);
    void DefinirNumeroMDFeAmbiente(std::int32_t serie, std::uint8_t ambiente, std::int32_t valor);

private:
    std::int32_t ProximoEletronico(const TContadorEletronico& c, std::int32_t serie, std::uint8_t ambiente,
                                   std::int32_t incremento);
    void DefinirEletronico(const TContadorEletronico& c, std::int32_t serie, std::uint8_t ambiente, std::int32_t valor);
    std::int32_t DefinirLote(const std::string& nome, const rtl::Variant& empresa, std::int32_t valor,
                             const std::string& mensagem);

    db::Database& database_;
    db::Transaction& transaction_;
};

}  // namespace brevanto
