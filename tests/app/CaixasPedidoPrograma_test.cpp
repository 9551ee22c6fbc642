// The order window's number and code boxes as a clerk keys them, through the
// program's own start: "1.5", "10.50", "1.234,5", "1.234,56" and "1,5" typed
// into each number box (a whole-number box refuses each fraction in words),
// "1,234.56" typed or pasted into its money boxes (refused in words), what a
// box cannot store typed or pasted (refused in words, kept for correction),
// "12.503" in every price box, the number prompt, and a code longer than its
// column typed, pasted or scanned into each code box. What a number box shows is what the order stores, read back
// from the database after the save (or from the editor where the box feeds no
// column of its own); a code box refuses, when left, a code its column cannot
// hold, keeps the text as read and stores nothing of it.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;

class CaixasPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        VendedoresSemSenhaEEntregaPropria();
        // The down payment is typed on credit (a cash order takes none): the
        // customer's credit limit is not what these boxes are about.
        Gravar("update tabparam set controlar_credito = 'F'");
        produtos_ = ProdutosEmEstoque(6);
        ASSERT_EQ(produtos_.size(), 6u);
        // Unit prices may be typed.
        Gravar("update tabparam set lmudarprecounit = 'T'");
        // Stock for any quantity typed; a product sold in fractions (by the
        // thousandth) and one that is not; a product of R$ 1,00 for an order
        // the change exceeds.
        for (const std::string& p : produtos_) {
            Gravar("update produtos_estoque set nestoqatual = 1000000, nestoqreserv = 0 where acodproduto = :p",
                   {{"p", p}});
            // The product's totals are its sectors' sums, as every stock write keeps them.
            Gravar(
                "update produtos p set nestoqatual = (select sum(e.nestoqatual) from produtos_estoque e where "
                "e.acodproduto = p.acodproduto and e.acodempresa = p.acodempresa), nestoqreserv = (select "
                "sum(e.nestoqreserv) from produtos_estoque e where e.acodproduto = p.acodproduto and e.acodempresa = "
                "p.acodempresa) where p.acodproduto = :p",
                {{"p", p}});
        }
        Gravar("update produtos set venda_frac = 'T', aembalagem = 0.001 where acodproduto = :p",
               {{"p", Fracionado()}});
        Gravar("update produtos set venda_frac = 'F', aembalagem = 1 where acodproduto = :p", {{"p", Inteiro()}});
        Gravar("update produtos set nprecovenda = 1 where acodproduto = :p", {{"p", Barato()}});
    }

protected:
    // The box's whole text written over by the clerk: typed key by key, or
    // pasted with Ctrl+V.
    static void EscreverSobre(QLineEdit* caixa, const char* texto, bool colar) {
        caixa->setFocus(Qt::MouseFocusReason);
        caixa->selectAll();
        if (colar) {
            QApplication::clipboard()->setText(QString::fromUtf8(texto));
            QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(caixa, QString::fromUtf8(texto));
        }
    }
    static const std::string& Fracionado() { return produtos_[0]; }
    static const std::string& Inteiro() { return produtos_[4]; }
    static const std::string& Barato() { return produtos_[5]; }
    static const std::string& Produto(int k) { return produtos_[static_cast<std::size_t>(2 + k)]; }

    static QLineEdit* Linha(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome); }
    // A demo customer a DAV may be keyed for, other than customer 4.
    static std::int32_t Cliente() {
        return Valor(
                   "select min(acodcliente) from cliente where coalesce(bloqueado, 'F') <> 'T' and "
                   "coalesce(linativo, 'F') <> 'T' and coalesce(auf, '') <> 'EX' and (acpf is not null or acgc is "
                   "not null) and acodcliente <> 4")
            .AsInteger();
    }
    // F10: a new DAV, keyed for the customer unless told otherwise.
    static TfrmPedido* DAV(TfrmMain& principal, bool comCliente = true) {
        TfrmPedido* j = NovoDAV(principal);
        if (j && comCliente) DigitarETab(Linha(*j, "dbeCliente"), QString::number(Cliente()));
        return j;
    }
    // The number a box shows, read as Brazilian staff read it.
    static double Mostrado(const QString& texto) {
        QString t = texto.trimmed();
        t.remove(QChar('.'));
        t.replace(QChar(','), QChar('.'));
        return t.toDouble();
    }
    static double Gravado(const std::string& sql, std::int32_t id) { return Valor(sql, {{"id", id}}).AsDouble(); }
    static double UltimoItem(const char* coluna, std::int32_t id) {
        return Gravado(std::string("select first 1 coalesce(") + coluna +
                           ", -1) from itemspedido where pedido_id = :id order by item_id desc",
                       id);
    }

    static inline std::vector<std::string> produtos_;

    struct TCaixa {
        const char* nome;
        bool inteira;
        // A new DAV made ready; the box, with the focus.
        std::function<QLineEdit*(TfrmPedido&)> entrar;
        // The box left and the order saved: what it stores (or the editor holds).
        std::function<std::optional<double>(TfrmPedido&, QLineEdit&)> gravar;
        // The box holds thousands (a percentage does not: its bounds or the
        // order's rules refuse "1.234,5").
        bool milhares = true;
        // A whole-number box: the words refusing a fraction (none: "'1,5' não
        // é um número inteiro").
        std::string fracao = {};
        // The decimals the box takes.
        int casas = 2;
    };
    // Types "1.5", "10.50", "1.234,5", "1.234,56" and "1,5" into each box,
    // each in a new DAV: in a decimal box "." is the decimal separator until
    // the clerk goes on as one writes thousands (as in the program's edit
    // control); the box shows, when the text is typed, the number the order
    // then stores. A whole-number box keeps each as typed (each has a
    // fraction) and leaving it refuses it in words, the focus staying; never
    // read as another number ("1,5" as 15). A minus sign (no box takes a
    // negative value) and a digit past the box's decimals are kept as typed
    // and refused in words, as pasted; before, the key was dropped and "-5"
    // gave the order 5. The clerk then types 7, which the order stores.
    // The end of a refusal of the box: the name the screen shows for it.
    static std::string Campo(const QLineEdit& caixa) {
        static const std::map<QString, const char*> nomes = {
            {"edtVrFrete", "Valor Frete"},
            {"edtVolume", "Volumes"},
            {"edtVrTrocoPara", "Enviar troco para"},
            {"edtQtde", "Qtde"},
            {"edtValorUnit", "Vr Unit"},
            {"edtDesconto", "Desc%"},
            {"edtDescontoSubtotal", "Desconto no subtotal"},
            {"edtAcrescimo", "Acréscimo"},
            {"edtValorEntrada", "Valor Entrada (Alt+D)"},
            {"edtValorCheque", "Parcelas"},
        };
        const auto n = nomes.find(caixa.objectName());
        return n == nomes.end() ? " (" + caixa.objectName().toStdString() + " unnamed)"
                                : std::string(" para o campo '") + n->second + "'.";
    }
    static void ConferirCaixas(const std::vector<TCaixa>& caixas) {
        enum TRecusa { Nenhuma, Sinal, Casas };
        const struct {
            const char* digitado;
            double decimal;
            bool milhar;
            TRecusa recusa = Nenhuma;
        } entradas[] = {
            {"1.5", 1.5, false},
            {"10.50", 10.5, false},
            {"1.234,5", 1234.5, true},
            {"1.234,56", 1234.56, true},
            {"1,5", 1.5, false},
            {"-5", -5, false, Sinal},
            {"1,23456", 1.23456, false, Casas},
        };
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            for (const TCaixa& c : caixas)
                for (const auto& e : entradas) {
                    if (e.milhar && !c.milhares) continue;
                    const std::string caso = std::string(c.nome) + " <- \"" + e.digitado + "\": ";
                    TfrmPedido* j = DAV(principal);
                    if (!j) return falhas.push_back(caso + "no DAV window");
                    QLineEdit* caixa = c.entrar(*j);
                    if (!caixa || !caixa->isEnabled() || caixa->isReadOnly()) {
                        falhas.push_back(caso + "the box takes input (focus on " + Foco() + ")");
                        EncerrarJanelasPedido(principal);
                        continue;
                    }
                    Digitar(caixa, e.digitado);
                    QString texto = caixa->text();
                    double esperado = e.decimal;
                    const std::string citado = "'" + std::string(e.digitado) + "'";
                    std::string recusa;
                    if (e.recusa == Sinal)
                        recusa = citado + " não é um número válido";
                    else if (c.inteira)
                        recusa = c.fracao.empty() ? citado + " não é um número inteiro" : c.fracao;
                    else if (e.recusa == Casas)
                        recusa = citado + " tem mais de " + std::to_string(c.casas) + " casas decimais";
                    if (!recusa.empty()) recusa += Campo(*caixa);
                    if (!recusa.empty()) {
                        if (texto != QString::fromUtf8(e.digitado))
                            falhas.push_back(caso + "the box keeps what was typed: \"" + texto.toStdString() + "\"");
                        dialogos.ExpectExceptionBox(recusa);
                        Tecla(caixa, Qt::Key_Tab);
                        if (!dialogos.Done()) falhas.push_back(caso + "leaving the box refuses it in words");
                        if (QApplication::focusWidget() != caixa)
                            falhas.push_back(caso + "the focus stays in the box (on " + Foco() + ")");
                        caixa->selectAll();
                        QTest::keyClicks(caixa, "7");
                        texto = caixa->text();
                        esperado = 7;
                    } else if (std::abs(Mostrado(texto) - esperado) > 1e-9) {
                        falhas.push_back(caso + "the box shows \"" + texto.toStdString() + "\"");
                    }
                    const std::optional<double> gravado = c.gravar(*j, *caixa);
                    if (!gravado)
                        falhas.push_back(caso + "the order is saved (focus on " + Foco() + ")");
                    else if (std::abs(*gravado - esperado) > 1e-9)
                        falhas.push_back(caso + "shown \"" + texto.toStdString() + "\", stored " +
                                         std::to_string(*gravado));
                    if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
                    EncerrarJanelasPedido(principal);
                    QApplication::processEvents();
                }
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
    }

    // Leaves the box with Tab and posts another item, which saves the order.
    static std::function<std::optional<double>(TfrmPedido&, QLineEdit&)> SalvarComItem(const std::string& produto,
                                                                                       const char* coluna) {
        return [produto, coluna](TfrmPedido& j, QLineEdit& caixa) -> std::optional<double> {
            Tecla(&caixa, Qt::Key_Tab);
            Lancar(j, produto);
            if (Id(j) == 0) return std::nullopt;
            return Gravado(std::string("select coalesce(") + coluna + ", -1) from roderad where id = :id", Id(j));
        };
    }
    // Leaves the box with Tab and saves with F2: what the order stores.
    static std::function<std::optional<double>(TfrmPedido&, QLineEdit&)> SalvarComF2(const char* coluna) {
        return [coluna](TfrmPedido& j, QLineEdit& caixa) -> std::optional<double> {
            Tecla(&caixa, Qt::Key_Tab);
            Linha(j, "edtCodigoProduto")->setFocus();
            Tecla(nullptr, Qt::Key_F2);
            if (Id(j) == 0) return std::nullopt;
            return Gravado(std::string("select coalesce(") + coluna + ", -1) from roderad where id = :id", Id(j));
        };
    }
    // The card chosen with one instalment in 30 days made for the whole
    // order, then Alt+D: the down payment box, with the focus.
    static QLineEdit* ComParcelaNoCartao(TfrmPedido& j) {
        Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "04");
        Tecla(nullptr, Qt::Key_Tab);
        Clicar(Controle<QRadioButton>(j, "radCalcular"));
        if (j.Editor().Documento().QtdeParcelas() == 0) {
            DigitarETab(Linha(j, "edtQtdeDiasCheque"), "30");
            Clicar(Controle<QPushButton>(j, "btnAdicionarChq"));
        }
        Clicar(Controle<QPushButton>(j, "btnGerarParcelas"));
        Linha(j, "edtCodigoProduto")->setFocus();
        Tecla(Linha(j, "edtCodigoProduto"), Qt::Key_D, Qt::AltModifier);
        return Linha(j, "edtValorEntrada");
    }
    // Posts the item with Enter in the box; the stored item's column.
    static std::function<std::optional<double>(TfrmPedido&, QLineEdit&)> LancarItem(const char* coluna) {
        return [coluna](TfrmPedido& j, QLineEdit& caixa) -> std::optional<double> {
            Tecla(&caixa, Qt::Key_Return);
            if (Id(j) == 0 || !j.Editor().Documento().TemItens()) return std::nullopt;
            return UltimoItem(coluna, Id(j));
        };
    }
    // A DAV with one item of 20 units, so a total box has a value to work on.
    static void ComItem(TfrmPedido& j) { Lancar(j, Produto(0), "20"); }
};

