// Every input that takes a number, through the program's own start, under
// one rule: typed or pasted, it stores the number it shows, or refuses the
// text in words with the focus kept; a code box takes digits only; a key
// that saves (F2, F8, "Fechar") reads the box being typed in as the screen
// shows it. The inventory walks every window and dialog the menus open,
// finds each number input by what it is (a box with a number rule or a
// number column, the program's number edit, a spin box, a grid cell's box)
// and drives the same texts through each, so an input added later is held
// without being named here.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QValidator>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PedidoProgramaBase.h"
#include "db/Field.h"
#include "forms/CustomEdit.h"
#include "forms/qvDBGradeEditavel.h"
#include "forms/qvDBVinculo.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/EditStyle.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DBGridModel.h"
#include "ui/LeituraNumero.h"
#include "ui/LimiteCaixa.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;
using E = roderad::TEntradaMenu;

class LeituraNumerosProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        VendedoresSemSenhaEEntregaPropria();
        produtos_ = ProdutosEmEstoque(3);
        for (const std::string& p : produtos_)
            Gravar("update produtos_estoque set nestoqatual = 1000, nestoqreserv = 0 where acodproduto = :p",
                   {{"p", p}});
    }

protected:
    static inline std::vector<std::string> produtos_;

    // The box's whole text written over by the clerk: typed key by key, or pasted with Ctrl+V.
    static void EscreverSobre(QLineEdit* caixa, const QString& texto, bool colar) {
        caixa->setFocus(Qt::MouseFocusReason);
        caixa->selectAll();
        if (colar) {
            QApplication::clipboard()->setText(texto);
            QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(caixa, Qt::Key_Backspace);
            QTest::keyClicks(caixa, texto);
        }
    }
    static TfrmPedido* DAVComItem(TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return nullptr;
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produtos_[0]);
        return Id(*j) ? j : nullptr;
    }
    static double Gravado(const std::string& sql, std::int32_t id) { return Valor(sql, {{"id", id}}).AsDouble(); }

    // A DAV with an item on credit ("03"): its instalment panel shows.
    static TfrmPedido* DAVAPrazoComItem(TfrmMain& principal) {
        TfrmPedido* j = DAVComItem(principal);
        if (!j || !Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03")) return j;
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        return j;
    }
    // A quote keyed in as the clerk does: the menu's entry, the customer, an item posted.
    static TfrmPedido* OrcamentoComItem(TfrmMain& principal) {
        principal.Acao(E::LancamentoOrcamento)->trigger();
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) return nullptr;
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produtos_[0]);
        return Id(*j) ? j : nullptr;
    }
    // Every number an order holds stored (its row, its items', its
    // instalments', its delivery address's), by table, row and column.
    static std::map<std::string, double> NumerosGravados(std::int32_t id) {
        std::map<std::string, double> r;
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        const std::pair<const char*, const char*> tabelas[] = {
            {"RODERAD", "ID = :id"},
            {"ITEMSPEDIDO", "PEDIDO_ID = :id"},
            {"RODERAD_CHEQUES", "PEDIDO_ID = :id"},
            {"ENDERECOS", "ID = (select END_ENTREGA_ID from RODERAD where ID = :id)"}};
        for (const auto& [tabela, onde] : tabelas) {
            db::Statement& st = db::Open(
                *d, tx, std::string("select * from ") + tabela + " where " + onde + " order by 1", {{"id", id}});
            for (int linha = 0; st.Fetch(); ++linha)
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    const rtl::Variant v = st.Value(c);
                    if (v.IsNumeric())
                        r[std::string(tabela) + "#" + std::to_string(linha) + "." + st.Column(c).alias] = v.AsDouble();
                }
            st.Close();
        }
        tx.Commit();
        return r;
    }
    // What an order window's document holds stored, read again at each call.
    static std::function<std::map<std::string, double>()> OrdemGravada(QWidget& janela) {
        QPointer<TfrmPedido> j = qobject_cast<TfrmPedido*>(&janela);
        if (!j) return {};
        return [j]() { return j && Id(*j) ? NumerosGravados(Id(*j)) : std::map<std::string, double>(); };
    }
};

// ---------------------------------------------------------------- the named inputs

