#include "fmDlgSenhaVendedor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <map>

#include "CustomEdit.h"
#include "qvButton.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

struct Vendas {
    std::map<int, std::pair<std::string, std::string>> rows;
    std::vector<std::pair<int, std::string>> log;
};

class FakeVendedores final : public forms::IVendedoresSenha {
public:
    explicit FakeVendedores(Vendas& v) : v_(v) {}
    std::optional<forms::TVendedorEncontrado> Localizar(std::int32_t c) override {
        if (!v_.rows.count(c)) return std::nullopt;
        return forms::TVendedorEncontrado{c, v_.rows[c].first};
    }
    bool ConferirSenha(std::int32_t c, const std::string& s) override {
        return v_.rows.count(c) && v_.rows[c].second == s;
    }
    void GravarSenha(std::int32_t c, const std::string& s) override { v_.rows[c].second = s; }
    void RegistrarLog(std::uint8_t t, const std::string& s) override { v_.log.emplace_back(t, s); }

private:
    Vendas& v_;
};

const char* const kNaoConfere =
    "Senha não confere. Por favor, verifique se está digitando corretamente e tente novamente";

class SenhaVendedorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        vendas.rows[5] = {"CARLOS", "abc"};
        vendas.rows[6] = {"DORA", ""};
        old = forms::SetFabricaVendedores([this] { return std::make_unique<FakeVendedores>(vendas); });
        forms::TRetardoFalhas::SetEsperaPadrao([](int) {});
    }
    void TearDown() override { forms::SetFabricaVendedores(old); }
    Vendas vendas;
    forms::TFabricaVendedores old;
};

}  // namespace

TEST_F(SenhaVendedorTest, OrderPasswordGivesThePauseOrZero) {
    FakeVendedores v(vendas);
    struct Case {
        bool marcado;
        int indice;
        int esperado;
    } cases[] = {{true, 1, 30000}, {true, 7, 3600000}, {false, 3, 0}};
    for (const auto& c : cases) {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgSetPwdPedido", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgSetPwdPedido&>(dlg);
            EXPECT_EQ(d.edtNomeVendedor->text().toStdString(), "CARLOS");
            EXPECT_TRUE(d.chkProtecao->isChecked());
            EXPECT_EQ(d.cboTempoPausaProtecao->currentText().toStdString(), "30 segundos");
            d.chkProtecao->setChecked(c.marcado);
            d.cboTempoPausaProtecao->setCurrentIndex(c.indice);
            d.edtSenha->setText("ABC");
            d.btnOk->Click();
            EXPECT_TRUE(d.isVisible());
            d.edtSenha->setText("abc");
            d.btnOk->Click();
        });
        dialogs.ExpectMessage(ui::MsgIcon::Warning, "Senha do Vendedor", kNaoConfere);
        std::shared_ptr<core::IBundle> r;
        ASSERT_TRUE(forms::TfrmDlgSetPwdPedido::SolicitarSenha(v, 5, r));
        EXPECT_EQ(r->GetInteger("tempo_liberacao_senha"), c.esperado);
    }
}

TEST_F(SenhaVendedorTest, AskCodeAndPasswordReturnsTheCheckedSalesperson) {
    int codigo = -1;
    std::string nome = "x";
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPedeSenhaVendedor", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPedeSenhaVendedor&>(dlg);
        d.edtCodVendedor->SetText("9");
        d.edtSenha->setFocus();   // not registered
        d.edtCodVendedor->setFocus();
        d.edtCodVendedor->SetText("6");
        QTest::keyClick(d.edtCodVendedor, Qt::Key_Return, Qt::ControlModifier);   // empty stored password
    });
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, ui::ApplicationTitle(), "Registro não localizado");
    ASSERT_TRUE(forms::TfrmDlgPedeSenhaVendedor::Executar(codigo, nome));
    EXPECT_EQ(codigo, 6);
    EXPECT_EQ(nome, "DORA");
}

TEST_F(SenhaVendedorTest, ChangeLogsAFailureAndTheChange) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgAlteracaoSenhaVendedor", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgAlteracaoSenhaVendedor&>(dlg);
        EXPECT_FALSE(d.btnOk->isEnabled());
        d.edtCodVendedor->setFocus();
        d.edtCodVendedor->SetText("8");
        QTest::keyClick(d.edtCodVendedor, Qt::Key_Tab);
        EXPECT_EQ(d.edtNomeVendedor->text().toStdString(), "(NAO CADASTRADO)");
        d.edtCodVendedor->setFocus();
        d.edtCodVendedor->SetText("5");
        QTest::keyClick(d.edtCodVendedor, Qt::Key_Tab);
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.edtSenhaAnterior->setText("zzz");
        d.btnOk->Click();
        d.edtSenhaAnterior->setText("abc");
        d.edtNovaSenha->setText("nova");
        d.edtConfirmacao->setText("Nova");
        d.btnOk->Click();
        d.edtConfirmacao->setText("nova");
        d.btnOk->Click();
    });
    dialogs
        .ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha",
                       "Senha anterior não confere. Tente novamente ou contate o administrador")
        .ExpectMessage(ui::MsgIcon::Warning, "Alteração de senha",
                       "Nova senha e a confirmação não conferem. Verifique se a tecla CAPSLOCK está ativada por engano "
                       "e tente novamente");
    ASSERT_TRUE(forms::TfrmDlgAlteracaoSenhaVendedor::Executar());
    EXPECT_EQ(vendas.rows[5].second, "nova");
    ASSERT_EQ(vendas.log.size(), 2u);
    EXPECT_EQ(vendas.log[0].first, 1);
    EXPECT_EQ(vendas.log[1], (std::pair<int, std::string>{4, "Senha do vendedor 005-CARLOS alterada"}));
}