// The delivery side's number boxes: the freight, the volumes and the change.
TEST_F(CaixasPedidoProgramaTest, APointTypedInTheDeliveryBoxes) {
    ConferirCaixas({
        {"Valor Frete:", false,
         [](TfrmPedido& j) {
             Pagina(j, "Transportadora");
             return Linha(j, "edtVrFrete");
         },
         SalvarComItem(Produto(1), "vr_frete")},
        {"Volumes:", true,
         [](TfrmPedido& j) {
             Pagina(j, "Transportadora");
             return Linha(j, "edtVolume");
         },
         SalvarComItem(Produto(1), "volume")},
        {"Enviar troco para:", false,
         [](TfrmPedido& j) {
             Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "82");
             Tecla(nullptr, Qt::Key_Tab);
             Linha(j, "edtCodigoProduto")->setFocus();
             Tecla(Linha(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
             Escolher(Controle<QComboBox>(j, "cboTipoEntrega"), QString::fromUtf8("4"));
             DigitarETab(Linha(j, "edtNumero"), "10");
             return Linha(j, "edtVrTrocoPara");
         },
         SalvarComItem(Barato(), "vr_troco_para")},
    });
}

// The entry bar's number boxes: the quantity of a product sold in fractions
// and of one that is not, the unit price and the item discount.
TEST_F(CaixasPedidoProgramaTest, APointTypedInTheItemBoxes) {
    ConferirCaixas({
        {"Qtde of a product sold in fractions",
         false,
         [](TfrmPedido& j) {
             DigitarETab(Linha(j, "edtCodigoProduto"), Barras(Fracionado()));
             return Linha(j, "edtQtde");
         },
         LancarItem("qtde"),
         true,
         {},
         3},
        {"Qtde of a product not sold in fractions", true,
         [](TfrmPedido& j) {
             DigitarETab(Linha(j, "edtCodigoProduto"), Barras(Inteiro()));
             return Linha(j, "edtQtde");
         },
         LancarItem("qtde"), true, "Este produto é vendido em unidades inteiras"},
        {"Vr Unit", false,
         [](TfrmPedido& j) {
             DigitarETab(Linha(j, "edtCodigoProduto"), Barras(Produto(2)));
             return Linha(j, "edtValorUnit");
         },
         LancarItem("valorunit")},
        {"the item discount",
         false,
         [](TfrmPedido& j) {
             DigitarETab(Linha(j, "edtCodigoProduto"), Barras(Produto(2)));
             Tecla(Linha(j, "edtQtde"), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
             return Linha(j, "edtDesconto");
         },
         LancarItem("desconto"),
         false,
         {},
         3},
    });
}

// The totals' and instalments' number boxes: the subtotal discount, the
// surcharge, the down payment and the instalment value.
TEST_F(CaixasPedidoProgramaTest, APointTypedInTheTotalBoxes) {
    ConferirCaixas({
        {"the subtotal discount", false,
         [](TfrmPedido& j) {
             ComItem(j);
             Tecla(Linha(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
             return Linha(j, "edtDescontoSubtotal");
         },
         [](TfrmPedido& j, QLineEdit& caixa) -> std::optional<double> {
             Tecla(&caixa, Qt::Key_Tab);
             return j.Editor().Totais().Painel().descontoSubtotal;
         },
         false},
        {"the surcharge", false,
         [](TfrmPedido& j) {
             ComItem(j);
             // Ctrl+A from the item grid (in a box it selects the box's text).
             Grade(j)->setFocus(Qt::MouseFocusReason);
             Tecla(Grade(j), Qt::Key_A, Qt::ControlModifier);
             return Linha(j, "edtAcrescimo");
         },
         [](TfrmPedido& j, QLineEdit& caixa) -> std::optional<double> {
             Tecla(&caixa, Qt::Key_Tab);
             return j.Editor().Totais().Painel().acrescimo;
         }},
        {"the down payment", false,
         [](TfrmPedido& j) {
             // An order above the thousands typed, on the card with its
             // instalment (a cash order takes no down payment).
             Lancar(j, Produto(0), "2000");
             return ComParcelaNoCartao(j);
         },
         SalvarComF2("nvalor_ent")},
        {"the instalment value", false,
         [](TfrmPedido& j) {
             ComItem(j);
             Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03");
             Tecla(nullptr, Qt::Key_Tab);
             Clicar(Controle<QRadioButton>(j, "radLancar"));
             return Linha(j, "edtValorCheque");
         },
         [](TfrmPedido& j, QLineEdit& caixa) -> std::optional<double> {
             Tecla(&caixa, Qt::Key_Tab);
             return j.Editor().Parcelas().Painel().valorCheque;
         }},
    });
}

// "1,234.56" (the English form: a comma, then a full stop) typed key by key
// or pasted into a money box of the order window is refused in words when the
// box is left: the focus and the text stay, and nothing of it reaches the
// order. Written as staff write it, the box then gives the order its number.
// Before, typed, the full stop jumped to the decimals and the order stored
// 1,56 without a word.
TEST_F(CaixasPedidoProgramaTest, TheEnglishFormIsRefusedInWordsInTheMoneyBoxes) {
    struct TCaso {
        const char* nome;
        bool colar;
        std::function<QLineEdit*(TfrmPedido&)> entrar;
        std::function<std::optional<double>(TfrmPedido&, QLineEdit&)> gravar;
    };
    auto frete = [](TfrmPedido& j) {
        Pagina(j, "Transportadora");
        return Linha(j, "edtVrFrete");
    };
    auto entrada = [](TfrmPedido& j) {
        // An order above the thousands typed, on the card with its
        // instalment (a cash order takes no down payment).
        Lancar(j, Produto(0), "2000");
        return ComParcelaNoCartao(j);
    };
    const std::vector<TCaso> casos = {
        {"Valor Frete, typed", false, frete, SalvarComItem(Produto(1), "vr_frete")},
        {"Valor Frete, pasted", true, frete, SalvarComItem(Produto(1), "vr_frete")},
        {"Valor Entrada, typed", false, entrada, SalvarComF2("nvalor_ent")},
        {"Valor Entrada, pasted", true, entrada, SalvarComF2("nvalor_ent")},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaso& c : casos) {
            const std::string caso = std::string(c.nome) + ": ";
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back(caso + "no DAV window");
            QLineEdit* caixa = c.entrar(*j);
            if (!caixa || !caixa->isEnabled() || caixa->isReadOnly()) {
                falhas.push_back(caso + "the box takes input (focus on " + Foco() + ")");
                EncerrarJanelasPedido(principal);
                continue;
            }
            caixa->setFocus(Qt::MouseFocusReason);
            caixa->selectAll();
            if (c.colar) {
                QApplication::clipboard()->setText("1,234.56");
                QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(caixa, "1,234.56");
            }
            const QString lido = caixa->text();
            dialogos.ExpectExceptionBox("'" + lido.toStdString() + "' não é um número válido" + Campo(*caixa));
            Tecla(caixa, Qt::Key_Tab);
            if (!dialogos.Done()) falhas.push_back(caso + "leaving the box refuses \"" + lido.toStdString() + "\"");
            if (QApplication::focusWidget() != caixa)
                falhas.push_back(caso + "the focus stays in the box (on " + Foco() + ")");
            if (caixa->text() != lido)
                falhas.push_back(caso + "the box keeps \"" + lido.toStdString() + "\", not \"" +
                                 caixa->text().toStdString() + "\"");
            // Written as staff write it.
            caixa->selectAll();
            QTest::keyClicks(caixa, "1.234,56");
            const std::optional<double> gravado = c.gravar(*j, *caixa);
            if (!gravado)
                falhas.push_back(caso + "the order is saved (focus on " + Foco() + ")");
            else if (std::abs(*gravado - 1234.56) > 1e-9)
                falhas.push_back(caso + "the order stores " + std::to_string(*gravado));
            if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
}

// The unit price stores no digit past the decimals it shows: a third
// decimal typed stays in the box and Enter refuses it in words, as pasted
// (it was dropped as it was typed, "12,503" showing 12,50 without a word);
// never shown and then dropped when the box is left ("12.503" is written as
// thousands, as in every box of two decimals). The box shows what the item
// stores.
TEST_F(CaixasPedidoProgramaTest, TheUnitPriceShowsWhatTheItemStores) {
    const struct {
        const char* digitado;
        const char* mostrado;
        std::string recusa;  // none: Enter posts the item
    } casos[] = {{"12,503", "12,503", "'12,503' tem mais de 2 casas decimais para o campo 'Vr Unit'."},
                 {"12.503", "12.503", ""},
                 {"12,5", "12,5", ""}};
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const auto& c : casos) {
            const std::string caso = std::string("Vr Unit <- \"") + c.digitado + "\": ";
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back(caso + "no DAV window");
            DigitarETab(Linha(*j, "edtCodigoProduto"), Barras(Produto(2)));
            QLineEdit* caixa = Linha(*j, "edtValorUnit");
            Digitar(caixa, c.digitado);
            QString texto = caixa->text();
            if (texto != c.mostrado) falhas.push_back(caso + "the box shows \"" + texto.toStdString() + "\"");
            if (!c.recusa.empty()) {
                dialogos.ExpectExceptionBox(c.recusa);
                Tecla(caixa, Qt::Key_Return);
                if (!dialogos.Done()) falhas.push_back(caso + "Enter refuses it in words");
                if (j->Editor().Documento().TemItens()) falhas.push_back(caso + "the refused price posts no item");
                // The clerk takes the third decimal back.
                caixa->end(false);
                Tecla(caixa, Qt::Key_Backspace);
                texto = caixa->text();
            }
            Tecla(caixa, Qt::Key_Return);
            if (Id(*j) == 0 || !j->Editor().Documento().TemItens()) {
                falhas.push_back(caso + "the item is posted (focus on " + Foco() + ")");
            } else {
                const double gravado = UltimoItem("valorunit", Id(*j));
                if (std::abs(gravado - Mostrado(texto)) > 1e-9)
                    falhas.push_back(caso + "shown \"" + texto.toStdString() + "\", stored " + std::to_string(gravado));
            }
            if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
}

// What a box of the entry bar cannot take, typed key by key or pasted, is
// refused in words when the box is left (Enter posts nothing): the focus and
// the text stay there for correction and no item is stored. A quantity with
// a fraction of a product sold in whole units is refused as such, never read
// as another number (typed "2,5" was 25); a price pasted with more decimals
// than the box shows is refused, never dropped for the price the box held.
// Corrected, the item stores what the box shows; what the box can take
// ("1.234" units) is stored as it reads.
TEST_F(CaixasPedidoProgramaTest, WhatAnEntryBoxCannotTakeTypedOrPastedIsRefusedInWords) {
    const std::string inteirasQtde = "Este produto é vendido em unidades inteiras para o campo 'Qtde'.";
    struct TCaso {
        const char* caixa;
        int produto;  // 0: sold in whole units, 1: in fractions, 2: another
        const char* texto;
        bool colar;
        std::string recusa;  // none: the box takes the text
        const char* correcao;
        const char* coluna;
        double gravado;
    };
    const std::vector<TCaso> casos = {
        {"edtQtde", 0, "2,5", false, inteirasQtde, "3", "qtde", 3},
        {"edtQtde", 0, "2,5", true, inteirasQtde, "3", "qtde", 3},
        {"edtQtde", 0, "2.5", false, inteirasQtde, "2", "qtde", 2},
        {"edtQtde", 0, "1.234,56", false, inteirasQtde, "4", "qtde", 4},
        {"edtQtde", 0, "1.234,56", true, inteirasQtde, "4", "qtde", 4},
        {"edtQtde", 0, "12,3456", false, inteirasQtde, "5", "qtde", 5},
        {"edtQtde", 0, "12,3456", true, inteirasQtde, "5", "qtde", 5},
        {"edtQtde", 0, "1.234", false, "", "", "qtde", 1234},
        {"edtQtde", 0, "1.234", true, "", "", "qtde", 1234},
        {"edtQtde", 1, "1,23456", true, "'1,23456' tem mais de 3 casas decimais para o campo 'Qtde'.", "1,234", "qtde",
         1.234},
        {"edtValorUnit", 2, "12,3456", true, "'12,3456' tem mais de 2 casas decimais para o campo 'Vr Unit'.", "12,34",
         "valorunit", 12.34},
        {"edtValorUnit", 2, "R$ 12,50", true, "'R$ 12,50' não é um número válido para o campo 'Vr Unit'.", "12,5",
         "valorunit", 12.5},
        // Typed as pasted: a minus sign, a digit past the decimals or past the
        // column's digits stays in the box and is refused in words; before,
        // the key was dropped and "-1" posted 1 unit.
        {"edtQtde", 0, "-1", false, "'-1' não é um número válido para o campo 'Qtde'.", "1", "qtde", 1},
        {"edtQtde", 0, "-1", true, "'-1' não é um número válido para o campo 'Qtde'.", "1", "qtde", 1},
        {"edtQtde", 1, "-0,5", false, "'-0,5' não é um número válido para o campo 'Qtde'.", "0,5", "qtde", 0.5},
        {"edtQtde", 1, "1,23456", false, "'1,23456' tem mais de 3 casas decimais para o campo 'Qtde'.", "1,234", "qtde",
         1.234},
        {"edtQtde", 0, "123456789012", false, "'123456789012' tem mais de 11 dígitos para o campo 'Qtde'.", "6", "qtde",
         6},
        // A letter typed stays as pasted and is refused in the paste's words;
        // before, it was dropped and "1a2" posted 12 units.
        {"edtQtde", 0, "1a2", false, "'1a2' não é um número válido para o campo 'Qtde'.", "2", "qtde", 2},
        {"edtQtde", 0, "1a2", true, "'1a2' não é um número válido para o campo 'Qtde'.", "2", "qtde", 2},
        {"edtQtde", 1, "0,5x", false, "'0,5x' não é um número válido para o campo 'Qtde'.", "0,5", "qtde", 0.5},
        {"edtValorUnit", 2, "12,5o", false, "'12,5o' não é um número válido para o campo 'Vr Unit'.", "12,5",
         "valorunit", 12.5},
        {"edtValorUnit", 2, "12,3456", false, "'12,3456' tem mais de 2 casas decimais para o campo 'Vr Unit'.", "12,34",
         "valorunit", 12.34},
        {"edtValorUnit", 2, "-12,50", false, "'-12,50' não é um número válido para o campo 'Vr Unit'.", "12,5",
         "valorunit", 12.5},
        {"edtValorUnit", 2, "-12,50", true, "'-12,50' não é um número válido para o campo 'Vr Unit'.", "12,5",
         "valorunit", 12.5},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaso& c : casos) {
            const std::string caso =
                std::string(c.caixa) + (c.colar ? " <- pasted \"" : " <- typed \"") + c.texto + "\": ";
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back(caso + "no DAV window");
            const std::string& produto = c.produto == 0 ? Inteiro() : c.produto == 1 ? Fracionado() : Produto(2);
            DigitarETab(Linha(*j, "edtCodigoProduto"), Barras(produto));
            QLineEdit* caixa = Linha(*j, c.caixa);
            EscreverSobre(caixa, c.texto, c.colar);
            const QString lido = caixa->text();
            if (lido != QString::fromUtf8(c.texto))
                falhas.push_back(caso + "the box holds the text as it came: \"" + lido.toStdString() + "\"");
            if (!c.recusa.empty()) {
                dialogos.ExpectExceptionBox(c.recusa);
                Tecla(caixa, Qt::Key_Return);
                if (!dialogos.Done()) falhas.push_back(caso + "Enter refuses it in words");
                if (QApplication::focusWidget() != caixa)
                    falhas.push_back(caso + "the focus stays in the box (on " + Foco() + ")");
                if (caixa->text() != lido)
                    falhas.push_back(caso + "the box keeps \"" + lido.toStdString() + "\", not \"" +
                                     caixa->text().toStdString() + "\"");
                if (j->Editor().Documento().TemItens())
                    falhas.push_back(caso + "no item is posted, but one of " +
                                     std::to_string(j->Editor().Documento().LinhasItens().front().atual.QTDE) + " at " +
                                     std::to_string(j->Editor().Documento().LinhasItens().front().atual.VALORUNIT));
                caixa->selectAll();
                QTest::keyClicks(caixa, QString::fromUtf8(c.correcao));
            }
            Tecla(caixa, Qt::Key_Return);
            if (Id(*j) == 0 || !j->Editor().Documento().TemItens())
                falhas.push_back(caso + "the item is posted (focus on " + Foco() + ")");
            else if (const double gravado = UltimoItem(c.coluna, Id(*j)); std::abs(gravado - c.gravado) > 1e-9)
                falhas.push_back(caso + "the item stores " + std::to_string(gravado) + ", not " +
                                 std::to_string(c.gravado));
            if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
}

// A text a box of the entry bar refuses never reaches the order: typed keys
// "1a2" in the quantity of product 000013 and Enter post nothing, the
// refusal in words, the focus and the text staying; the button that posts
// (clicked as a shortcut clicks it, the focus still in the box) reads every
// box before it writes anything into the editor, so the entry, the totals
// shown and the stored order stay as they were. Before, the letter was
// dropped (12 units posted), and the button wrote a refused quantity or
// price into the editor's entry before any check ("1.234,56" units of a
// product sold whole, a price of "12,3456" posted at 12,3456).
TEST_F(CaixasPedidoProgramaTest, ARefusedTextNeverReachesTheOrder) {
    const std::string produto = "000013";
    Gravar("update produtos_estoque set nestoqatual = 1000000, nestoqreserv = 0 where acodproduto = :p",
           {{"p", produto}});
    Gravar(
        "update produtos p set venda_frac = 'F', aembalagem = 1, nestoqatual = (select sum(e.nestoqatual) from "
        "produtos_estoque e where e.acodproduto = p.acodproduto and e.acodempresa = p.acodempresa), nestoqreserv "
        "= 0 where p.acodproduto = :p",
        {{"p", produto}});
    struct TCaso {
        const char* caixa;
        const char* texto;
        bool colar;
        bool botao;  // posted with the button; else Enter in the box
        std::string recusa;
    };
    const std::vector<TCaso> casos = {
        {"edtQtde", "1a2", false, false, "'1a2' não é um número válido para o campo 'Qtde'."},
        {"edtQtde", "1a2", false, true, "'1a2' não é um número válido para o campo 'Qtde'."},
        {"edtQtde", "1.234,56", true, true, "Este produto é vendido em unidades inteiras para o campo 'Qtde'."},
        {"edtQtde", "123456789012", false, true, "'123456789012' tem mais de 11 dígitos para o campo 'Qtde'."},
        {"edtValorUnit", "12,3456", true, true, "'12,3456' tem mais de 2 casas decimais para o campo 'Vr Unit'."},
        {"edtValorUnit", "1a2", false, true, "'1a2' não é um número válido para o campo 'Vr Unit'."},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::int32_t> ids;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaso& c : casos) {
            const std::string caso = std::string(c.caixa) + (c.colar ? " <- pasted \"" : " <- typed \"") + c.texto +
                                     (c.botao ? "\", the button: " : "\", Enter: ");
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back(caso + "no DAV window");
            Lancar(*j, Produto(0), "2");
            const std::int32_t id = Id(*j);
            if (id == 0) {
                falhas.push_back(caso + "the first item saves the DAV");
                EncerrarJanelasPedido(principal);
                continue;
            }
            ids.push_back(id);
            const std::string itens = Texto("select count(*) from itemspedido where pedido_id = :id", {{"id", id}});
            const std::string valor = Texto("select valorpedido from roderad where id = :id", {{"id", id}});
            DigitarETab(Linha(*j, "edtCodigoProduto"), Barras(produto));
            const roderad::TEntradaItem entrada = j->Editor().Entrada().Campos();
            const roderad::TPainelTotais totais = j->Editor().Totais().Painel();
            const std::size_t linhas = j->Editor().Documento().LinhasItens().size();
            QLineEdit* caixa = Linha(*j, c.caixa);
            EscreverSobre(caixa, c.texto, c.colar);
            if (caixa->text() != QString::fromUtf8(c.texto))
                falhas.push_back(caso + "the box holds the text as it came: \"" + caixa->text().toStdString() + "\"");
            dialogos.ExpectExceptionBox(c.recusa);
            if (c.botao)
                Controle<QPushButton>(*j, "btnLancar")->click();
            else
                Tecla(caixa, Qt::Key_Return);
            QApplication::processEvents();
            if (!dialogos.Done()) falhas.push_back(caso + "refused in words");
            if (QApplication::focusWidget() != caixa)
                falhas.push_back(caso + "the focus stays in the box (on " + Foco() + ")");
            if (caixa->text() != QString::fromUtf8(c.texto))
                falhas.push_back(caso + "the box keeps the text: \"" + caixa->text().toStdString() + "\"");
            const roderad::TEntradaItem& depois = j->Editor().Entrada().Campos();
            if (depois.qtde != entrada.qtde || depois.valorUnit != entrada.valorUnit ||
                depois.desconto != entrada.desconto)
                falhas.push_back(caso + "the entry keeps " + std::to_string(entrada.qtde) + " at " +
                                 std::to_string(entrada.valorUnit) + ", not " + std::to_string(depois.qtde) + " at " +
                                 std::to_string(depois.valorUnit));
            const roderad::TPainelTotais& agora = j->Editor().Totais().Painel();
            if (agora.valorPedido != totais.valorPedido || agora.subtotal != totais.subtotal ||
                agora.valorLiquido != totais.valorLiquido || agora.qtdeItens != totais.qtdeItens)
                falhas.push_back(caso + "the totals stay " + std::to_string(totais.valorLiquido) + ", not " +
                                 std::to_string(agora.valorLiquido));
            if (j->Editor().Documento().LinhasItens().size() != linhas) falhas.push_back(caso + "no item is posted");
            if (Texto("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}) != itens ||
                Texto("select valorpedido from roderad where id = :id", {{"id", id}}) != valor)
                falhas.push_back(caso + "the stored order stays as it was");
            if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
    for (const std::int32_t id : ids)
        EXPECT_EQ(
            Texto("select count(*) from itemspedido where pedido_id = :id and produto_id = '000013'", {{"id", id}}),
            "0");
}

// A refused quantity stays refused once: after the paste refused on a click
// into the product box, the window given back the activation (as a desktop
// gives it back when the refusal's box closes, to the box clicked) shows no
// refusal again; the focus is back in the quantity, and the clerk corrects it.
TEST_F(CaixasPedidoProgramaTest, ARefusalComesOnceAndLeavesTheFocusInItsBox) {
    const std::string inteiras = "Este produto é vendido em unidades inteiras para o campo 'Qtde'.";
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Linha(*j, "edtCodigoProduto"), Barras(Inteiro()));
        QLineEdit* qtde = Linha(*j, "edtQtde");
        QLineEdit* codigo = Linha(*j, "edtCodigoProduto");
        qtde->setFocus(Qt::MouseFocusReason);
        qtde->selectAll();
        QApplication::clipboard()->setText("1.234,56");
        QTest::keyClick(qtde, Qt::Key_V, Qt::ControlModifier);
        dialogos.ExpectExceptionBox(inteiras);
        QTest::mouseClick(codigo, Qt::LeftButton);
        QApplication::processEvents();
        if (!dialogos.Done()) falhas.push_back("the click refuses the quantity in words");
        if (QApplication::focusWidget() != qtde)
            falhas.push_back("after the refusal the focus is in the quantity (on " + Foco() + ")");
        // The activation given back to the window, onto the box clicked.
        codigo->setFocus(Qt::ActiveWindowFocusReason);
        QApplication::processEvents();
        if (QApplication::focusWidget() != qtde)
            falhas.push_back("the window given back keeps the focus in the quantity (on " + Foco() + ")");
        if (qtde->text() != "1.234,56") falhas.push_back("the quantity keeps \"" + qtde->text().toStdString() + "\"");
        // The clerk corrects it and posts the item.
        qtde->selectAll();
        QTest::keyClicks(qtde, "7");
        Tecla(qtde, Qt::Key_Return);
        if (Id(*j) == 0 || !j->Editor().Documento().TemItens())
            falhas.push_back("the item is posted (focus on " + Foco() + ")");
        else if (UltimoItem("qtde", Id(*j)) != 7)
            falhas.push_back("the item stores " + std::to_string(UltimoItem("qtde", Id(*j))));
        EncerrarJanelasPedido(principal);
    });
    Conferir(falhas, dialogos);
}

// "12.503" is one number in every box: typed key by key or pasted into the
// unit price of a DAV (two decimals) or of a DAT (four), it is 12.503 and the
// item stores 12503; "12.5034" in the DAT's box is 12,5034, typed or pasted,
// as the separators of a pasted text read.
TEST_F(CaixasPedidoProgramaTest, TwelveThousandFiveHundredAndThreeInEveryPriceBox) {
    struct TCaso {
        bool dat;
        const char* texto;
        bool colar;
        double gravado;
    };
    const std::vector<TCaso> casos = {
        {false, "12.503", false, 12503}, {false, "12.503", true, 12503},    {true, "12.503", false, 12503},
        {true, "12.503", true, 12503},   {true, "12.5034", false, 12.5034}, {true, "12.5034", true, 12.5034},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaso& c : casos) {
            const std::string caso =
                std::string(c.dat ? "DAT" : "DAV") + (c.colar ? " <- pasted \"" : " <- typed \"") + c.texto + "\": ";
            TfrmPedido* j = nullptr;
            if (c.dat) {
                Menu(principal, roderad::TEntradaMenu::LancamentoDAT);
                j = Ativa<TfrmPedido>(principal);
                if (j) DigitarETab(Linha(*j, "dbeCliente"), "2501");
            } else {
                j = DAV(principal);
            }
            if (!j) return falhas.push_back(caso + "no window");
            DigitarETab(Linha(*j, "edtCodigoProduto"), Barras(Produto(3)));
            QLineEdit* caixa = Linha(*j, "edtValorUnit");
            caixa->setFocus(Qt::MouseFocusReason);
            caixa->selectAll();
            if (c.colar) {
                QApplication::clipboard()->setText(c.texto);
                QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(caixa, c.texto);
            }
            const QString texto = caixa->text();
            if (std::abs(Mostrado(texto) - c.gravado) > 1e-9)
                falhas.push_back(caso + "the box shows \"" + texto.toStdString() + "\"");
            Tecla(caixa, Qt::Key_Return);
            if (Id(*j) == 0 || !j->Editor().Documento().TemItens())
                falhas.push_back(caso + "the item is posted (focus on " + Foco() + ")");
            else if (const double gravado = UltimoItem("valorunit", Id(*j)); std::abs(gravado - c.gravado) > 1e-9)
                falhas.push_back(caso + "shown \"" + texto.toStdString() + "\", stored " + std::to_string(gravado));
            if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
}

// The number prompt of the subtotal discount (Ctrl+Shift+V) refuses in words
// what its box cannot take, typed ("1,234.56" keys in as "1,23.56", a letter,
// a digit past the 15 it reads exactly) or pasted ("12,3456" into two
// decimals), and stays open on it; before, it closed with
// no discount and no word. Corrected, the order takes the discount typed.
TEST_F(CaixasPedidoProgramaTest, TheNumberPromptRefusesWhatItsBoxCannotTake) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        Lancar(*j, Produto(0), "20");
        dialogos.ExpectDialog("frmObterNumero", [&](QDialog& d) {
            auto* e = d.findChild<QLineEdit*>("edtValor");
            if (!e) return falhas.push_back("the prompt has its box"), d.reject();
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
            QTest::keyClicks(e, "1,234.56");
            const std::string digitado = e->text().toStdString();
            dialogos.ExpectExceptionBox("'" + digitado +
                                        "' não é um número válido para o campo 'Valor do Desconto ($)'.");
            QTest::keyClick(e, Qt::Key_Return);
            if (!d.isVisible()) return falhas.push_back("typed \"" + digitado + "\": the prompt stays open");
            if (e->text().toStdString() != digitado || d.focusWidget() != e)
                falhas.push_back("typed: the box keeps \"" + digitado + "\" and the focus");
            e->selectAll();
            QApplication::clipboard()->setText("12,3456");
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            if (e->text() != "12,3456") falhas.push_back("pasted: the box holds \"" + e->text().toStdString() + "\"");
            dialogos.ExpectExceptionBox("'12,3456' tem mais de 2 casas decimais para o campo 'Valor do Desconto ($)'.");
            QTest::keyClick(e, Qt::Key_Return);
            if (!d.isVisible()) return falhas.push_back("pasted \"12,3456\": the prompt stays open");
            if (e->text() != "12,3456" || d.focusWidget() != e)
                falhas.push_back("pasted: the box keeps \"12,3456\" and the focus");
            // A letter and a digit past the 15 a number is read with, typed,
            // are kept and refused as pasted; before, they were dropped.
            for (const auto& [texto, recusa] :
                 {std::pair<QString, std::string>{
                      "1,5x", "'1,5x' não é um número válido para o campo 'Valor do Desconto ($)'."},
                  {"1234567890123456",
                   "'1234567890123456' tem mais de 15 dígitos antes da vírgula para o campo 'Valor do Desconto "
                   "($)'."}}) {
                e->selectAll();
                QTest::keyClicks(e, texto);
                if (e->text() != texto) falhas.push_back("typed: the box holds \"" + e->text().toStdString() + "\"");
                dialogos.ExpectExceptionBox(recusa);
                QTest::keyClick(e, Qt::Key_Return);
                if (!d.isVisible())
                    return falhas.push_back("typed \"" + texto.toStdString() + "\": the prompt stays open");
                if (e->text() != texto || d.focusWidget() != e)
                    falhas.push_back("typed: the box keeps \"" + texto.toStdString() + "\" and the focus");
            }
            e->selectAll();
            QTest::keyClicks(e, "1,5");
            QTest::keyClick(e, Qt::Key_Return);
        });
        Tecla(Linha(*j, "edtCodigoProduto"), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        if (!dialogos.Done()) falhas.push_back("every refusal came");
        if (j->Editor().Totais().Painel().descontoSubtotal != 1.5)
            falhas.push_back("the order takes the discount: " +
                             std::to_string(j->Editor().Totais().Painel().descontoSubtotal));
        // Another item saves the order with its discount.
        Lancar(*j, Barato());
        id = Id(*j);
        EncerrarJanelasPedido(principal);
    });
    Conferir(falhas, dialogos);
    EXPECT_NE(id, 0);
}

// An instalment's value edited in its grid takes "." as the decimal
// separator too, and the instalment holds the value the cell showed; the
// English form ("1,234.56"), a minus sign or a third decimal typed, or a
// value pasted with more decimals than it stores, is refused in words and
// the cell opens again on the text, the focus in it, for correction.
TEST_F(CaixasPedidoProgramaTest, AnInstalmentValueEditedInItsGrid) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        // A DAV of one item on credit, with one instalment in 30 days (added
        // with "+" when the method made none): its instalments' grid.
        auto comParcela = [&](TfrmPedido& j) {
            Lancar(j, Produto(0), "20");
            Escolher(Controle<QComboBox>(&j, "cboFormasPgto"), "03");
            Tecla(nullptr, Qt::Key_Tab);
            auto* grade = Controle<QTableView>(&j, "dbgCheques");
            if (grade->model()->rowCount() == 0) {
                DigitarETab(Linha(j, "edtQtdeDiasCheque"), "30");
                Clicar(Controle<QPushButton>(&j, "btnAdicionarChq"));
            }
            return grade;
        };
        for (const char* digitado : {"10.50", "1.234,5"}) {
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            auto* grade = comParcela(*j);
            if (grade->model()->rowCount() == 0) {
                falhas.push_back("the credit method makes instalments");
                EncerrarJanelasPedido(principal);
                continue;
            }
            const QModelIndex celula = grade->model()->index(0, 1);
            // The cell chosen, its value typed over: the first key opens the cell's box.
            grade->setFocus(Qt::MouseFocusReason);
            grade->setCurrentIndex(celula);
            const QString teclas = QString::fromUtf8(digitado);
            QTest::keyClicks(grade, teclas.left(1));
            auto* editor = grade->findChild<QLineEdit*>();
            if (!editor) {
                falhas.push_back(std::string(digitado) + ": the value cell opens its number box");
                EncerrarJanelasPedido(principal);
                continue;
            }
            QTest::keyClicks(editor, teclas.mid(1));
            const QString texto = editor->text();
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            const double valor = j->Editor().Documento().LinhasParcelas().front().atual.VALOR;
            if (texto != "10,50" && texto != "1.234,5")
                falhas.push_back(std::string(digitado) + ": the cell shows \"" + texto.toStdString() + "\"");
            if (std::abs(valor - Mostrado(texto)) > 1e-9)
                falhas.push_back(std::string(digitado) + ": shown \"" + texto.toStdString() +
                                 "\", the instalment holds " + std::to_string(valor));
            EncerrarJanelasPedido(principal);
        }
        // What the cell cannot take, typed key by key, stays in it and is
        // refused in words, as pasted: the English form, a minus sign, a
        // third decimal (before, the third decimal and the minus were dropped
        // as they were typed, and "-5" gave the instalment 5). The
        // instalment keeps its value.
        const struct {
            const char* digitado;
            const char* recusa;
        } recusados[] = {
            {"1,234.56", "'1,234.56' não é um número válido para o campo 'Valor'."},
            {"-5", "'-5' não é um número válido para o campo 'Valor'."},
            {"12,345", "'12,345' tem mais de 2 casas decimais para o campo 'Valor'."},
        };
        for (const auto& r : recusados) {
            const std::string caso = std::string(r.digitado) + ": ";
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            auto* grade = comParcela(*j);
            if (grade->model()->rowCount() == 0) return falhas.push_back("the credit method makes instalments");
            const double antes = j->Editor().Documento().LinhasParcelas().front().atual.VALOR;
            grade->setFocus(Qt::MouseFocusReason);
            grade->setCurrentIndex(grade->model()->index(0, 1));
            const QString teclas = QString::fromUtf8(r.digitado);
            QTest::keyClicks(grade, teclas.left(1));
            auto* editor = grade->findChild<QLineEdit*>();
            if (!editor) return falhas.push_back(caso + "the value cell opens its number box");
            QTest::keyClicks(editor, teclas.mid(1));
            dialogos.ExpectExceptionBox(r.recusa);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            if (!dialogos.Done()) falhas.push_back(caso + "the cell refuses it in words");
            const double depois = j->Editor().Documento().LinhasParcelas().front().atual.VALOR;
            if (depois != antes)
                falhas.push_back(caso + "the instalment keeps " + std::to_string(antes) + ", not " +
                                 std::to_string(depois));
            // The cell opens again on the text refused, the focus in it; Escape
            // leaves the instalment as it was.
            auto* deNovo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!deNovo || !grade->isAncestorOf(deNovo) || deNovo->text() != teclas)
                falhas.push_back(caso + "the cell opens again on the text, the focus in it (on " + Foco() + ")");
            Tecla(nullptr, Qt::Key_Escape);
            EncerrarJanelasPedido(principal);
        }

        // Pasted with more decimals than the value stores: refused in words,
        // the cell open again on the paste; corrected, the instalment holds it.
        TfrmPedido* j = DAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        auto* grade = comParcela(*j);
        if (grade->model()->rowCount() == 0) return falhas.push_back("the credit method makes instalments");
        grade->setFocus(Qt::MouseFocusReason);
        grade->setCurrentIndex(grade->model()->index(0, 1));
        QTest::keyClicks(grade, "1");
        auto* editor = grade->findChild<QLineEdit*>();
        if (!editor) return falhas.push_back("12,3456: the value cell opens its number box");
        editor->selectAll();
        QApplication::clipboard()->setText("12,3456");
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        dialogos.ExpectExceptionBox("'12,3456' tem mais de 2 casas decimais para o campo 'Valor'.");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        if (!dialogos.Done()) falhas.push_back("12,3456: the cell refuses the paste in words");
        auto* deNovo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!deNovo || !grade->isAncestorOf(deNovo) || deNovo->text() != "12,3456") {
            falhas.push_back("12,3456: the cell opens again on the paste, the focus in it (on " + Foco() + ")");
        } else {
            deNovo->selectAll();
            QTest::keyClicks(deNovo, "12,34");
            QTest::keyClick(deNovo, Qt::Key_Return);
            QApplication::processEvents();
            const double valor = j->Editor().Documento().LinhasParcelas().front().atual.VALOR;
            if (std::abs(valor - 12.34) > 1e-9)
                falhas.push_back("12,3456 corrected: the instalment holds " + std::to_string(valor));
        }
        EncerrarJanelasPedido(principal);
    });
    Conferir(falhas, dialogos);
}