// "Volumes": "1.500" is 1500 shown and stored (before: shown 1500, stored 0
// over the volume stored before); "-1" is refused in words, the focus kept,
// and the stored volume stays (before: stored 0).
TEST_F(LeituraNumerosProgramaTest, TheVolumesStoreTheNumberTheyShow) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    double depoisDeMil = -1, depoisDoNegativo = -1;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAVComItem(principal);
        if (!j) return falhas.push_back("no DAV saved with its item");
        id = Id(*j);
        Pagina(*j, "Transportadora");
        auto* volume = Controle<QLineEdit>(j, "edtVolume");
        EscreverSobre(volume, "1.500", false);
        Tecla(volume, Qt::Key_Tab);
        if (volume->text() != "1500") falhas.push_back("the box shows " + volume->text().toStdString());
        Tecla(QApplication::focusWidget(), Qt::Key_F2);
        depoisDeMil = Gravado("select volume from roderad where id = :id", id);
        EscreverSobre(volume, "-1", false);
        dialogos.ExpectExceptionBox("'-1' não é um número válido para o campo 'Volumes'.");
        Tecla(volume, Qt::Key_F2);
        if (!dialogos.Done()) falhas.push_back("F2 refuses -1 in words");
        if (QApplication::focusWidget() != volume) falhas.push_back("the focus stays in Volumes (on " + Foco() + ")");
        if (volume->text() != "-1") falhas.push_back("the box keeps -1");
        depoisDoNegativo = Gravado("select volume from roderad where id = :id", id);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done()) << rtl::JoinStrings(dialogos.Shown(), " | ");
    EXPECT_EQ(depoisDeMil, 1500);
    EXPECT_EQ(depoisDoNegativo, 1500);
}

// F2 from a box being typed in saves what the box shows: the freight "8"
// (before: the 7,00 it had when last left), the subtotal discount of Ctrl+D
// "10" (before: none), and with a quantity "3" typed and not posted the box
// still shows 3, which Enter then posts (before: F2 put 1 there).
TEST_F(LeituraNumerosProgramaTest, F2SavesWhatTheBoxBeingTypedInShows) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    double frete = -1, desconto = -1, qtde = -1;
    QString qtdeDepoisDoF2;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAVComItem(principal);
        if (!j) return falhas.push_back("no DAV saved with its item");
        id = Id(*j);
        Pagina(*j, "Transportadora");
        auto* vrFrete = Controle<QLineEdit>(j, "edtVrFrete");
        EscreverSobre(vrFrete, "7", false);
        Tecla(vrFrete, Qt::Key_Tab);
        EscreverSobre(vrFrete, "8", false);
        Tecla(vrFrete, Qt::Key_F2);
        frete = Gravado("select vr_frete from roderad where id = :id", id);

        QApplication::setActiveWindow(&principal);
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
        auto* subtotal = Controle<QLineEdit>(j, "edtDescontoSubtotal");
        if (QApplication::focusWidget() != subtotal)
            falhas.push_back("Ctrl+D goes to the discount (on " + Foco() + ")");
        QTest::keyClicks(subtotal, "10");
        Tecla(subtotal, Qt::Key_F2);
        desconto = Gravado("select percentualdesconto from roderad where id = :id", id);

        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produtos_[1]));
        auto* caixaQtde = Controle<QLineEdit>(j, "edtQtde");
        Digitar(caixaQtde, "3");
        Tecla(caixaQtde, Qt::Key_F2);
        qtdeDepoisDoF2 = caixaQtde->text();
        caixaQtde->setFocus();
        // The item posted takes the subtotal discount away, as every post does.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Desconto no subtotal",
                                         "O desconto no subtotal de 10,00% foi retirado");
        Tecla(caixaQtde, Qt::Key_Return);
        qtde = Gravado("select first 1 qtde from itemspedido where pedido_id = :id order by item_id desc", id);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done()) << rtl::JoinStrings(dialogos.Shown(), " | ");
    EXPECT_EQ(frete, 8);
    EXPECT_NEAR(desconto, 10, 1e-6);
    EXPECT_EQ(qtdeDepoisDoF2.toStdString(), "3");
    EXPECT_EQ(qtde, 3);
}

