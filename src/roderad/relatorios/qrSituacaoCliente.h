#pragma once
// TqrSituacaoCliente: one customer's situation as a text report of ten
// sections (registration data, account, receivables summary, financial-
// situation counters, four-month average, largest and smallest purchase,
// purchase history, purchases by payment form, overdue receivables, pending
// orders), composed from queries each time the report is laid out.
//
// Sections 3, 4 and 9 print only for users holding "ABA_FINAC_STCLI", section
// 8 only with "ABA_CP_FP_STCLI"; without "VER_FONECEL_CLI" the phone, fax and
// mobile values are left blank, as the customer-situation dialog hides them.
// The section queries run on the database and transaction the surroundings
// give (the master row on the report's read-only transaction on that
// database); the clock (rtl::Now) picks the four months.
#include <memory>
#include <string>
#include <vector>

#include "qrCustomRelatorioTextual.h"
#include "uAmbienteSituacaoCliente.h"

namespace core {
class TPermissoes;
}

namespace roderad {

class TqrSituacaoCliente : public TqrCustomRelatorioTextual {
public:
    explicit TqrSituacaoCliente(TAmbienteSituacaoCliente ambiente);
    ~TqrSituacaoCliente() override;

    int CodCliente = 0;
    // The rights the sections follow; at construction, the surroundings'
    // (none: no financial section, no phone numbers).
    const core::TPermissoes* Permissoes = nullptr;

    // Creates the report, sets the customer and the title "SITUAÇÃO DO
    // CLIENTE", shows the modal preview and frees it, also on failure.
    static void Executar(const TAmbienteSituacaoCliente& ambiente, int codCliente);

    // The lines of the report as MontarTexto composes them. A customer that is
    // not registered raises core::ERecNotFoundError "Cliente não localizado ou
    // não cadastrado.".
    std::vector<std::string> Linhas();

    // How many documents the purchase history lists (the surroundings').
    int LimiteHistorico() const { return a_.limiteHistorico; }

protected:
    void MontarTexto() override;
    void qrGenericoBeforePrint(bool& imprimir) override;

private:
    TAmbienteSituacaoCliente a_;

    bool Pode(const char* chave) const;
    void DadosCliente(std::vector<std::string>& l);
    void DadosConta(std::vector<std::string>& l);
    void ResumoTitulos(std::vector<std::string>& l);
    void SituacaoFinanceira(std::vector<std::string>& l);
    void MediaQuatroMeses(std::vector<std::string>& l);
    void MaiorMenor(std::vector<std::string>& l);
    void Historico(std::vector<std::string>& l);
    void ComprasPorForma(std::vector<std::string>& l);
    void TitulosEmAtraso(std::vector<std::string>& l);
    void PedidosPendentes(std::vector<std::string>& l);
};

}  // namespace roderad