// Ctrl+A in a box of the order window that takes typing selects the box's
// text, as anywhere on the desktop: the digits typed next replace it and go
// where the clerk meant them, no surcharge is opened (not even for a
// supervisor, who is asked nothing) and the stored surcharge stays 0. With the
// focus in the item grid Ctrl+A still opens the surcharge.
TEST_F(CaixasPedidoProgramaTest, CtrlAInABoxThatTakesTypingSelectsItsText) {
    struct TCaso {
        const char* nome;
        // A new DAV made ready; the box, with the focus and some text in it.
        std::function<QWidget*(TfrmPedido&)> entrar;
        QString digitado;
        // The box left and the order saved: what the order holds of the box.
        std::function<std::string(TfrmPedido&)> gravar;
        std::string esperado;
    };
    auto numero = [](double v) { return QString::number(v).toStdString(); };
    auto ultimoItem = [numero](const char* coluna) {
        return [numero, coluna](TfrmPedido& j) {
            Tecla(nullptr, Qt::Key_Return);
            return Id(j) == 0 ? std::string("<not saved>") : numero(UltimoItem(coluna, Id(j)));
        };
    };
    // Leaves the box with Tab and posts another item, which saves the order.
    auto salvar = [](std::function<std::string(TfrmPedido&)> ler) {
        return [ler](TfrmPedido& j) {
            Tecla(nullptr, Qt::Key_Tab);
            Lancar(j, Produto(1));
            return Id(j) == 0 ? std::string("<not saved>") : ler(j);
        };
    };
    auto coluna = [](const char* nome) {
        return [nome](TfrmPedido& j) {
            return Texto(
                std::string("select coalesce(cast(") + nome + " as varchar(400)), '') from roderad where id = :id",
                {{"id", Id(j)}});
        };
    };
    const std::vector<TCaso> casos = {
        {"the product code",
         [](TfrmPedido& j) -> QWidget* {
             Digitar(Linha(j, "edtCodigoProduto"), "1");
             return Linha(j, "edtCodigoProduto");
         },
         Barras(Produto(0)),
         [](TfrmPedido& j) {
             Tecla(nullptr, Qt::Key_Tab);
             Tecla(Linha(j, "edtQtde"), Qt::Key_Return);
             return Id(j) == 0 ? std::string("<not saved>")
                               : Texto(
                                     "select first 1 produto_id from itemspedido where pedido_id = :id order by "
                                     "item_id desc",
                                     {{"id", Id(j)}});
         },
         Produto(0)},
        {"Qtde",
         [](TfrmPedido& j) -> QWidget* {
             DigitarETab(Linha(j, "edtCodigoProduto"), Barras(Produto(0)));
             Digitar(Linha(j, "edtQtde"), "5");
             return Linha(j, "edtQtde");
         },
         "3", ultimoItem("qtde"), "3"},
        {"Vr Unit",
         [](TfrmPedido& j) -> QWidget* {
             DigitarETab(Linha(j, "edtCodigoProduto"), Barras(Produto(2)));
             Digitar(Linha(j, "edtValorUnit"), "9");
             return Linha(j, "edtValorUnit");
         },
         "7", ultimoItem("valorunit"), "7"},
        {"the instalment panel's Dias",
         [](TfrmPedido& j) -> QWidget* {
             ComItem(j);
             Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03");
             Tecla(nullptr, Qt::Key_Tab);
             Digitar(Linha(j, "edtQtdeDiasCheque"), "30");
             return Linha(j, "edtQtdeDiasCheque");
         },
         "60", salvar([numero](TfrmPedido& j) { return numero(j.Editor().Parcelas().Painel().qtdeDiasCheque); }), "60"},
        {"Valor Frete:",
         [](TfrmPedido& j) -> QWidget* {
             Pagina(j, "Transportadora");
             Digitar(Linha(j, "edtVrFrete"), "5");
             return Linha(j, "edtVrFrete");
         },
         "12", salvar([numero](TfrmPedido& j) {
             return numero(Gravado("select vr_frete from roderad where id = :id", Id(j)));
         }),
         "12"},
        {"the customer code",
         [](TfrmPedido& j) -> QWidget* {
             Digitar(Linha(j, "dbeCliente"), "1");
             return Linha(j, "dbeCliente");
         },
         QString::number(Cliente()), salvar(coluna("cliente_id")), std::to_string(Cliente())},
        {"the observation",
         [](TfrmPedido& j) -> QWidget* {
             Controle<QTabWidget>(j, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(j, "tsObservacao"));
             QApplication::processEvents();
             auto* memo = Controle<QPlainTextEdit>(j, "memObservacao");
             memo->setFocus(Qt::MouseFocusReason);
             QTest::keyClicks(memo, "ABC");
             return memo;
         },
         // Tab would be typed into the text: the next item is keyed in at once.
         "ENTREGA",
         [coluna](TfrmPedido& j) {
             Lancar(j, Produto(1));
             return Id(j) == 0 ? std::string("<not saved>") : coluna("observacao")(j);
         },
         "ENTREGA"},
    };
    auto texto = [](QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
        return QString("<no box>");
    };
    auto selecionado = [](QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->selectedText();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->textCursor().selectedText();
        return QString();
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaso& c : casos) {
            const std::string caso = std::string(c.nome) + ": ";
            TfrmPedido* j = DAV(principal, std::string(c.nome) != "the customer code");
            if (!j) return falhas.push_back(caso + "no DAV window");
            QWidget* caixa = c.entrar(*j);
            const QString antes = texto(caixa);
            if (!caixa || QApplication::focusWidget() != caixa || antes.isEmpty()) {
                falhas.push_back(caso + "the box has the focus and a text (focus on " + Foco() + ")");
                EncerrarJanelasPedido(principal);
                continue;
            }
            Tecla(nullptr, Qt::Key_A, Qt::ControlModifier);
            if (QApplication::focusWidget() != caixa) falhas.push_back(caso + "the focus stays (on " + Foco() + ")");
            if (selecionado(caixa) != antes)
                falhas.push_back(caso + "Ctrl+A selects \"" + antes.toStdString() + "\", not \"" +
                                 selecionado(caixa).toStdString() + "\"");
            if (j->Editor().Totais().Painel().acrescimoHabilitado || !Linha(*j, "edtAcrescimo")->isReadOnly())
                falhas.push_back(caso + "no surcharge is opened");
            QTest::keyClicks(QApplication::focusWidget(), c.digitado);
            if (texto(caixa) != c.digitado)
                falhas.push_back(caso + "the digits replace the text: \"" + texto(caixa).toStdString() + "\"");
            const std::string gravado = c.gravar(*j);
            if (gravado != c.esperado) falhas.push_back(caso + "the order holds " + gravado + ", not " + c.esperado);
            if (Id(*j) == 0)
                falhas.push_back(caso + "the order is saved");
            else if (Gravado("select coalesce(nvaloracres, -1) from roderad where id = :id", Id(*j)) != 0)
                falhas.push_back(caso + "no surcharge is stored: " +
                                 numero(Gravado("select nvaloracres from roderad where id = :id", Id(*j))));
            if (!dialogos.Done()) falhas.push_back(caso + "every prompt came");
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
        // The item grid: Ctrl+A opens the surcharge, as it always did.
        TfrmPedido* j = DAV(principal);
        if (!j) return falhas.push_back("the grid: no DAV window");
        ComItem(*j);
        Grade(*j)->setFocus(Qt::MouseFocusReason);
        Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
        if (!j->Editor().Totais().Painel().acrescimoHabilitado || Linha(*j, "edtAcrescimo")->isReadOnly() ||
            !Linha(*j, "edtAcrescimo")->hasFocus())
            falhas.push_back("the grid: Ctrl+A opens the surcharge (focus on " + Foco() + ")");
        EncerrarJanelasPedido(principal);
    });
    Conferir(falhas, dialogos);
}

