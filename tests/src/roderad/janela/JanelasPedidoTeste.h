#pragma once
// Shared by the order window's tests: the fixture over the products database
// that prepares a station (barcode reading off, in a settings file of this
// process) and a clock at 10/03/2026 10:00, keeps the order windows'
// surroundings the test made (TJanelasPedidoPrograma) and, at the end, frees
// the windows left open and the station's file.
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/uLocalConfig.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/janela/uJanelaPedido.h"
#include "rtl/DateTime.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

namespace roderad::teste {

class JanelasPedidoTest : public brevanto::teste::ProdutosTest {
protected:
    // The station and the clock; `nome` names the station's settings file.
    void PrepararEstacao(const std::string& nome) {
        ui::test::EnsureApplication();
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0); });
        ini_ = (std::filesystem::temp_directory_path() / (nome + "_" + std::to_string(::getpid()) + ".ini")).string();
        std::ofstream(ini_) << "[Dispositivos]\nUsarCodBarras=0\n";
        brevanto::ArquivoConfigLocal = ini_;
        brevanto::LiberarLocalConfig();
    }

    void TearDown() override {
        std::vector<QPointer<TfrmPedido>> janelas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<TfrmPedido*>(w)) janelas.emplace_back(j);
        for (auto& j : janelas) delete j.data();  // windows left open: freed without their closing steps
        programas_.clear();
        rtl::SetClock({});
        std::filesystem::remove(ini_);
        brevanto::LiberarLocalConfig();
    }

    // The order windows' surroundings of the test: the last made opens the
    // windows; each lives to the end of the test, as the windows it opened.
    TJanelasPedidoPrograma& NovoPrograma(TAmbienteJanelaPedido a) {
        programas_.push_back(std::make_unique<TJanelasPedidoPrograma>(ContextoDoTeste(), std::move(a)));
        return *programas_.back();
    }
    TJanelasPedidoPrograma& Programa() { return *programas_.back(); }

    std::string ini_;  // the station's settings file

private:
    std::vector<std::unique_ptr<TJanelasPedidoPrograma>> programas_;
};

}  // namespace roderad::teste