// The item grid's "Item Ped. Compra" cell, typed and pasted: a text that is
// no whole number, or one past the column, is refused in words naming the
// column, the cell kept open on it and nothing stored (before: "2,5" stored
// 25, "-1" 1, "1a2" 12, "1234567890" 123456789, and a paste was dropped);
// "12" is stored.
TEST_F(LeituraNumerosProgramaTest, TheItemGridsNumberCellsStoreWhatTheyShowOrRefuseInWords) {
    const struct {
        const char* texto;
        const char* recusa;  // null: stored
        int so = -1;         // 0: typed only, 1: pasted only
    } casos[] = {
        {"2,5", "'2,5' não é um número inteiro para o campo 'Item Ped. Compra'."},
        {"-1", "'-1' não é um número válido para o campo 'Item Ped. Compra'."},
        {"1a2", "'1a2' não é um número válido para o campo 'Item Ped. Compra'."},
        {"1234567890", "'1234567890' tem mais de 9 dígitos para o campo 'Item Ped. Compra'."},
        {"12", nullptr, 0},
        {"34", nullptr, 1},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAVComItem(principal);
        if (!j) return falhas.push_back("no DAV saved with its item");
        id = Id(*j);
        QTableView& g = *Grade(*j);
        int coluna = -1;
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->headerData(c, Qt::Horizontal).toString() == "Item Ped. Compra") coluna = c;
        if (coluna < 0) return falhas.push_back("no column Item Ped. Compra");
        for (const bool colar : {false, true})
            for (const auto& c : casos) {
                if (c.so >= 0 && c.so != int(colar)) continue;
                const std::string caso = std::string(c.texto) + (colar ? " pasted: " : " typed: ");
                const QModelIndex celula = g.model()->index(0, coluna);
                QApplication::processEvents();
                g.setFocus();
                g.setCurrentIndex(celula);
                g.edit(celula);
                QApplication::processEvents();
                auto* caixa = qobject_cast<QLineEdit*>(g.indexWidget(celula));
                if (!caixa) {
                    falhas.push_back(caso + "the cell opens its box");
                    continue;
                }
                EscreverSobre(caixa, QString::fromUtf8(c.texto), colar);
                if (caixa->text() != QString::fromUtf8(c.texto))
                    falhas.push_back(caso + "the cell shows " + caixa->text().toStdString());
                if (c.recusa) dialogos.ExpectExceptionBox(c.recusa);
                QTest::keyClick(caixa, Qt::Key_Return);
                QApplication::processEvents();
                if (!dialogos.Done()) {
                    falhas.push_back(caso + "refused in words");
                    dialogos.Service().script.clear();
                }
                const std::string gravado =
                    Texto("select coalesce(num_it_ped_cpr, 0) from itemspedido where pedido_id = :id and item_id = 1",
                          {{"id", id}});
                if (c.recusa) {
                    if (QApplication::focusWidget() != caixa) falhas.push_back(caso + "the cell stays open");
                    if (gravado != (colar ? "12" : "0")) falhas.push_back(caso + "stored " + gravado);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    QApplication::processEvents();
                } else if (gravado != c.texto) {
                    falhas.push_back(caso + "stored " + gravado);
                }
            }
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done()) << rtl::JoinStrings(dialogos.Shown(), " | ");
}

// ---------------------------------------------------------------- the inventory

// The dialog service of the inventory: every message is written down and
// answered as a clerk who gives nothing up (No, else Cancel, else OK); a
// modal dialog is shown and handed to the explorer, then closed.
class TExplorador final : public ui::IDialogService {
public:
    std::function<void(QDialog&, int profundidade)> aoAbrir;
    std::vector<std::string> mensagens;
    int profundidade = 0;

    int ShowMessageBox(const ui::MessageBoxRequest& r) override {
        mensagens.push_back(r.caption + ": " + r.text);
        if (r.buttons & ui::mbNo) return ui::mrNo;
        if (r.buttons & ui::mbCancel) return ui::mrCancel;
        return ui::mrOk;
    }
    ui::PasswordAnswer PromptPassword(const ui::PasswordRequest&) override { return {}; }
    int ExecDialog(QDialog& d) override {
        QPointer<QWidget> antes = QApplication::activeWindow();
        d.setResult(ui::mrNone);
        d.show();
        d.activateWindow();
        (void)QTest::qWaitForWindowActive(&d);
        ++profundidade;
        if (aoAbrir) aoAbrir(d, profundidade);
        --profundidade;
        if (d.isVisible()) d.done(ui::mrCancel);
        if (antes && antes->isVisible() && !QApplication::activeWindow()) QApplication::setActiveWindow(antes);
        return ui::mrCancel;
    }
};

// What the clerk reads as a number in a box's text, by the program's fixed
// Brazilian rule ("," before the decimals, "." between thousands), its
// marks (a currency symbol, a percent sign, blanks) aside; none when the
// text makes no number.
std::optional<long double> NumeroLido(const QString& texto) {
    QString t;
    for (const QChar c : texto.trimmed())
        if (c.isDigit() || c == ',' || c == '.' || c == '-')
            t += c;
        else if (c != 'R' && c != '$' && c != '%' && !c.isSpace())
            return std::nullopt;
    if (t.isEmpty()) return std::nullopt;
    const auto lido = ui::SeparadoresLidos(t.toStdU32String());
    if (!lido) return std::nullopt;
    QString n = QString::fromStdU32String(*lido);
    const bool negativo = n.startsWith('-');
    if (negativo) n.remove(0, 1);
    if (n.isEmpty() || n.count(',') > 1 || n.contains('-') || n.startsWith(',') || n.endsWith(',')) return std::nullopt;
    bool ok = false;
    const double v = n.replace(',', '.').toDouble(&ok);
    if (!ok) return std::nullopt;
    return negativo ? -v : v;
}

