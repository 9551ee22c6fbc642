#pragma once
// Customer store credit, held per CPF or CNPJ (digits only): one balance row in
// "creditos" with the signed entries of "creditos_lanc" that make it, and the
// refund authorisations of "creditos_autz". TCreditos works in the transaction
// it is given and never commits; balance changes are relative, so stations
// posting to the same CPF at once lose no update.
//
// The balance of a CPF/CNPJ is always the sum of its entries: an entry can be
// reversed once, a reversal cannot be reversed, and deleting an entry (with
// its reversal) takes its amounts out of the balance.
#include <cstdint>
#include <memory>
#include <string>

#include "db/Run.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

class IConsulta;

class ICreditos {
public:
    virtual ~ICreditos() = default;
    // Uses credit (a negative entry); returns the new entry's id.
    virtual std::int32_t BaixarCredito(const std::string& cpfCnpj, const std::string& codOp, double valor,
                                       rtl::TDateTime dataHora, const rtl::Variant& notaId,
                                       const rtl::Variant& ressarcimentoId, const rtl::Variant& pedidoId,
                                       const rtl::Variant& recebimentoId) = 0;
    // Posts credit (a positive entry); returns the new entry's id.
    virtual std::int32_t LancarCredito(const std::string& cpfCnpj, const std::string& codOp, double valor,
                                       double valorRessarcivel, rtl::TDateTime dataHora,
                                       const rtl::Variant& devolucaoId, const rtl::Variant& adiantamentoId,
                                       const rtl::Variant& recebimentoId) = 0;
    virtual double GetSaldoAtual(const std::string& cpfCnpj) = 0;
    virtual double GetSaldoAtualCliente(const rtl::Variant& clienteId) = 0;
    virtual double GetSaldoRessarcivel(const std::string& cpfCnpj) = 0;
    virtual double GetSaldoRessarcivelCliente(const rtl::Variant& clienteId) = 0;
    // The balance at the end of that day.
    virtual double GetSaldoNaData(const std::string& cpfCnpj, rtl::TDateTime data) = 0;
    virtual bool GetSaldosCliente(const rtl::Variant& clienteId, double& saldo, double& ressarcivel) = 0;
    virtual bool GetSaldos(const std::string& cpfCnpj, double& saldo, double& ressarcivel) = 0;
    // The entries of the period (unopened query object, in the service's transaction).
    virtual std::shared_ptr<IConsulta> GetHistorico(const std::string& cpfCnpj, bool decrescente,
                                                    rtl::TDateTime dataInicial, rtl::TDateTime dataFinal) = 0;
    // Refund against an authorisation; returns the new entry's id. The caller
    // must roll back when it raises.
    virtual std::int32_t EfetuarPagamento(const std::string& cpfCnpj, const std::string& codigoAutorizacao,
                                          const std::string& codOp, double valor) = 0;
    // Reverses an entry (code "21"); returns the reversal's id.
    virtual std::int32_t EstornarLancamento(std::int32_t lancamentoId, bool forcar) = 0;
    // Deletes an entry and its reversal, taking their amounts out of the balance.
    virtual void ExcluirLancamento(std::int32_t lancamentoId) = 0;
};

class TCreditos final : public ICreditos {
public:
    // Both must outlive the service.
    TCreditos(db::Database& database, db::Transaction& transacao);
    static std::shared_ptr<ICreditos> Create(db::Database& database, db::Transaction& transacao);

    std::int32_t BaixarCredito(const std::string& cpfCnpj, const std::string& codOp, double valor,
                               rtl::TDateTime dataHora, const rtl::Variant& notaId, const rtl::Variant& ressarcimentoId,
                               const rtl::Variant& pedidoId, const rtl::Variant& recebimentoId) override;
    std::int32_t LancarCredito(const std::string& cpfCnpj, const std::string& codOp, double valor,
                               double valorRessarcivel, rtl::TDateTime dataHora, const rtl::Variant& devolucaoId,
                               const rtl::Variant& adiantamentoId, const rtl::Variant& recebimentoId) override;
    double GetSaldoAtual(const std::string& cpfCnpj) override;
    double GetSaldoAtualCliente(const rtl::Variant& clienteId) override;
    double GetSaldoRessarcivel(const std::string& cpfCnpj) override;
    double GetSaldoRessarcivelCliente(const rtl::Variant& clienteId) override;
    double GetSaldoNaData(const std::string& cpfCnpj, rtl::TDateTime data) override;
    bool GetSaldosCliente(const rtl::Variant& clienteId, double& saldo, double& ressarcivel) override;
    bool GetSaldos(const std::string& cpfCnpj, double& saldo, double& ressarcivel) override;
    std::shared_ptr<IConsulta> GetHistorico(const std::string& cpfCnpj, bool decrescente, rtl::TDateTime dataInicial,
                                            rtl::TDateTime dataFinal) override;
    std::int32_t EfetuarPagamento(const std::string& cpfCnpj, const std::string& codigoAutorizacao,
                                  const std::string& codOp, double valor) override;
    std::int32_t EstornarLancamento(std::int32_t lancamentoId, bool forcar) override;
    void ExcluirLancamento(std::int32_t lancamentoId) override;

    // The digits of a CPF/CNPJ; raises core::EArgumentoInvalido "CPF/CNPJ
    // inválido" unless there are 11 or 14 of them.
    static std::string Normalizar(const std::string& cpfCnpj);

private:
    std::int32_t NovoLancamentoId();
    // The balance row moves by the amounts (negative ones take from it).
    void MoverSaldo(std::int32_t creditoId, double valor, double ressarcivel);
    // A new entry with the columns every entry has and the entry's own ones;
    // returns its id.
    std::int32_t InserirLancamento(std::int32_t creditoId, const std::string& codOp, rtl::TDateTime dhLanc,
                                   double valor, db::NamedValues proprias);
    db::Database& database_;
    db::Transaction& transacao_;
};

}  // namespace brevanto
