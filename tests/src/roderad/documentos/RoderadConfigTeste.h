#pragma once
// The order-document settings' tests: the documents' database (company 01),
// the settings rows cleared after each test, picture files in a temporary
// folder, the settings' rules over this fixture's connection.
#include <fstream>
#include <string>

#include "PedidoDocumentoTeste.h"
#include "roderad/documentos/uRoderadConfig.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

#include <QDir>
#include <QTemporaryDir>

namespace roderad::test {

class RoderadConfigTest : public test::DocumentosTest {
protected:
    void SetUp() override { ui::test::EnsureApplication(); }
    void TearDown() override {
        ExecutarFora("delete from RODERAD_CONFIG");
        DocumentosTest::TearDown();
    }
    std::string Arquivo(const std::string& nome, const std::string& bytes) {
        const std::string a = dir_.filePath(QString::fromStdString(nome)).toStdString();
        std::ofstream(a, std::ios::binary) << bytes;
        return a;
    }
    // The program's surroundings (this fixture's connection, company "01").
    static TRoderadConfig Regras() { return TRoderadConfig(TAmbienteRoderadConfig::Padrao(teste::ContextoDoTeste())); }
    static std::string Lido(const std::string& tipo, const TRoderadConfig& regras = Regras()) {
        std::string bmp;
        return regras.LerImagemRodape(tipo, bmp) ? bmp : std::string("<nenhuma>");
    }
    QTemporaryDir dir_;
};

}  // namespace roderad::test