// Whether a box takes a number: one the program reads by its number rule,
// the program's number edit in a number style, or a box whose own filter
// takes digits and no letters (a rule written beside the one rule).
bool TomaNumero(QLineEdit* e) {
    if (ui::CaixaDeNumero(e)) return true;
    if (auto* n = dynamic_cast<forms::TqvCustomEdit*>(e)) {
        const ui::TEditType s = n->EditStyle();
        if (s == ui::esInteger || s == ui::esFloat || s == ui::esCurrency || s == ui::esPercentage) return true;
    }
    if (const QValidator* v = e->validator()) {
        QString digitos = "12", letras = "abc";
        int p = 0;
        return v->validate(digitos, p) != QValidator::Invalid && v->validate(letras, p) == QValidator::Invalid;
    }
    return false;
}

std::string Nome(const QWidget* w) {
    const QString n = w->objectName();
    return n.isEmpty() ? std::string(w->metaObject()->className()) : n.toStdString();
}

// Drives the table of texts, typed and pasted, through every number input
// of the forms it is given, and writes down each one that is not under the
// rule: a text not kept as it came (a key dropped, a paste not taken), or
// taken without a word as another number than the one it reads as.
class TInventario {
public:
    explicit TInventario(TExplorador& explorador) : explorador_(explorador) {}

    std::vector<std::string> falhas;
    std::vector<std::string> achadas;  // every number input found: where it is
    // The form whose save stores what its boxes show (the order window), and
    // the numbers it holds stored now: set while it is explored.
    QPointer<QWidget> formaGravada;
    std::function<std::map<std::string, double>()> lerGravado;

