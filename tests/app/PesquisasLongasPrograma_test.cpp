// Searches that list more rows than the grid reads at a time, through the
// real program on a demo database: the product search ("PRODUTO" by
// description, every product) and the customer search (names holding an
// "A", most customers) show their first rows at once; going to the end of the list
// (the scroll bar, Page Down held, Ctrl+End, the navigator's last record) shows every
// matching row in the search's order; the record count still counts them
// all; a row chosen past the first ones is the dialog's current row.
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "brevanto/qvIBQuery.h"
#include "db/Field.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgPesquisa.h"
#include "rtl/StrUtils.h"
#include "ui/DBGridModel.h"

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

class PesquisasLongasProgramaTest : public ProgramaJanelasTest {
protected:
    // The key column of every row a statement gives, in its order, read by
    // an attachment of the test's own.
    static std::vector<std::string> Chaves(const std::string& sql) {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        std::vector<std::string> r;
        db::Statement& st = db::Open(*d, tx, sql);
        while (st.Fetch()) r.push_back(rtl::Trim(st.Value(0).AsString()));
        st.Close();
        tx.Commit();
        return r;
    }
    // The key column of every row the grid shows, in its order.
    static std::vector<std::string> ChavesDaGrade(forms::TfrmDlgPesquisa& d, const std::string& campo) {
        ui::TDBGridModel& m = d.GridModel();
        db::TField& f = d.Query1().FieldByName(campo);
        std::vector<std::string> r;
        for (int i = 0; i < m.rowCount(); ++i) r.push_back(rtl::Trim(d.Query1().PeekValue(i, f).AsString()));
        return r;
    }
};

struct TDialogo {
    const char* nome;
    E entrada;
    const char* formulario;
    Qt::Key campo;  // the key that chooses the search field
    const char* texto;
    const char* chave;  // the key column of the result
    // The rows the search must list, in order; empty: the statement the
    // dialog ran, as it ran it.
    const char* esperado;
};

struct TIdaAoFim {
    const char* nome;
    std::function<void(forms::TfrmDlgPesquisa&)> ir;
};

