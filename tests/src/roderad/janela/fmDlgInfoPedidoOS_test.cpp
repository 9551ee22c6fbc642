// The order information window on a real database, offscreen: the header
// boxes, the tab it opens on, the counts and invoiced colours, the cancelled
// rows painted light red, the platform boxes and an order that does not exist.
#include "db/ClientDataSet.h"
#include "db/Firebird.h"

#include "roderad/janela/fmDlgInfoPedidoOS.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

#include "brevanto/uExceptionsApp.h"
#include "roderad/pedido/uInfoPedidoOS.h"
#include "support/roderad/InfoPedidoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DBGridModel.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace roderad::teste {
namespace {

// Gives each test its own connection and transaction to the information database, plus Fundo to
// read the colour a grid paints.
class DlgInfoPedidoOSTest : public InfoPedidoTest {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        banco = Db().Connect();
        tx = std::make_unique<db::Transaction>(*banco);
    }
    void TearDown() override {
        // The transaction was built on the connection, so it must go first.
        tx.reset();
        banco.reset();
    }
    // The colour a grid's delegate paints in the middle of a cell.
    static QColor Fundo(QTableView* grade, int linha, int coluna) {
        // Lets the grid's delegate draw one cell into a small image and reads a pixel back, so the
        // row colour can be checked without showing the grid on a screen.
        QImage img(40, 20, QImage::Format_RGB32);
        // Black is neither of the expected colours, so a cell that paints no background cannot
        // pass as white or light red.
        img.fill(Qt::black);
        QPainter p(&img);
        QStyleOptionViewItem op;
        op.initFrom(grade);
        op.rect = QRect(0, 0, 40, 20);
        // Selection and focus are taken out of the state, because their highlight could cover the
        // row's own colour.
        op.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        grade->itemDelegate()->paint(&p, op, grade->model()->index(linha, coluna));
        // Painting is ended before the image is read.
        p.end();
        return img.pixelColor(2, 2);
    }
    std::unique_ptr<db::Database> banco;
    std::unique_ptr<db::Transaction> tx;
};

TEST_F(DlgInfoPedidoOSTest, MostraOPedido) {
    ui::test::ScriptedDialogs caixas;
    // Set inside the handler and checked after Exibir, so the test cannot pass without the window
    // having opened.
    bool visto = false;
    caixas.ExpectDialog("frmDlgInfoPedidoOS", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmDlgInfoPedidoOS&>(d);
        visto = true;
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Informações gerais sobre o pedido/ordem de serviço");
        EXPECT_EQ(Controle<QTabWidget>(dlg, "pgcInfo")
                      ->tabText(Controle<QTabWidget>(dlg, "pgcInfo")->currentIndex())
                      .toStdString(),
                  "Itens");
        // Joining the captions into one string checks their names, number and order in a single
        // comparison.
        std::string abas;
        for (int k = 0; k < Controle<QTabWidget>(dlg, "pgcInfo")->count(); ++k)
            abas += Controle<QTabWidget>(dlg, "pgcInfo")->tabText(k).toStdString() + ";";
        EXPECT_EQ(abas, "Faturamento (Rom);Veículo;Reservas de estoque;Faturamento (DF);Itens;Histórico;Entrega;");
        EXPECT_EQ(dlg.Caixa("pedido", "numero")->text().toStdString(), "0000000077");  // ten digits, as everywhere else
        EXPECT_EQ(dlg.Caixa("pedido", "tipo")->text().toStdString(), "OS (Pedido)");
        // The amount uses a dot for thousands and a comma for decimals.
        EXPECT_EQ(dlg.Caixa("pedido", "valorpedido")->text().toStdString(), "1.234,50");
        EXPECT_EQ(dlg.Caixa("pedido", "nomecliente")->text().toStdString(), "JOSE");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTemServicos")->text().toStdString(), "Sim");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtQtdeTotal")->text().toStdString(), "2");
        // Products invoiced ("T"): blue; services not ("F"): red.
        EXPECT_EQ(dlg.Caixa("pedido", "descr_lfat")->property("corFaturado").toInt(),
                  static_cast<int>(TCorFaturado::Azul));
        EXPECT_EQ(dlg.Caixa("pedido", "descr_lfat_servicos")->property("corFaturado").toInt(),
                  static_cast<int>(TCorFaturado::Vermelho));
        EXPECT_EQ(dlg.Caixa("veiculo", "modelo")->text().toStdString(), "GOL");
        EXPECT_EQ(dlg.Caixa("docfiscal", "documento")->text().toStdString(), "1001");
        EXPECT_EQ(dlg.Caixa("romaneio", "acodcliente")->text().toStdString(), "000005");
        EXPECT_EQ(dlg.Caixa("entrega", "tempo_decorrido")->text().toStdString(), "01:05:09");
        // Exibir is called with false below, which keeps the platform group hidden;
        // OrdenarPeloTitulo passes true and expects it.
        EXPECT_TRUE(Controle<QGroupBox>(dlg, "grpRendiva")->isHidden());
        EXPECT_EQ(Controle<QPlainTextEdit>(dlg, "memObservacoesHist")->toPlainText().toStdString(), "PEDIDO CRIADO");
        // The cancelled item (second row) on light red, the other on white.
        EXPECT_EQ(Fundo(Controle<QTableView>(dlg, "dbgItensPedidoOS"), 1, 0), QColor(255, 174, 174));
        EXPECT_EQ(Fundo(Controle<QTableView>(dlg, "dbgItensPedidoOS"), 0, 0), QColor(Qt::white));
        EXPECT_EQ(Fundo(Controle<QTableView>(dlg, "dbgItensRom"), 0, 0), QColor(255, 174, 174));
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            dlg.grab().save(capturas + "/TfrmDlgInfoPedidoOS.png");
        // Ends the window, so that Exibir returns to the test.
        d.done(ui::mrOk);
    });
    TfrmDlgInfoPedidoOS::Exibir(*banco, *tx, false, 201);
    EXPECT_TRUE(visto);
}

