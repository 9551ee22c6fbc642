// Searches that list more rows than the grid reads at a time, through the
// real program on a demo database: the product search ("PRODUTO" by
// description, every product; also ordered by its price column, whose title
// the clerk clicks) and the customer search (names holding an
// "A", most customers) show their first rows at once; going to the end of the list
// (the scroll bar, Page Down held, Ctrl+End, the navigator's last record) shows every
// matching row in the search's order; the record count still counts them
// all; a row chosen past the first ones is the dialog's current row.
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstddef>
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
    // "price|key" of every row a statement gives, in its order.
    static std::vector<std::string> PrecosEChaves(const std::string& sql, const std::string& chave) {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        std::vector<std::string> r;
        db::Statement& st = db::Open(*d, tx, sql);
        const int preco = st.ColumnIndex("NPRECOVENDA"), codigo = st.ColumnIndex(chave);
        while (st.Fetch()) r.push_back(st.Value(preco).AsString() + "|" + rtl::Trim(st.Value(codigo).AsString()));
        st.Close();
        tx.Commit();
        return r;
    }
    // The same of every row the grid shows.
    static std::vector<std::string> PrecosEChavesDaGrade(forms::TfrmDlgPesquisa& d, const std::string& chave) {
        db::TField& preco = d.Query1().FieldByName("NPRECOVENDA");
        db::TField& codigo = d.Query1().FieldByName(chave);
        std::vector<std::string> r;
        for (int i = 0; i < d.GridModel().rowCount(); ++i)
            r.push_back(d.Query1().PeekValue(i, preco).AsString() + "|" +
                        rtl::Trim(d.Query1().PeekValue(i, codigo).AsString()));
        return r;
    }
    // The rows with each run of equal prices in key order.
    static std::vector<std::string> EmpatesOrdenados(std::vector<std::string> linhas) {
        auto preco = [](const std::string& l) { return l.substr(0, l.find('|')); };
        for (std::size_t i = 0; i < linhas.size();) {
            std::size_t fim = i + 1;
            while (fim < linhas.size() && preco(linhas[fim]) == preco(linhas[i])) ++fim;
            std::sort(linhas.begin() + static_cast<std::ptrdiff_t>(i),
                      linhas.begin() + static_cast<std::ptrdiff_t>(fim));
            i = fim;
        }
        return linhas;
    }
    // A click on the title of the grid's column of that title.
    static void ClicarTitulo(forms::TfrmDlgPesquisa& d, const char* titulo) {
        QHeaderView* titulos = d.DBGrid1->horizontalHeader();
        int coluna = -1;
        for (int c = 0; c < d.GridModel().columnCount(); ++c)
            if (d.GridModel().headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(titulo)) coluna = c;
        ASSERT_GE(coluna, 0) << titulo;
        QTest::mouseClick(
            titulos->viewport(), Qt::LeftButton, {},
            QPoint(titulos->sectionViewportPosition(coluna) + titulos->sectionSize(coluna) / 2, titulos->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(d.TextoStatus(2), std::string("Ordernado por: ") + titulo);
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
    // dialog ran, as it ran it (ordered by `ordemAntiga` when given).
    const char* esperado;
    // The title of the column clicked after the search (none: the search's own
    // order) and the ordering the rows must follow then, as the former
    // statement wrote it.
    const char* titulo = nullptr;
    const char* ordemAntiga = nullptr;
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
        {"product search ordered by price", E::ConsultaProdutos, "frmDlgPesquisaProduto", Qt::Key_F3, "PRODUTO",
         "ACODPRODUTO", nullptr, "Preço Venda", "NPRECOVENDA"},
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
                    if (dlg.titulo) ClicarTitulo(d, dlg.titulo);
                    std::string sql = d.Query1().SQLText();
                    if (dlg.ordemAntiga) sql = sql.substr(0, sql.rfind("ORDER BY ")) + "ORDER BY " + dlg.ordemAntiga;
                    const std::vector<std::string> esperado = Chaves(dlg.esperado ? std::string(dlg.esperado) : sql);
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
                    const std::vector<std::string> mostradas = ChavesDaGrade(d, dlg.chave);
                    if (dlg.ordemAntiga) {
                        // The former statement left the order of equal
                        // prices to the server's sort: the same prices in
                        // the same order, each with the same rows.
                        EXPECT_EQ(EmpatesOrdenados(PrecosEChaves(sql, dlg.chave)),
                                  EmpatesOrdenados(PrecosEChavesDaGrade(d, dlg.chave)));
                        EXPECT_EQ(mostradas.size(), esperado.size());
                    } else {
                        EXPECT_EQ(mostradas, esperado);
                    }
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
                    ASSERT_LT(static_cast<std::size_t>(linha), mostradas.size());
                    EXPECT_EQ(rtl::Trim(d.Query1().FieldByName(dlg.chave).AsString()),
                              mostradas[static_cast<std::size_t>(linha)]);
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
