#pragma once
// TContas: the store's money accounts (CONTAS): customers', suppliers' and
// free accounts with balance, limit and block. The balance changes only by
// the debit statement (Debitar), which returns the new balance; movements go
// to HISTORICOCONTAS. Amounts are Currency (cents kept). Nothing here commits:
// a refused debit leaves the caller's transaction to be rolled back.
#include <cstdint>
#include <memory>
#include <string>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "uDataSetBizObj.h"

namespace brevanto {

class EContaError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EContaError"; }
};

class TContas : public TDataSetBizObj {
public:
    // The main query opens on key -1 (fields, no row).
    TContas(db::Database* database, db::Transaction* transaction);

    // False for a null key without opening; else the criteria restriction id = key.
    bool Localizar(const rtl::Variant& chave) override;
    // Options (unless -1 or 7): 8 unlinked accounts only; 2, 4, 1 the kinds
    // 'D', 'C', 'G'; always the current company; ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // The account of the customer; a null customer raises EAssertionFailed
    // "O código do cliente não pode ser NULL".
    bool AbrirPorCliente(const rtl::Variant& clienteId);
    // A refused delete (the database's error) shows a warning and is abandoned.
    void Delete() override;

    void Debitar(rtl::Currency valor);
    void LancarDebito(const std::string& descricao, std::int32_t usuario, rtl::Currency valor, rtl::TDateTime dataHora,
                      const rtl::Variant& formaPgto, const rtl::Variant& categoria);
    void CriarConta(const std::string& nome, const std::string& numero, rtl::TDateTime dataCriacao,
                    rtl::Currency saldoInicial, bool permiteSaldoNegativo, bool debito, rtl::Currency limite,
                    bool checkLimite, const rtl::Variant& grupoId);
    // Raises "Esta conta já está vinculada" when the account is linked.
    void VincularFornecedor(const rtl::Variant& fornecedorId);

    // 1 linked to a customer, 2 to a supplier, 0 neither.
    int GetVinculo();
    // 0 for kind "C", 1 for "D", 2 otherwise.
    int GetTipoConta();
    rtl::Currency GetSaldoDisponivel();
    rtl::Currency GetLimite();
    std::string GetNumero();
    std::string GetNome();
    rtl::Variant GetID();
    bool GetBloqueada();
    std::string GetMotivo();
    rtl::Currency GetSaldo();
    bool GetPermiteSaldoNegativo();
    bool GetCheck_Limite();

    // The balance rules of a new balance (the limit message quotes the
    // balance the main query holds).
    void ValidarSaldo(rtl::Currency novoSaldo);
    // Cents, an exact tie to the even cent.
    static rtl::Currency ArredondarCentavos(rtl::Currency valor);

private:
    void Montar();
    bool AbrirCom(const std::string& where);
};

// The process-wide accounts object (made and freed by the start-up sequence).
std::unique_ptr<TContas>& ProcessoContas();

}  // namespace brevanto
