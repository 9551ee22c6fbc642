// The stock-across-stores block and dialog over fake store servers.
#include "forms/frEstoqueLojas.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

#include "brevanto/uConsultaEstoqueLojasIntf.h"
#include "ov_api/uExceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DBGridModel.h"
#include "ui/dmImageLists.h"

namespace {

using brevanto::IConsultaEstoqueLojasModel;

// What the fake stores answer; shared with the test, which plays the servers.
struct Lojas {
    std::vector<std::string> remotas;  // names of the remote stores
    // Figure for this store; the remote ones come later through Responder.
    double estoqueLocal = 5;
    bool destruido = false;
    // The model in use, owned by the frame that asked for it. It lets a test answer for the
    // stores, and is null once the model is destroyed.
    class Fake* vivo = nullptr;
};

// Stands in for the model that queries the stores, but without threads or network: Consultar lays
// out the rows and fires the first events, then each remote row stays pending until the test calls
// Responder. The events run inside these calls, so the frame is up to date when they return.
class Fake : public IConsultaEstoqueLojasModel {
public:
    explicit Fake(Lojas& l) : lojas_(l) {
        lojas_.vivo = this;
        cds_.AddField("ID", db::ftInteger);
        cds_.AddField("NOME_EMPRESA", db::ftString, 60);
        cds_.AddField("NESTOQATUAL", db::ftFloat);
        cds_.AddField("COD_STATUS", db::ftInteger);
        cds_.AddField("DESC_STATUS", db::ftString, 30);
        cds_.AddField("NPRECOVENDA", db::ftFloat);
        cds_.AddField("DULT_ATLZ_PRECO", db::ftDateTime);
        cds_.AddField("DULTIMACOMPRA", db::ftDateTime);
        cds_.AddField("MOTIVO", db::ftString, 200);
        cds_.CreateDataSet();
    }
    // The event is fired on purpose from the destructor, with the dataset still whole. An owner
    // going away must have let go of its handler by then, or it would be called half destroyed.
    ~Fake() override {
        lojas_.destruido = true;
        lojas_.vivo = nullptr;
        // A late answer arriving while the model goes away.
        if (alteracao_) alteracao_(*this);
    }
    // Row 0 is this store, answered at once with status 3; the remote ones take ids from 1 and
    // status 2, with no figure. The pending count is set before any event, because the handlers
    // may ask for Consultando and Progresso. With no remote store the end comes at once.
    void Consultar(const std::string& codigo) override {
        Limpar();
        codigo_ = codigo;
        Linha(0, "Esta Loja", lojas_.estoqueLocal, 3);
        int id = 1;
        for (const auto& n : lojas_.remotas) Linha(id++, n, -1, 2);
        pendentes_ = static_cast<int>(lojas_.remotas.size());
        if (inicio_) inicio_(*this);
        if (alteracao_) alteracao_(*this);
        if (pendentes_ == 0 && fim_) fim_(*this);
    }
    // A remote store answers (estoque < 0: unreachable, no figure, the reason given).
    void Responder(int id, double estoque, const std::string& motivo = "Não foi possível conectar ao servidor") {
        // Expects an id given out by Consultar, and one answer for each, since the pending count
        // goes down at every call.
        cds_.Locate("ID", rtl::Variant(id));
        cds_.Edit();
        if (estoque < 0) {
            // Cleared, not set to zero, so that an unreachable store can't be taken for one
            // without stock.
            cds_.FieldByName("NESTOQATUAL").Clear();
            cds_.FieldByName("MOTIVO").SetAsString(motivo);
        } else {
            cds_.FieldByName("NESTOQATUAL").SetAsFloat(estoque);
        }
        cds_.FieldByName("COD_STATUS").SetAsInteger(estoque < 0 ? 1 : 3);
        cds_.Post();
        // The -1 of an unreachable store must not lower the total.
        if (estoque > 0) remoto_ += estoque;
        --pendentes_;
        // The change is told before the end, so the last store's row is shown before the query is
        // closed.
        if (alteracao_) alteracao_(*this);
        if (pendentes_ == 0 && fim_) fim_(*this);
    }
    db::TDataSet& Dados() override { return cds_; }
    void SetOnAlteracao(TEvento e) override { alteracao_ = std::move(e); }
    void SetOnInicio(TEvento e) override { inicio_ = std::move(e); }
    void SetOnFim(TEvento e) override { fim_ = std::move(e); }
    std::string CodigoProduto() const override { return codigo_; }
    std::string Descricao() const override { return codigo_.empty() ? "" : "PARAFUSO"; }
    std::string Referencia() const override { return codigo_.empty() ? "" : "PX-10"; }
    std::string CodigoBarras() const override { return codigo_.empty() ? "" : "7891"; }
    bool Consultando() const override { return pendentes_ > 0; }
    // This store counts as answered from the start: with two remote ones it goes 1, 2, 3.
    int Progresso() const override { return 1 + static_cast<int>(lojas_.remotas.size()) - pendentes_; }
    double EstoqueTotal() const override { return lojas_.estoqueLocal + remoto_; }
    int QuantidadeLojas() const override { return cds_.RecordCount(); }
    // Also clears the sum of the remote stores, or a second query would add to the figures of the
    // first.
    void Limpar() override {
        cds_.EmptyDataSet();
        codigo_.clear();
        remoto_ = 0;
        pendentes_ = 0;
    }

private:
    void Linha(int id, const std::string& nome, double estoque, int status) {
        cds_.Append();
        cds_.FieldByName("ID").SetAsInteger(id);
        cds_.FieldByName("NOME_EMPRESA").SetAsString(nome);
        // A negative figure means not known yet, and the field stays null.
        if (estoque >= 0) cds_.FieldByName("NESTOQATUAL").SetAsFloat(estoque);
        cds_.FieldByName("COD_STATUS").SetAsInteger(status);
        cds_.FieldByName("DESC_STATUS").SetAsString(status == 2 ? "Consultando" : "Concluído");
        cds_.FieldByName("NPRECOVENDA").SetAsFloat(2.5);
        cds_.Post();
    }
    Lojas& lojas_;
    db::TClientDataSet cds_{"cdsEstoque"};
    std::string codigo_;
    double remoto_ = 0;
    int pendentes_ = 0;
    TEvento alteracao_, inicio_, fim_;
};

class EstoqueLojasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        // Each frame gets a model of its own from this factory, all reading the fixture's Lojas.
        brevanto::RegistrarConsultaEstoqueLojasModel([this] { return std::make_unique<Fake>(lojas); });
    }
    // The factory holds this fixture's address, so it is removed before the fixture goes away.
    void TearDown() override { brevanto::RegistrarConsultaEstoqueLojasModel(nullptr); }
    Lojas lojas;
};