// Each code box of the order window takes the whole code typed or pasted, and
// leaving it with a code longer than its column holds is refused in
// Portuguese: the text stays as read, the focus stays in the box, and nothing
// of the code reaches the order.
TEST_F(CaixasPedidoProgramaTest, ACodeLongerThanItsColumnIsRefusedNotCut) {
    const QString lido = "00000000412345";
    struct TCaixaCodigo {
        const char* nome;
        const char* caixa;
        bool colar;  // pasted (a scanner's text arrives the same way), else typed
        QString texto;
        const char* mensagem;
        std::function<void(TfrmPedido&)> entrar;  // the box made reachable
        // What the order holds of the box's field (nothing, or what it had).
        std::function<std::string(TfrmPedido&)> campo;
    };
    auto opcional = [](const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : std::string("-"); };
    auto nada = [](TfrmPedido&) {};
    const std::vector<TCaixaCodigo> caixas = {
        {"Cliente (F6), typed", "dbeCliente", false, lido,
         "Código de cliente inválido: o código tem no máximo 9 dígitos.", nada,
         [&](TfrmPedido& j) { return opcional(j.Editor().Documento().Cabecalho().CLIENTE_ID); }},
        {"Cliente (F6), pasted", "dbeCliente", true, lido,
         "Código de cliente inválido: o código tem no máximo 9 dígitos.", nada,
         [&](TfrmPedido& j) { return opcional(j.Editor().Documento().Cabecalho().CLIENTE_ID); }},
        {"the salesperson", "dbeVendedor", false, lido,
         "Código de vendedor inválido: o código tem no máximo 9 dígitos.", nada,
         [&](TfrmPedido& j) { return opcional(j.Editor().Documento().Cabecalho().VENDEDOR_ID); }},
        {"the broker", "edtCodCorretor", true, lido, "Código de corretor inválido: o código tem no máximo 9 dígitos.",
         nada, [&](TfrmPedido& j) { return opcional(j.Editor().Documento().Cabecalho().CORRETOR_ID); }},
        {"the carrier", "edtTransportador", false, lido,
         "Código de transportador inválido: o código tem no máximo 9 dígitos.",
         [](TfrmPedido& j) { Pagina(j, "Transportadora"); },
         [&](TfrmPedido& j) { return opcional(j.Editor().Documento().Cabecalho().TRANSP_ID); }},
        {"the intermediary", "edtCodIntermed", false, lido,
         "Código de intermediador inválido: o código tem no máximo 9 dígitos.",
         [](TfrmPedido& j) {
             Escolher(Controle<QComboBox>(j, "cboIndPres"), "2");
             Pagina(j, "Intermediador");
         },
         [&](TfrmPedido& j) { return opcional(j.Editor().Documento().Cabecalho().ACODINTERMED); }},
        {"the product (a bar code of 14 characters at most)", "edtCodigoProduto", true, lido + lido,
         "Código de produto inválido: o código tem no máximo 14 caracteres.", nada,
         [](TfrmPedido& j) {
             const auto& p = j.Editor().Entrada().Campos().produto;
             return p ? p->codigo : std::string("-");
         }},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaixaCodigo& c : caixas) {
            const std::string caso = std::string(c.nome) + ": ";
            TfrmPedido* j = DAV(principal, std::string(c.caixa) != "dbeCliente");
            if (!j) return falhas.push_back(caso + "no DAV window");
            c.entrar(*j);
            QLineEdit* caixa = Linha(*j, c.caixa);
            const std::string antes = c.campo(*j);
            caixa->setFocus(Qt::MouseFocusReason);
            caixa->selectAll();
            if (c.colar) {
                QApplication::clipboard()->setText(c.texto);
                QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(caixa, c.texto);
            }
            if (caixa->text() != c.texto)
                falhas.push_back(caso + "the box takes the whole code: \"" + caixa->text().toStdString() + "\"");
            dialogos.ExpectMessage(ui::MsgIcon::None, "Erro", c.mensagem);
            Tecla(caixa, Qt::Key_Tab);
            if (!dialogos.Done()) falhas.push_back(caso + "leaving the box refuses the code");
            if (!caixa->hasFocus()) falhas.push_back(caso + "the focus stays in the box (on " + Foco() + ")");
            if (caixa->text() != c.texto)
                falhas.push_back(caso + "the box keeps the code as read: \"" + caixa->text().toStdString() + "\"");
            if (c.campo(*j) != antes) falhas.push_back(caso + "the order took " + c.campo(*j));
            Capturar(*j, std::string("DAV-codigo-") + c.caixa);
            EncerrarJanelasPedido(principal);
        }

        // A saved DAV: the customer code of a scanned card typed, then F8 from
        // the box; refused both times, the order keeps its customer.
        TfrmPedido* j = DAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        Lancar(*j, Produto(0));
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the DAV");
        Tecla(nullptr, Qt::Key_F6);
        QLineEdit* cliente = Linha(*j, "dbeCliente");
        if (!cliente->hasFocus()) return falhas.push_back("F6 goes to the customer (focus on " + Foco() + ")");
        cliente->selectAll();
        dialogos
            .ExpectMessage(ui::MsgIcon::None, "Erro", "Código de cliente inválido: o código tem no máximo 9 dígitos.")
            .ExpectMessage(ui::MsgIcon::None, "Erro", "Código de cliente inválido: o código tem no máximo 9 dígitos.");
        QTest::keyClicks(cliente, lido);
        Tecla(cliente, Qt::Key_Tab);
        Tecla(cliente, Qt::Key_F8);
        if (!cliente->hasFocus() || cliente->text() != lido)
            falhas.push_back("after F8 the box keeps the code and the focus (focus on " + Foco() + ")");
        if (j->Editor().Documento().Cabecalho().CLIENTE_ID != Cliente())
            falhas.push_back("the order took customer " +
                             std::to_string(j->Editor().Documento().Cabecalho().CLIENTE_ID.value_or(0)));
        EncerrarJanelasPedido(principal);
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select coalesce(cliente_id, 0) from roderad where id = :id", {{"id", id}}),
              std::to_string(Cliente()));
    EXPECT_EQ(Texto("select count(*) from roderad where cliente_id = 4 and id >= :id", {{"id", id}}), "0");
}

}  // namespace
