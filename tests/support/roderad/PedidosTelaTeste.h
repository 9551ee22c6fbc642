#pragma once
// Shared by the screen tests of the order dialogs that work on stored orders:
// the order fixture (fresh database, process-wide connection, company "01",
// logged user 7, customers and products) with a station settings file of its
// own and the search dialogs' layout files in a temporary folder.
#include "brevanto/qvIBQuery.h"
#include "src/brevanto/ConfigTeste.h"
#include "src/brevanto/PedidosTeste.h"

#include <fstream>

#include "brevanto/uLocalConfig.h"
#include "forms/fmDlgPesquisa.h"
#include "support/ui/QtTestApp.h"

namespace roderad::teste {

class PedidosTelaTest : public brevanto::teste::PedidosTest {
public:
    void SetUp() override {
        ui::test::EnsureApplication();
        brevanto::ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
        std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout(pasta.Caminho());
    }
    void TearDown() override {
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout("");
        PedidosTest::TearDown();
    }

    brevanto::teste::PastaTemp pasta;
};

}  // namespace roderad::teste