TEST_F(EstoqueLojasTest, OnlyThisStoreWhenNoRemoteStoreIsRegistered) {
    forms::TfmeEstoqueLojas f;
    f.ConsultarProduto("000001");
    ASSERT_EQ(f.GridModel().rowCount(), 1);
    EXPECT_EQ(f.GridModel().CellText(0, 0), "Esta Loja");
    EXPECT_TRUE(f.LinhaEstaLoja(0));
    EXPECT_FALSE(f.LinhaDestacada(0));
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "5");
    EXPECT_EQ(f.edtCodigo->text().toStdString(), "000001");
    EXPECT_EQ(f.edtReferencia->text().toStdString(), "PX-10");
    EXPECT_EQ(f.gauProgress->value(), 0) << "reset when no store is pending";
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        f.grab().save(capturas + "/frEstoqueLojas.png");
}

// The stock starts at 5; the first answer, 7, makes 12, and the second, unreachable, leaves it at
// 12. The cursor shows waiting until that last answer, whether or not it brought a figure.
TEST_F(EstoqueLojasTest, RemoteRowsAreSilverUntilTheyAnswerAndUnreachableCountsZero) {
    lojas.remotas = {"LOJA CENTRO", "LOJA NORTE"};
    forms::TfmeEstoqueLojas f;
    f.ConsultarProduto("000001");
    ASSERT_EQ(f.GridModel().rowCount(), 3);
    EXPECT_EQ(f.gauProgress->maximum(), 3);
    EXPECT_TRUE(f.LinhaDestacada(1));
    EXPECT_TRUE(f.LinhaDestacada(2));
    EXPECT_EQ(f.dbgEstoque->cursor().shape(), Qt::WaitCursor);
    lojas.vivo->Responder(1, 7);
    EXPECT_FALSE(f.LinhaDestacada(1));
    EXPECT_FALSE(f.LinhaEstaLoja(1));
    // One for this store and one for LOJA CENTRO, out of a maximum of 3.
    EXPECT_EQ(f.gauProgress->value(), 2);
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "12");
    lojas.vivo->Responder(2, -1);
    EXPECT_TRUE(f.LinhaDestacada(2)) << "unreachable stays silver";
    EXPECT_EQ(f.GridModel().CellText(2, 2), "") << "no figure, not a zero stock";
    EXPECT_EQ(f.GridModel().CellText(2, 6), "Não foi possível conectar ao servidor");
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "12");
    EXPECT_EQ(f.dbgEstoque->cursor().shape(), Qt::ArrowCursor);
    f.Limpar();
    EXPECT_EQ(f.GridModel().rowCount(), 0);
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "0");
    EXPECT_EQ(f.edtCodigo->text().toStdString(), "");
}

