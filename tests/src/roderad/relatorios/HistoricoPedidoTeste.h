#pragma once
// The order-history report's tests: the report's texts by band and control, a
// preview that keeps what it was shown, and the orders and history lines of
// the database (users 91 ANA and 5 BETO) with a station settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/QuickRep.h"
#include "report/Render.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "src/brevanto/ConfigTeste.h"
#include "src/brevanto/PedidosTeste.h"
#include "support/ui/QtTestApp.h"

namespace roderad::teste {

// The texts of a control of a band, page after page, without trailing blanks.
inline std::vector<std::string> TextosHistorico(const report::TPageModel& m, const std::string& banda,
                                                const std::string& controle) {
    std::vector<std::string> r;
    for (int p = 1; p <= m.PageCount(); ++p)
        for (const auto* i : m.ItemsOf(p, banda, controle)) r.push_back(rtl::TrimRight(i->Text));
    return r;
}

class PreviewGuardado : public report::TQRPreviewInterface {
public:
    int chamadas = 0;
    std::vector<std::string> status;
    void Show(report::TQRPrinter& p) override { ShowModal(p); }
    void ShowModal(report::TQRPrinter& p) override {
        ++chamadas;
        status = TextosHistorico(*p.Pages(), "qrbDetail", "qrdbDescStatus");
    }
};

class HistoricoPedidoReportTest : public brevanto::teste::PedidosTest {
public:
    static void SetUpTestSuite() {
        PedidosTest::SetUpTestSuite();
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario) values (91, 'ANA')");
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario) values (5, 'BETO')");
    }

protected:
    brevanto::teste::PastaTemp pasta;

    void SetUp() override {
        ui::test::EnsureApplication();
        brevanto::teste::UsarConfigLocal(pasta, "");
    }
    void TearDown() override {
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal.clear();
        PedidosTest::TearDown();
    }
    static int Pedido(int numero, const std::string& tipo) {
        brevanto::teste::TPedidoTeste p;
        p.numero = numero;
        p.tipo = tipo;
        p.status = "P";
        p.itens = {{"P0005", 1, 10}};
        p.reservar = false;
        return CriarPedido(p);
    }
    static void Linha(int pedidoId, const char* quando, const char* status, int usuario, const std::string& nota) {
        ExecutarFora(rtl::Format(
            "insert into roderad_hist (pedido_id, data_hora, observacoes, status, usuario_id) values (%d, '%s', "
            "'%s', '%s', %d)",
            pedidoId, quando, nota.c_str(), status, usuario));
    }
};

}  // namespace roderad::teste
