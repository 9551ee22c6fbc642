#pragma once
// What the program-level tests of the windows share: the real program started
// through its own main routine on a fresh demo database (the station settings
// beside the executable), the logon played through its widgets, a step run
// with the main window once it shows, values read and written by an
// attachment of the test's own, and screenshots of windows at 1366x768 into
// $RODERAD_CAPTURAS when it is set.
#include "db/Firebird.h"
#include "db/Run.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "brevanto/uLocalConfig.h"
#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "ov_api/uUtils.h"
#include "roderad/fmMain.h"
#include "support/support/TestDatabase.h"
#include "support/ui/ScriptedDialogService.h"

namespace janelas_teste {

class ProgramaJanelasTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // No printer on these stations.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        dbcreate::GenerateDemoData(*d, 1);
    }

protected:
    void TearDown() override {
        std::filesystem::remove(Arquivo());
        brevanto::LiberarLocalConfig();
    }
    static std::string Arquivo() { return core::IncludeBackslash(core::GetExeDir()) + "bv_config.ini"; }
    static void EscreverConfig() {
        std::string usuario, senha;
        for (const std::string& linha : testsupport::ConnectionParams()) {
            const auto eq = linha.find('=');
            if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
            if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
        }
        std::ofstream out(Arquivo(), std::ios::binary);
        out << "[Data Location]\nservername=localhost\nbrevanto=" << Db().Path() << "\nuser_name=" << usuario
            << "\npassword=" << senha << "\n[Estacao]\nID=1\n";
    }
    static void Logon(ui::test::ScriptedDialogs& dialogos, const std::string& codigo, const std::string& senha) {
        dialogos.ExpectDialog("frmDlgLogon", [codigo, senha](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
            d.edtCodigo->setFocus();
            d.edtCodigo->SetText(codigo);
            d.edtSenha->setFocus();
            d.edtSenha->setText(QString::fromStdString(senha));
            d.btnOk->Click();
        });
    }
    // Runs the program as this user; `passo` runs with the main window once
    // it shows, and the main window is closed after it (unless it closed it).
    static int Rodar(ui::test::ScriptedDialogs& dialogos, const std::string& codigo, const std::string& senha,
                     std::function<void(roderad::TfrmMain&)> passo) {
        EscreverConfig();
        Logon(dialogos, codigo, senha);
        roderad::TOpcoesPrograma opcoes;
        opcoes.aoMostrarPrincipal = [passo](roderad::TfrmMain& principal) {
            QTimer::singleShot(0, &principal, [&principal, passo] {
                principal.showNormal();
                principal.resize(1366, 768);
                QApplication::setActiveWindow(&principal);
                passo(principal);
                if (principal.isVisible()) principal.close();
                // A window that refused to close would keep the program running.
                if (principal.isVisible()) {
                    ADD_FAILURE() << "the main window did not close";
                    QCoreApplication::exit(0);
                }
            });
        };
        static char nome[] = "roderad";
        static char* argv[] = {nome, nullptr};
        int argc = 1;
        return roderad::ExecutarPrograma(argc, argv, std::move(opcoes));
    }
    static rtl::Variant Valor(const std::string& sql, db::NamedValues valores = {}) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        rtl::Variant v = db::ReadValue(*d, tx, sql, std::move(valores));
        tx.Commit();
        return v;
    }
    static void Executar(const std::string& sql, db::NamedValues valores = {}) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        db::Statement st(*d, tx, sql);
        for (auto& [nome, valor] : valores) st.SetParam(nome, valor);
        st.Execute();
        tx.Commit();
    }
    // A copy of the order for another company ("02"), under the same type and
    // number, with another customer name: its id.
    static std::int32_t CopiarParaOutraEmpresa(std::int32_t id, const std::string& nomeCliente) {
        const std::int32_t novo = Valor("select gen_id(roderad_idgen, 1) from rdb$database").AsInteger();
        Executar(
            "insert into roderad (id, numero, tipo, status, acodempresa, estacao_id, acodusuario, cliente_id, "
            "nomecliente, vendedor_id, dataemissao, validade, formapgto, valorpedido, nvalorbruto, nvalordescit, "
            "peso_bruto, peso_liq, tiponota, tipo_entrega, lfaturado, limpresso, bloqueado, modify) select :novo, "
            "numero, tipo, status, '02', estacao_id, acodusuario, cliente_id, :nome, vendedor_id, dataemissao, "
            "validade, formapgto, valorpedido, nvalorbruto, nvalordescit, peso_bruto, peso_liq, tiponota, "
            "tipo_entrega, lfaturado, limpresso, 'F', 0 from roderad where id = :id",
            {{"novo", novo}, {"nome", nomeCliente}, {"id", id}});
        Executar(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, descricao, qtde, valorunit, "
            "desconto, vr_desconto, status, aunidade, datainclusao, quant_atend, nunid_trans, qtde_decimais_qtde, "
            "qtde_decimais_valorunit) select :novo, item_id, '02', produto_id, descricao, qtde, valorunit, desconto, "
            "vr_desconto, status, aunidade, datainclusao, quant_atend, nunid_trans, qtde_decimais_qtde, "
            "qtde_decimais_valorunit from itemspedido where pedido_id = :id",
            {{"novo", novo}, {"id", id}});
        return novo;
    }
    // The screenshot of a window into $RODERAD_CAPTURAS (nothing when unset).
    static void Capturar(QWidget& janela, const QString& nome) {
        const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS");
        if (pasta.isEmpty()) return;
        std::filesystem::create_directories(pasta.toStdString());
        janela.grab().save(pasta + "/" + nome + ".png");
    }
    // The document windows of the main window whose content is of type T.
    template <typename T>
    static T* Janela(roderad::TfrmMain& principal) {
        for (QMdiSubWindow* s : principal.mdiArea->subWindowList())
            if (auto* j = qobject_cast<T*>(s->widget())) return j;
        return nullptr;
    }
    // Types into a box as the user does.
    static void Digitar(QWidget* campo, const QString& texto) {
        campo->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
        QTest::keyClicks(campo, texto);
    }
};

}  // namespace janelas_teste