    // Every page of the form, and on each its boxes and its grids' cells.
    void Formulario(QWidget& raiz, const std::string& onde) {
        Caixas(raiz, onde);
        for (QTabWidget* paginas : raiz.findChildren<QTabWidget*>()) {
            if (!paginas->isVisible()) continue;
            const int atual = paginas->currentIndex();
            for (int i = 0; i < paginas->count(); ++i) {
                if (!paginas->isTabEnabled(i) || i == atual) continue;
                paginas->setCurrentIndex(i);
                QApplication::processEvents();
                Caixas(raiz, onde + " [" + paginas->tabText(i).remove('&').toStdString() + "]");
            }
            if (paginas) paginas->setCurrentIndex(atual);
        }
        Modos(raiz, onde);
    }

private:
    void Caixas(QWidget& raiz, const std::string& onde) {
        for (const QPointer<QLineEdit> e : raiz.findChildren<QLineEdit*>()) {
            if (!e || vistas_.count(e.data()) || !e->isVisible() || !e->isEnabled() || e->isReadOnly() ||
                e->echoMode() != QLineEdit::Normal || qobject_cast<QAbstractSpinBox*>(e->parentWidget()) ||
                qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractItemView*>(e->parentWidget()))
                continue;
            if (e->parentWidget() && qobject_cast<QAbstractItemView*>(e->parentWidget()->parentWidget())) continue;
            vistas_.insert(e.data());
            if (!TomaNumero(e)) continue;
            Caixa(e, onde + " > " + Nome(e), []() -> QLineEdit* { return nullptr; });
        }
        for (QAbstractSpinBox* s : raiz.findChildren<QAbstractSpinBox*>()) {
            if (vistas_.count(s) || !s->isVisible() || !s->isEnabled() || s->isReadOnly()) continue;
            vistas_.insert(s);
            CaixaGiratoria(*s, onde + " > " + Nome(s));
        }
        for (QAbstractItemView* g : raiz.findChildren<QAbstractItemView*>()) {
            if (vistas_.count(g) || !g->isVisible() || !g->model() || g->model()->rowCount() == 0) continue;
            vistas_.insert(g);
            auto* tabela = qobject_cast<QTableView*>(g);
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                if (tabela && tabela->isColumnHidden(c)) continue;
                const QModelIndex celula = g->model()->index(0, c);
                if (!(g->model()->flags(celula) & Qt::ItemIsEditable)) continue;
                const std::string nome = onde + " > " + Nome(g) + " [" +
                                         g->model()->headerData(c, Qt::Horizontal).toString().toStdString() + "]";
                QLineEdit* e = AbrirCelula(*g, celula);
                if (!e) continue;
                const bool numero = TomaNumero(e);
                QTest::keyClick(e, Qt::Key_Escape);
                QApplication::processEvents();
                if (!numero) continue;
                Caixa(nullptr, nome, [g, celula] { return AbrirCelula(*g, celula); });
            }
        }
    }

    static QLineEdit* AbrirCelula(QAbstractItemView& g, const QModelIndex& celula) {
        QApplication::processEvents();
        g.setFocus();
        g.setCurrentIndex(celula);
        g.edit(celula);
        QApplication::processEvents();
        auto* e = qobject_cast<QLineEdit*>(g.indexWidget(celula));
        if (e) e->setFocus();
        return e;
    }

    // A spin box takes a number: the table goes through the box it is typed
    // into, and it is under the rule only if that box keeps it (a spin box of
    // Qt's drops a letter as it is typed, and clamps or reverts what it is
    // left with, without a word).
    void CaixaGiratoria(QAbstractSpinBox& giratoria, const std::string& nome) {
        auto* e = giratoria.findChild<QLineEdit*>();
        if (!e) {
            achadas.push_back(nome);
            falhas.push_back(nome + ": a spin box without a box to type into");
            return;
        }
        Caixa(e, nome, []() -> QLineEdit* { return nullptr; });
    }

    // Every choice of the form's radio buttons, clicked as the clerk would,
    // with the boxes it shows (the instalment panel's "Auto" shows the
    // count); the choice checked before is clicked again after.
    void Modos(QWidget& raiz, const std::string& onde) {
        std::vector<QPointer<QRadioButton>> botoes;
        for (QRadioButton* r : raiz.findChildren<QRadioButton*>()) botoes.emplace_back(r);
        auto mesmoGrupo = [](const QRadioButton& a, const QRadioButton& b) {
            return a.group() || b.group() ? a.group() == b.group() : a.parentWidget() == b.parentWidget();
        };
        for (const QPointer<QRadioButton>& r : botoes) {
            if (!r || r->isChecked() || !r->isVisible() || !r->isEnabled()) continue;
            QPointer<QRadioButton> marcado;
            for (const QPointer<QRadioButton>& o : botoes)
                if (o && o != r && o->isChecked() && mesmoGrupo(*o, *r)) marcado = o;
            const std::string modo = r->text().remove('&').toStdString();
            QTest::mouseClick(r, Qt::LeftButton);
            QApplication::processEvents();
            Caixas(raiz, onde + " (" + modo + ")");
            if (marcado && marcado->isVisible() && marcado->isEnabled()) {
                QTest::mouseClick(marcado, Qt::LeftButton);
                QApplication::processEvents();
            }
        }
    }

    // Where what an input shows is stored: the field its box is bound to, the
    // field of its grid's column over a dataset, or the save of its form.
    struct TOndeGrava {
        QPointer<QLineEdit> caixa;  // a box that stays (a cell's closes)
        QPointer<QAbstractItemView> grade;
        int linha = -1, coluna = -1;  // of the cell (a store may build the grid's rows again)
        bool salvar = false;
        QModelIndex Celula() const {
            return grade && grade->model() ? grade->model()->index(linha, coluna) : QModelIndex();
        }
    };
    TOndeGrava OndeGrava(QLineEdit* e) const {
        TOndeGrava r;
        const QModelIndex celula = forms::CelulaDoEditor(e);
        for (QWidget* w = e->parentWidget(); w && celula.isValid() && !r.grade; w = w->parentWidget())
            r.grade = qobject_cast<QAbstractItemView*>(w);
        r.linha = celula.row();
        r.coluna = celula.column();
        if (!r.grade) r.caixa = e;
        r.salvar = formaGravada && lerGravado && formaGravada->isAncestorOf(e);
        return r;
    }
    // The field a box is bound to (forms::TVinculoDados), in its window.
    static db::TField* CampoLigado(const QLineEdit* e) {
        for (const forms::TVinculoDados* v : e->window()->findChildren<forms::TVinculoDados*>())
            if (db::TField* f = v->CampoDe(e)) return f;
        return nullptr;
    }
    // The texts after which the form is saved (a whole number written with
    // thousands, one with decimals): the save takes its time.
    static bool Salvado(const char* texto) { return std::string(texto) == "1.500" || std::string(texto) == "2,5"; }
    void AntesDoTexto(QLineEdit* e, const char* texto) {
        if (Salvado(texto) && OndeGrava(e).salvar) gravadoAntes_ = lerGravado();
    }
    // After a text taken without a word: what is stored is the number the
    // input shows. A bound box's field, the field of a grid's cell over a
    // dataset, and for the form a save stores, after the save (F2): a number
    // the save changed is that number (a save that changes nothing stored
    // stores nothing of the box).
    void ConferirGravado(const TOndeGrava& onde, const char* texto, const std::string& caso) {
        std::optional<long double> mostrado;
        std::string mostra;
        if (onde.caixa) {
            mostra = onde.caixa->text().toStdString();
            mostrado = NumeroLido(onde.caixa->text());
        } else if (const QModelIndex celula = onde.Celula(); celula.isValid()) {
            mostra = celula.data(Qt::DisplayRole).toString().toStdString();
            mostrado = NumeroLido(celula.data(Qt::DisplayRole).toString());
        }
        if (!mostrado) return;
        const auto mesmo = [&](double v) { return std::fabs(static_cast<double>(*mostrado) - v) < 1e-6; };
        db::TField* campo = onde.caixa ? CampoLigado(onde.caixa) : nullptr;
        if (!campo && onde.Celula().isValid())
            if (auto* modelo = dynamic_cast<ui::TDBGridModel*>(onde.grade->model());
                modelo && modelo->CurrentRow() == onde.linha)
                campo = modelo->ColumnField(onde.coluna);
        if (campo && (campo->IsNull() || !mesmo(campo->AsFloat())))
            falhas.push_back(caso + "shows '" + mostra + "', its field " + campo->FieldName() + " holds '" +
                             campo->AsString() + "'");
        if (!onde.salvar || !Salvado(texto) || !lerGravado) return;
        QWidget* foco = QApplication::focusWidget();
        if (!foco) foco = formaGravada;
        // A save that says something (a warning about the instalments) is
        // checked all the same: what it stored is what the box shows.
        explorador_.mensagens.clear();
        QTest::keyClick(foco, Qt::Key_F2);
        QApplication::processEvents();
        std::string mudados;
        bool guardado = false;
        for (const auto& [coluna, valor] : lerGravado()) {
            const auto antes = gravadoAntes_.find(coluna);
            if (antes != gravadoAntes_.end() && std::fabs(antes->second - valor) < 1e-9) continue;
            guardado = guardado || mesmo(valor);
            mudados += " " + coluna + "=" + rtl::FloatToStr(valor);
        }
        if (!mudados.empty() && !guardado) falhas.push_back(caso + "shows '" + mostra + "', the save stored" + mudados);
    }

    // The table through one input: `abrir` gives it again (a grid cell's box
    // is made anew each time).
    template <typename Abrir>
    void Caixa(QLineEdit* fixa, const std::string& nome, Abrir abrir) {
        achadas.push_back(nome);
        const char* const textos[] = {"-1", "1a2", "2,5", "1.500", "12.503", "1,234.56", "1234567890123456789"};
        for (const bool colar : {false, true})
            for (const char* texto : textos) {
                QPointer<QLineEdit> e = fixa;
                if (!e) e = abrir();
                // A box that takes no input now (read-only, greyed) is no input.
                if (!e || !e->isVisible() || !e->isEnabled() || e->isReadOnly()) return;
                const std::string caso = nome + " <- '" + texto + (colar ? "' pasted: " : "' typed: ");
                AntesDoTexto(e, texto);
                const QString original = e->text();
                e->setFocus(Qt::MouseFocusReason);
                e->selectAll();
                if (colar) {
                    QApplication::clipboard()->setText(QString::fromUtf8(texto));
                    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                } else {
                    QTest::keyClick(e, Qt::Key_Backspace);
                    QTest::keyClicks(e, QString::fromUtf8(texto));
                }
                if (!e) return;
                const QString mostrado = e->text();
                if (mostrado != QString::fromUtf8(texto))
                    falhas.push_back(caso + "the box shows '" + mostrado.toStdString() + "' as it came in");
                const TOndeGrava onde = OndeGrava(e);
                // The input's name as the screen shows it (a code box names its record).
                const std::string nomeNaTela = ui::NomeDaCaixa(e);
                const bool codigo = ui::EhCaixaCodigo(e);
                explorador_.mensagens.clear();
                QTest::keyClick(e, Qt::Key_Tab);
                QApplication::processEvents();
                const bool emPalavras = !explorador_.mensagens.empty();
                // A refusal of the text names the input; a code box's never repeats the text.
                for (const std::string& m : explorador_.mensagens) {
                    if (m.find("'" + std::string(texto) + "'") == std::string::npos) continue;
                    if (codigo)
                        falhas.push_back(caso + "the code box's refusal repeats the text: " + m);
                    else if (nomeNaTela.empty())
                        falhas.push_back(caso + "refused without a name, the screen names the input nowhere: " + m);
                    else if (m.find(" para o campo '" + nomeNaTela + "'") == std::string::npos)
                        falhas.push_back(caso + "the refusal does not name the input '" + nomeNaTela + "': " + m);
                }
                if (e && !emPalavras) {
                    const std::optional<long double> lido = NumeroLido(QString::fromUtf8(texto));
                    const std::optional<long double> depois = NumeroLido(e->text());
                    if (!lido)
                        falhas.push_back(caso + "no number, taken without a word as '" + e->text().toStdString() + "'");
                    else if (!depois || std::fabs(static_cast<double>(*depois - *lido)) > 1e-9)
                        falhas.push_back(caso + "taken without a word, shown as '" + e->text().toStdString() + "'");
                    else if (QApplication::focusWidget() == e.data())
                        falhas.push_back(caso + "the focus stays without a word");
                }
                if (!emPalavras) ConferirGravado(onde, texto, caso);
                // The box given back what it held, as the clerk would.
                if (fixa && e) {
                    e->setFocus(Qt::MouseFocusReason);
                    e->selectAll();
                    QTest::keyClick(e, Qt::Key_Backspace);
                    QTest::keyClicks(e, original);
                    explorador_.mensagens.clear();
                    QTest::keyClick(e, Qt::Key_Tab);
                    QApplication::processEvents();
                } else if (QApplication::focusWidget() && qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                           qobject_cast<QAbstractItemView*>(
                               QApplication::focusWidget()->parentWidget()
                                   ? QApplication::focusWidget()->parentWidget()->parentWidget()
                                   : nullptr)) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    QApplication::processEvents();
                }
            }
    }

    TExplorador& explorador_;
    std::set<QObject*> vistas_;
    std::map<std::string, double> gravadoAntes_;
};