// The grid and its footer write quantities alike, in the program's form.
TEST_F(EstoqueLojasTest, QuantitiesAndTheirTotalAreWrittenWithCommaDecimalsAndDotThousands) {
    lojas.remotas = {"LOJA CENTRO", "LOJA NORTE"};
    // The sums run 3.5, then 94.5 with 91 more, then 1328.75 with 1234.25 more. The last two
    // figures pass a thousand, so they show the dot as well as the comma.
    lojas.estoqueLocal = 3.5;
    forms::TfmeEstoqueLojas f;
    f.ConsultarProduto("000001");
    EXPECT_EQ(f.GridModel().CellText(0, 2), "3,5");
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "3,5");
    lojas.vivo->Responder(1, 91);
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "94,5");
    lojas.vivo->Responder(2, 1234.25);
    EXPECT_EQ(f.GridModel().CellText(2, 2), "1.234,25");
    EXPECT_EQ(f.lblRodapeQtde->text().toStdString(), "1.328,75");
}

TEST_F(EstoqueLojasTest, ClosingTheDialogBeforeEveryStoreAnsweredDropsTheLateAnswers) {
    lojas.remotas = {"LOJA CENTRO"};
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgConEstoqueLojas", [&](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Estoque das lojas");
        auto& d = static_cast<forms::TfrmDlgConEstoqueLojas&>(dlg);
        EXPECT_EQ(d.fmeEstoqueLojas->GridModel().rowCount(), 2);
        // Closes with LOJA CENTRO still pending; the model's destructor then sends the late
        // answer.
        dlg.done(ui::mrCancel);
    });
    forms::TfrmDlgConEstoqueLojas::Consultar("000001");
    EXPECT_TRUE(lojas.destruido) << "the model goes with the dialog, its late answer reaching no frame";
}

TEST_F(EstoqueLojasTest, WithoutARegisteredModelTheFrameCannotBeMade) {
    // Undoes what SetUp registered. The frame has to refuse in its constructor, as it has no model
    // to ask.
    brevanto::RegistrarConsultaEstoqueLojasModel(nullptr);
    EXPECT_THROW(forms::TfmeEstoqueLojas f, core::EOperationError);
}

}  // namespace
