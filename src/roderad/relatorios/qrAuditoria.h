#pragma once
// TqrAuditoria: every stock movement of one product in one company over a
// period, grouped by stock sector, with the running balance of each movement,
// the entries and exits of each sector and, when the period reaches today, the
// comparison of the expected stock with the stock recorded now (free, reserved
// and blocked). The rows come from the selectable procedure
// sp_get_auditoria_estoque of the database the caller gives, through the
// report's read-only transaction on it.
//
// The sector heading is printed again at the top of each further page of the
// sector; each printing of it restarts the partial sums from the stock before
// the movement about to print, so the expected stock of the sector's totals is
// that page's previous quantity plus that page's entries less its exits (the
// balance after the sector's last movement), while the totals line shows the
// entries and exits of the whole sector.
#include <memory>
#include <string>

#include "qrGenerico.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace roderad {

class TqrAuditoria : public TqrGenHeader {
public:
    explicit TqrAuditoria(TAmbienteRelatorio ambiente);
    ~TqrAuditoria() override;

    double EstoqueInicial = 0;
    double EntradasParciais = 0;
    double SaidasParciais = 0;
    double EntradasSetor = 0;
    double SaidasSetor = 0;

    report::TQRChildBand& ChildBand1;
    report::TQRLabel& qrlPeriodo;
    report::TQRGroup& qrgSetor;
    report::TQRLabel& qrlEstoqInicial;
    report::TQRBand& qrbDetail;
    report::TQRBand& qrbSumario;
    report::TQRLabel& qrlTotalEntradas;
    report::TQRLabel& qrlTotalSaidas;
    report::TQRLabel& qrlTotalEsperado;
    report::TQRChildBand& qrbComparativo;
    report::TQRLabel& qrlEsperado;
    report::TQRLabel& qrlAtual;
    report::TQRLabel& qrlReservado;
    report::TQRLabel& qrlBloqueado;
    report::TQRLabel& qrlDiferenca;

    // Builds the report for the period (see Executar) without showing it: the
    // caller prepares, previews or prints it. A blank product code raises
    // core::EValidationError "O código do produto não foi informado." before
    // anything is created.
    static std::unique_ptr<TqrAuditoria> Criar(const TAmbienteRelatorio& ambiente, const rtl::Variant& dataIni,
                                               const rtl::Variant& dataFin, const std::string& codProduto,
                                               const std::string& codEmpresa, bool desdeImplantacao);

    // The start is the product's first movement in the company when
    // desdeImplantacao is set or dataIni is null, otherwise dataIni's day; the
    // end is the last instant of dataFin's day, or of today when it is null.
    // Shows the modal preview (preview) or prints with the engine's progress,
    // then frees the report, also on failure.
    static void Executar(const TAmbienteRelatorio& ambiente, const rtl::Variant& dataIni, const rtl::Variant& dataFin,
                         const std::string& codProduto, const std::string& codEmpresa, bool desdeImplantacao,
                         bool preview);

    // "###,##0.###" followed by the unit.
    static std::string Quantidade(double valor, const std::string& unidade, bool espaco);

protected:
    void qrGenericoBeforePrint(bool& imprimir) override;

private:
    std::string Unidade() const;
    double Campo(const char* nome) const;
};

// The product search's stock audit: the whole history of the product in the
// company, in the preview.
void ExibirAuditoriaEstoque(const TAmbienteRelatorio& ambiente, const std::string& codProduto,
                            const std::string& codEmpresa);

}  // namespace roderad