// Opens a window or dialog with the step, explores every number input of
// it, then works each of its actions (its tool bar, its menus) and explores
// the dialogs they open; the document windows a step opens are explored
// and closed. Actions that end, drop or give away the work are not worked
// (they belong to no form's input).
class TPercurso {
public:
    TPercurso(TfrmMain& principal, TExplorador& explorador, TInventario& inventario)
        : principal_(principal), explorador_(explorador), inventario_(inventario) {
        explorador_.aoAbrir = [this](QDialog& d, int profundidade) {
            const std::string onde = Nome(&d);
            inventario_.Formulario(d, onde);
            if (profundidade < 2) Acoes(d, onde);
        };
    }

    // What a document window holds stored, for the inventory to check its
    // save (null: the window stores nothing by a save).
    std::function<std::function<std::map<std::string, double>()>(QWidget&)> gravadosDe;

    void Explorar(const std::function<void()>& passo, const std::string& onde) {
        QMdiArea* area = Controle<QMdiArea>(principal_, "mdiArea");
        const QList<QMdiSubWindow*> antes = area->subWindowList();
        passo();
        QApplication::processEvents();
        for (QMdiSubWindow* s : area->subWindowList()) {
            if (antes.contains(s)) continue;
            QPointer<QMdiSubWindow> sub(s);
            area->setActiveSubWindow(sub);
            QApplication::processEvents();
            const auto forma = inventario_.formaGravada;
            const auto ler = inventario_.lerGravado;
            if (sub && sub->widget() && gravadosDe) {
                inventario_.formaGravada = sub->widget();
                inventario_.lerGravado = gravadosDe(*sub->widget());
            }
            if (sub && sub->widget()) inventario_.Formulario(*sub->widget(), onde + " > " + Nome(sub->widget()));
            inventario_.formaGravada = forma;
            inventario_.lerGravado = ler;
            if (sub && sub->widget()) Acoes(*sub->widget(), onde + " > " + Nome(sub->widget()));
            Fechar(sub);
        }
    }