TEST_F(DlgInfoPedidoOSTest, OrdenarPeloTitulo) {
    // The window is built and filled directly instead of through Exibir, so it stays under the
    // test's control and no modal loop runs.
    TfrmDlgInfoPedidoOS dlg(*banco, *tx, true);
    dlg.Carregar(201);
    // isHidden() tells whether the group itself was hidden. isVisible() would be false here
    // anyway, because the window is never shown.
    EXPECT_FALSE(Controle<QGroupBox>(dlg, "grpRendiva")->isHidden());
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTransacaoIdRendivaEntrega")->text().toStdString(), "555");
    auto* modelo = static_cast<ui::TDBGridModel*>(Controle<QTableView>(dlg, "dbgItensPedidoOS")->model());
    // The field may be listed in upper or lower case, so both spellings are tried; a negative
    // column means not found.
    const int colSubtotal =
        modelo->ColumnOfField("SUBTOTAL") >= 0 ? modelo->ColumnOfField("SUBTOTAL") : modelo->ColumnOfField("subtotal");
    // Without the column the clicks below would mean nothing, so the test stops here.
    ASSERT_GE(colSubtotal, 0);
    const int colItem =
        modelo->ColumnOfField("ITEM_ID") >= 0 ? modelo->ColumnOfField("ITEM_ID") : modelo->ColumnOfField("item_id");
    // Clicks on one title alternate ascending and descending; another title starts ascending.
    struct Clique {
        int coluna;
        const char* primeiro;
        Qt::SortOrder ordem;
    };
    // The subtotals are compared as numbers. As text, "100,00" would come before "19,00" and item
    // 0002 would be first.
    const Clique cliques[] = {{colSubtotal, "0001", Qt::AscendingOrder},  // 19,00 before 100,00
                              {colSubtotal, "0002", Qt::DescendingOrder},
                              {colSubtotal, "0001", Qt::AscendingOrder},
                              {colSubtotal, "0002", Qt::DescendingOrder},
                              {colItem, "0001", Qt::AscendingOrder}};
    int n = 0;
    for (const Clique& c : cliques) {
        SCOPED_TRACE("click " + std::to_string(++n));
        // Called directly in place of a mouse click on the title.
        dlg.OrdenarPorColuna(Controle<QTableView>(dlg, "dbgItensPedidoOS"), c.coluna);
        // The first row's item number shows which record came to the top, whichever column was
        // sorted.
        EXPECT_EQ(modelo->CellText(0, colItem), c.primeiro);
        QHeaderView* titulo = Controle<QTableView>(dlg, "dbgItensPedidoOS")->horizontalHeader();
        EXPECT_EQ(titulo->sortIndicatorSection(), c.coluna);
        EXPECT_EQ(titulo->sortIndicatorOrder(), c.ordem);
    }
    // One definition per name: the two orders of the subtotal and the item's.
    EXPECT_EQ(dlg.Dados().Itens().IndexDefs().Count(), 3);
}

TEST_F(DlgInfoPedidoOSTest, PedidoInexistenteNaoAbre) {
    ui::test::ScriptedDialogs caixas;  // no window expected
    // Order 999 is refused with an exception that reaches the caller, and no window opens on the
    // way.
    EXPECT_THROW(TfrmDlgInfoPedidoOS::Exibir(*banco, *tx, false, 999), app::EValidationError);
}

}  // namespace
}  // namespace roderad::teste