// Every matching row, however many, reaches the grid in the search's order;
// right after the search only the first ones have been read.
TEST_F(PesquisasLongasProgramaTest, EveryMatchingRowShowsAsTheClerkGoesToTheEnd) {
    const TDialogo dialogos[] = {
        {"product search by description", E::ConsultaProdutos, "frmDlgPesquisaProduto", Qt::Key_F3, "PRODUTO",
         "ACODPRODUTO",
         "select p.acodproduto from produtos p inner join tabparam tp on (p.acodempresa = tp.acodempresa) "
         "inner join produtos_estoque e on (p.acodproduto = e.acodproduto and e.setor_id = 1) where "
         "p.linativo = 'F' and p.tipoproduto in ('1', '2', '3', '7', '8', 'A') and p.lsainalistadeprecos = 'T' and "
         "p.adescricao like 'PRODUTO%' order by p.adescricao"},
        {"customer search, a name holding an A", E::ConsultaClientes, "frmDlgPesquisaCliente", Qt::Key_F3, "%A%",
         "ACODCLIENTE", nullptr},
    };
    const TIdaAoFim idas[] = {
        {"the scroll bar dragged to the bottom",
         [](forms::TfrmDlgPesquisa& d) {
             QScrollBar* barra = d.DBGrid1->verticalScrollBar();
             for (int i = 0; i < 1000 && d.GridModel().canFetchMore(QModelIndex()); ++i) {
                 barra->setValue(barra->maximum());
                 QApplication::processEvents();
             }
         }},
        {"Page Down held in the grid",
         [](forms::TfrmDlgPesquisa& d) {
             d.DBGrid1->setFocus();
             for (int i = 0; i < 2000 && (d.GridModel().canFetchMore(QModelIndex()) ||
                                          d.GridModel().CurrentRow() + 1 < d.GridModel().rowCount());
                  ++i) {
                 QTest::keyClick(d.DBGrid1, Qt::Key_PageDown);
                 QApplication::processEvents();
             }
         }},
        {"Ctrl+End in the grid",
         [](forms::TfrmDlgPesquisa& d) {
             d.DBGrid1->setFocus();
             QTest::keyClick(d.DBGrid1, Qt::Key_End, Qt::ControlModifier);
             QApplication::processEvents();
             EXPECT_EQ(d.GridModel().CurrentRow(), d.GridModel().rowCount() - 1);
         }},
        {"the navigator's last record",
         [](forms::TfrmDlgPesquisa& d) {
             QTest::mouseClick(d.btnUltimo, Qt::LeftButton);
             QApplication::processEvents();
             EXPECT_EQ(d.GridModel().CurrentRow(), d.GridModel().rowCount() - 1);
         }},
    };
    ui::test::ScriptedDialogs roteiro;
    Rodar(roteiro, "0", "admin123", [&](roderad::TfrmMain& principal) {
        for (const TDialogo& dlg : dialogos)
            for (const TIdaAoFim& ida : idas) {
                SCOPED_TRACE(std::string(dlg.nome) + ", " + ida.nome);
                bool visto = false;
                roteiro.ExpectDialog(dlg.formulario, [&](QDialog& janela) {
                    visto = true;
                    auto& d = static_cast<forms::TfrmDlgPesquisa&>(janela);
                    d.edtWhat->setFocus();
                    QTest::keyClick(d.edtWhat, dlg.campo);
                    d.edtWhat->selectAll();
                    QTest::keyClick(d.edtWhat, Qt::Key_Delete);
                    QTest::keyClicks(d.edtWhat, QString::fromUtf8(dlg.texto));
                    d.chkContarRegistros->setChecked(true);
                    QTest::mouseClick(d.btnPesquisar, Qt::LeftButton);
                    QApplication::processEvents();
                    ASSERT_TRUE(d.TemResultado());
                    const std::vector<std::string> esperado =
                        Chaves(dlg.esperado ? std::string(dlg.esperado) : d.Query1().SQLText());
                    ASSERT_GT(esperado.size(), 300u) << "the demo has more rows than a few packets";
                    // The record count counts every matching row.
                    EXPECT_EQ(d.TextoStatus(1), "Qtd registros: " + std::to_string(esperado.size()));
                    // Only the first rows were read; the first screenful shows them.
                    const int primeiras = d.GridModel().rowCount();
                    EXPECT_LT(primeiras, static_cast<int>(esperado.size()));
                    EXPECT_GE(primeiras, 10);
                    EXPECT_TRUE(d.GridModel().canFetchMore(QModelIndex()));
                    EXPECT_EQ(d.GridModel().CurrentRow(), 0);

                    ida.ir(d);
                    EXPECT_FALSE(d.GridModel().canFetchMore(QModelIndex()));
                    EXPECT_EQ(ChavesDaGrade(d, dlg.chave), esperado);
                    // The count is still the whole result's.
                    EXPECT_EQ(d.TextoStatus(1), "Qtd registros: " + std::to_string(esperado.size()));

                    // A row past the first ones, clicked, is the dialog's row.
                    const int linha = std::min(primeiras + 50, static_cast<int>(esperado.size()) - 1);
                    const QModelIndex indice = d.GridModel().index(linha, 0);
                    d.DBGrid1->scrollTo(indice);
                    QApplication::processEvents();
                    QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {},
                                      d.DBGrid1->visualRect(indice).center());
                    QApplication::processEvents();
                    EXPECT_EQ(d.GridModel().CurrentRow(), linha);
                    EXPECT_EQ(rtl::Trim(d.Query1().FieldByName(dlg.chave).AsString()),
                              esperado[static_cast<std::size_t>(linha)]);
                    EXPECT_TRUE(d.btnOk->isEnabled());
                    d.reject();
                });
                principal.Acao(dlg.entrada)->trigger();
                QApplication::processEvents();
                EXPECT_TRUE(visto);
                EXPECT_TRUE(roteiro.Done());
            }
    });
}

}  // namespace
}  // namespace janelas_teste