    void Fechar(QPointer<QMdiSubWindow> sub) {
        if (!sub) return;
        if (auto* j = qobject_cast<TfrmPedido*>(sub->widget())) {
            j->Encerrar();
        } else {
            sub->close();
        }
        QApplication::processEvents();
    }

private:
    void Acoes(QWidget& forma, const std::string& onde) {
        static const char* const naoTrabalhar[] = {"Sair",   "Fecha",  "Exclu",  "Elimin", "Estorn", "Finaliz",
                                                   "Imprim", "Novo",   "Abrir",  "Enviar", "E-mail", "Email",
                                                   "Grav",   "Salvar", "Separa", "Export", "Desfaz"};
        std::vector<QPointer<QAction>> acoes;
        for (QAction* a : forma.findChildren<QAction*>()) {
            const QString texto = a->text().remove('&');
            if (texto.isEmpty() || a->isSeparator() || a->menu() || a->isCheckable()) continue;
            bool pular = false;
            for (const char* p : naoTrabalhar)
                pular = pular || texto.contains(QString::fromUtf8(p), Qt::CaseInsensitive);
            if (!pular) acoes.emplace_back(a);
        }
        for (const QPointer<QAction>& a : acoes) {
            if (!a || !a->isEnabled() || !a->isVisible() || !forma.isVisible()) continue;
            const std::string passo = onde + " > " + a->text().remove('&').toStdString();
            Explorar([a] { a->trigger(); }, passo);
        }
    }

    TfrmMain& principal_;
    TExplorador& explorador_;
    TInventario& inventario_;
};

// The inventory: every entry of the main window's menus opens its windows
// and dialogs, each explored as above; before them, the order window of a
// DAV with an item (its grid's cells) and its actions, of a quote with an
// item, and of a DAV on credit (its instalment panel, in each of its modes).
// Each number input found takes the table of texts by the one rule; each
// refusal names the input as the screen shows it, and what the input shows is
// what is stored: its bound field, or the order after a save. The inputs
// named in the clerk's reports are among those found.
TEST_F(LeituraNumerosProgramaTest, EveryNumberInputReachableFromTheProgramsStartKeepsTheOneRule) {
    // Each run walks a whole order window (its dialogs, its saves) or several
    // menu entries' windows: under the sanitizers on a loaded machine that
    // takes minutes, not a hang.
    LimiteDoRoteiroMs() = 8 * 60 * 1000;
    std::vector<std::string> falhas, achadas;
    const int total = static_cast<int>(E::Quantidade_);
    // A run of the program for each order window (a DAV, a quote, a DAV on
    // credit, whose instalment panel shows), and one for each few menu entries.
    for (int inicio = -3; inicio < total; inicio += (inicio < 0 ? 1 : 6)) {
        ui::test::ScriptedDialogs dialogos;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            auto explorador = std::make_shared<TExplorador>();
            const std::shared_ptr<ui::IDialogService> anterior = ui::SetDialogService(explorador);
            TInventario inventario(*explorador);
            TPercurso percurso(principal, *explorador, inventario);
            percurso.gravadosDe = OrdemGravada;
            if (inicio < 0) {
                percurso.Explorar(
                    [&] {
                        ui::SetDialogService(anterior);
                        if (inicio == -1)
                            DAVComItem(principal);
                        else if (inicio == -2)
                            OrcamentoComItem(principal);
                        else
                            DAVAPrazoComItem(principal);
                        ui::SetDialogService(explorador);
                    },
                    inicio == -1   ? "DAV with an item"
                    : inicio == -2 ? "quote with an item"
                                   : "DAV on credit with an item");
            } else {
                for (int i = inicio; i < std::min(total, inicio + 6); ++i) {
                    const E e = static_cast<E>(i);
                    // The entries that end the program or its work open no form.
                    if (e == E::Sair || e == E::SairMenu || e == E::EliminarPendencias) continue;
                    QAction* acao = principal.Acao(e);
                    if (!acao || !acao->isVisible() || !acao->isEnabled()) continue;
                    percurso.Explorar([acao] { acao->trigger(); }, roderad::TRegrasMenuPrincipal::Titulo(e));
                }
            }
            ui::SetDialogService(anterior);
            falhas.insert(falhas.end(), inventario.falhas.begin(), inventario.falhas.end());
            achadas.insert(achadas.end(), inventario.achadas.begin(), inventario.achadas.end());
        });
    }
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    // The inputs of the clerk's reports are found by what they are.
    auto achada = [&](const std::string& parte) {
        for (const std::string& a : achadas)
            if (a.find(parte) != std::string::npos) return true;
        return false;
    };
    for (const char* parte : {"[Item Ped. Compra]", "edtVolume", "edtCorretor", "edtNumItem", "edtPercAcrescimo"})
        EXPECT_TRUE(achada(parte)) << parte << " is found; found: " << rtl::JoinStrings(achadas, " | ");
    // A quote's item grid, and the instalment count of a DAV on credit in the automatic mode.
    for (const char* parte : {"quote with an item > frmPedido > dbgItems [Prazo Entrega]", "(Auto) > edtQtdeParcelas"})
        EXPECT_TRUE(achada(parte)) << parte << " is found; found: " << rtl::JoinStrings(achadas, " | ");
    EXPECT_GE(achadas.size(), 20u);
}

}  // namespace
