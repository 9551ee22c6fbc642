// What an order's stored values hold as a clerk meets them in the running
// program: a DAV, a quote and a service order with a surcharge typed by hand
// keep it when they are opened again from their lists and closed touching
// nothing; a quote with a surcharge becomes a DAV whose total carries it, as
// the approval dialog estimates it; a DAV that leaves a credit method with a
// down payment for cash keeps no down payment. Keys and clicks through the
// program's own start, every prompt scripted, the database read back after
// each step.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;
using E = roderad::TEntradaMenu;

// A document type as the clerk keys it: its menu entries, the product it
// takes and the prompts of its F8.
struct TTipoDocumento {
    const char* nome;
    E novo;
    E abrir;
    bool servico;                // its item is a service
    const char* perguntaTitulo;  // the question F8 asks, and its caption
    const char* pergunta;
    const char* sucessoTitulo;  // the box that gives the number
    const char* sucesso;
};

const TTipoDocumento kDAV{"DAV",
                          E::LancamentoDAV,
                          E::AbrirDAV,
                          false,
                          "Finalizar Pedido",
                          "Confirma o fechamento da janela de lançamento de pedido?",
                          "Finalizar Pedido",
                          "anote o Nº do Pedido"};
const TTipoDocumento kOrcamento{"quote",
                                E::LancamentoOrcamento,
                                E::AbrirOrcamento,
                                false,
                                "Salvar orçamento",
                                "Confirma o fechamento da janela de lançamento de orçamento?",
                                "Finalizar Orçamento",
                                "anote o Nº do Orçamento"};
const TTipoDocumento kServico{"service order",    E::LancamentoServico,
                              E::AbrirServico,    true,
                              "Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                              "Finalizar Pedido", "anote o Nº do Pedido"};

class ValoresPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
        // The counters go on from the demo's documents, so a number names one document.
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where tipo "
            "= 'V'), ult_pedido_orcamento = (select coalesce(max(numero), 0) from roderad where tipo = 'O'), "
            "ult_pedido_os = (select coalesce(max(numero), 0) from roderad where tipo = 'S')");
        // A service the service orders take: a product of the demo out of the
        // goods the other orders take, priced, with its bar code.
        Gravar(
            "update produtos set tipoproduto = '3' where acodproduto = (select first 1 p.acodproduto from produtos "
            "p where coalesce(p.linativo, 'F') <> 'T' and p.nprecovenda > 1 and p.acodbarras is not null and "
            "p.aunidade is not null order by p.acodproduto desc)");
    }

protected:
    static QLineEdit* Linha(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome); }
    static double Numero(const std::string& sql, std::int32_t id) { return Valor(sql, {{"id", id}}).AsDouble(); }
    // The stored total and surcharge, "valorpedido|nvaloracres".
    static std::string Valores(std::int32_t id) {
        return rtl::Format("%.2f|%.2f", Numero("select valorpedido from roderad where id = :id", id),
                           Numero("select nvaloracres from roderad where id = :id", id));
    }
    // Whether the stored total is its live items less the discounts plus the
    // surcharge, the freight and the IPI.
    static bool TotalConfere(std::int32_t id) {
        return std::fabs(Numero("select nvalorbruto - nvalordescit - nvalordesc + nvaloracres + vr_frete + "
                                "nvaloripi - valorpedido from roderad where id = :id",
                                id)) < 0.005 &&
               std::fabs(
                   Numero("select coalesce(sum(i.qtde * i.valorunit), 0) - (select nvalorbruto from roderad where id "
                          "= :id) from itemspedido i where i.pedido_id = :id and i.status = 'E'",
                          id)) < 0.005;
    }
    static std::string Servico() {
        return Texto(
            "select first 1 acodproduto from produtos where tipoproduto = '3' and coalesce(linativo, 'F') <> 'T' and "
            "nprecovenda > 1 and acodbarras is not null order by acodproduto desc");
    }
    static void Acionar(TfrmPedido& j, const char* acao) {
        QToolBar* barra = Controle<QToolBar>(j, "ToolBar");
        QWidget* botao = barra->widgetForAction(Controle<QAction>(j, acao));
        ASSERT_NE(botao, nullptr) << acao;
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
        QApplication::processEvents();
    }
    // The payment method of that code chosen and left with Tab.
    static bool Forma(TfrmPedido& j, const QString& codigo) {
        if (!Escolher(Controle<QComboBox>(j, "cboFormasPgto"), codigo)) return false;
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        return j.Editor().Documento().Cabecalho().FORMAPGTO == codigo.toStdString();
    }
    // One instalment in 30 days, then "Gera Parcelas": it takes what the down
    // payment leaves.
    static void ParcelaEm30Dias(TfrmPedido& j) {
        Clicar(Controle<QRadioButton>(j, "radCalcular"));
        if (j.Editor().Documento().QtdeParcelas() == 0) {
            DigitarETab(Linha(j, "edtQtdeDiasCheque"), "30");
            Clicar(Controle<QPushButton>(j, "btnAdicionarChq"));
        }
        Clicar(Controle<QPushButton>(j, "btnGerarParcelas"));
    }
    // F8 in the product box, its question answered Yes and its number box.
    static void F8(ui::test::ScriptedDialogs& dialogos, TfrmPedido& j, const TTipoDocumento& t) {
        dialogos.ExpectQuestion(t.perguntaTitulo, t.pergunta, ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, t.sucessoTitulo, t.sucesso);
        Linha(j, "edtCodigoProduto")->setFocus();
        Tecla(nullptr, Qt::Key_F8);
    }
    // A new DAV for the demo customer with two units of a product, saved by
    // its post: the window, its order's id in `id`; none, said in `falhas`.
    static TfrmPedido* DAVComItem(TfrmMain& principal, std::int32_t& id, std::vector<std::string>& falhas) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) {
            falhas.push_back("no DAV window");
            return nullptr;
        }
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, Produtos(1).at(0), "2");
        id = Id(*j);
        if (id == 0) {
            falhas.push_back("the first item saves the DAV");
            return nullptr;
        }
        return j;
    }
    // A new document of the type for the demo customer, with one item and the
    // surcharge typed by hand (Ctrl+A), finalised with F8: its id.
    static std::int32_t ComAcrescimo(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, const TTipoDocumento& t,
                                     const QString& acrescimo, std::vector<std::string>& falhas) {
        Menu(principal, t.novo);
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j) {
            falhas.push_back(std::string("no window for a new ") + t.nome);
            return 0;
        }
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, t.servico ? Servico() : Produtos(1).at(0), "1");
        const std::int32_t id = Id(*j);
        if (id == 0) {
            falhas.push_back(std::string("the item saves the ") + t.nome);
            return 0;
        }
        // The surcharge is reached with Ctrl+A from the item grid (a box that
        // takes typing selects its text instead).
        Grade(*j)->setFocus();
        Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
        if (!Linha(*j, "edtAcrescimo")->hasFocus()) falhas.push_back("Ctrl+A opens the surcharge");
        DigitarETab(Linha(*j, "edtAcrescimo"), acrescimo);
        F8(dialogos, *j, t);
        if (!dialogos.Done()) falhas.push_back(std::string("F8 finalises the ") + t.nome);
        return id;
    }
    // The type's list (the main window's "Abrir"), the order's row, "Editar";
    // a finalised order is reopened ("Sim"): the order's window.
    static TfrmPedido* Editar(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, const TTipoDocumento& t,
                              std::int32_t id, bool reabrir, std::vector<std::string>& falhas) {
        dialogos.ExpectDialog("frmListaRoderad", [&dialogos, &falhas, id, reabrir](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the order is in its list");
                return d.reject();
            }
            if (reabrir)
                dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Proteção de dados",
                                                 "Não é possível abrir um pedido que esteja finalizado para "
                                                 "alteração. Deseja reabrir o ",
                                                 ui::mrYes);
            QTest::mouseClick(Controle<QPushButton>(lista, "btnEditar"), Qt::LeftButton);
            if (d.isVisible()) d.reject();
        });
        principal.Acao(t.abrir)->trigger();
        QApplication::processEvents();
        TfrmPedido* j = JanelaAtiva(principal);
        if (!j || Id(*j) != id) {
            falhas.push_back("Editar opens the order's window");
            return nullptr;
        }
        return j;
    }
    // The company's personalization for one case, put back to none after it.
    struct TPersonalizacao {
        explicit TPersonalizacao(int codigo) { Gravar("update tabparam set cod_cliente = :c", {{"c", codigo}}); }
        ~TPersonalizacao() { Gravar("update tabparam set cod_cliente = 0"); }
        TPersonalizacao(const TPersonalizacao&) = delete;
        TPersonalizacao& operator=(const TPersonalizacao&) = delete;
    };
    // Ctrl+Delete on the grid's row of the item, its question answered Ok.
    // `depois` scripts what the deletion says after the question.
    static void ExcluirItem(ui::test::ScriptedDialogs& dialogos, TfrmPedido& j, int item,
                            const std::function<void()>& depois = {}) {
        QTableView& g = *Grade(j);
        const QString numero = QString::asprintf("%04d", item);
        int linha = -1;
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Nº Item"))
                for (int l = 0; l < g.model()->rowCount(); ++l)
                    if (g.model()->index(l, c).data().toString() == numero) linha = l;
        ASSERT_GE(linha, 0) << "item " << item << " in the grid";
        const QModelIndex i = g.model()->index(linha, 1);
        g.scrollTo(i);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(i).center());
        QApplication::processEvents();
        dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrOk);
        if (depois) depois();
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The stored surcharge, the count of instalments and whether the down
    // payment plus the instalments make the total: "8,30|1|sim".
    static std::string Pagamentos(std::int32_t id) {
        const double diferenca = Numero(
            "select p.nvalor_ent + coalesce((select sum(c.valor) from roderad_cheques c where c.pedido_id = "
            "p.id), 0) - p.valorpedido from roderad p where p.id = :id",
            id);
        return rtl::Format(
            "%.2f|%d|%s", Numero("select nvaloracres from roderad where id = :id", id),
            Valor("select count(*) from roderad_cheques where pedido_id = :id", {{"id", id}}).AsInteger(),
            std::fabs(diferenca) < 0.005 ? "sim" : "não");
    }
    static QAction* AcaoDoMenu(QWidget& w, const QString& texto) {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == texto) return a;
        return nullptr;
    }
};

// A DAV, a quote and a service order finalised with a surcharge typed by
// hand on a cash method, opened again from their lists (a finalised DAV and
// service order reopened) and closed touching nothing: the window shows the
// surcharge and the stored total and surcharge stay as they were.
TEST_F(ValoresPedidoProgramaTest, OpeningAnOrderKeepsItsHandSurcharge) {
    enum class Saida { F8, Fechar };
    struct Caso {
        const char* nome;
        const TTipoDocumento& tipo;
        bool reabrir;  // finalised: the list reopens it
        Saida saida;
        int personalizacao;  // service orders are offered under personalization 4
    };
    const Caso casos[] = {
        {"DAV, F8", kDAV, true, Saida::F8, 0},
        {"DAV, Fechar", kDAV, true, Saida::Fechar, 0},
        {"quote, F8", kOrcamento, false, Saida::F8, 0},
        {"service order, F8", kServico, true, Saida::F8, 4},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TPersonalizacao personalizacao(caso.personalizacao);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string finalizado, naJanela;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            id = ComAcrescimo(dialogos, principal, caso.tipo, "5,00", falhas);
            if (!id) return;
            finalizado = Valores(id);
            TfrmPedido* j = Editar(dialogos, principal, caso.tipo, id, caso.reabrir, falhas);
            if (!j) return;
            naJanela = rtl::Format("%.2f|%.2f", j->Editor().Totais().Painel().valorLiquido,
                                   j->Editor().Totais().Painel().acrescimo);
            if (caso.saida == Saida::F8) {
                F8(dialogos, *j, caso.tipo);
            } else {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, caso.tipo.sucessoTitulo, caso.tipo.sucesso);
                Acionar(*j, "actFecha");
            }
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        const double itens =
            Numero("select sum(qtde * valorunit) from itemspedido where pedido_id = :id and status = 'E'", id);
        EXPECT_EQ(finalizado, rtl::Format("%.2f|%.2f", itens + 5, 5.0)) << "the surcharge is stored";
        EXPECT_EQ(naJanela, finalizado) << "the opened window shows the stored total and surcharge";
        EXPECT_EQ(Valores(id), finalizado) << "opening and closing leaves the stored values";
        EXPECT_TRUE(TotalConfere(id));
        EXPECT_EQ(Texto("select bloqueado from roderad where id = :id", {{"id", id}}), "F");
    }
}

// A quote finalised with a surcharge typed by hand, approved from the quotes'
// list into a DAV: the approval dialog estimates what the customer was
// quoted, and the DAV stores that total with the quote's surcharge in it,
// adding up.
TEST_F(ValoresPedidoProgramaTest, AQuotesSurchargeGoesIntoItsDAVsTotal) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t orcamento = 0;
    std::string finalizado;
    QString valorOrcamento, estimado, corEstimado;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        orcamento = ComAcrescimo(dialogos, principal, kOrcamento, "3,00", falhas);
        if (!orcamento) return;
        finalizado = Valores(orcamento);
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, orcamento)) {
                falhas.push_back("the quote is in its list");
                return d.reject();
            }
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                valorOrcamento = Controle<QLineEdit>(a, "edtValorOrcamento")->text();
                estimado = Controle<QLineEdit>(a, "edtValorEstimado")->text();
                corEstimado = Controle<QLineEdit>(a, "edtValorEstimado")->styleSheet();
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                 "Pedido gerado com sucesso sob No.: ");
                QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                a.reject();
            });
            if (QAction* aprovar = AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento")))
                aprovar->trigger();
            else
                falhas.push_back("the list offers \"Aprovar orçamento\"");
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
        QApplication::processEvents();
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(orcamento, 0);
    const double itens =
        Numero("select sum(qtde * valorunit) from itemspedido where pedido_id = :id and status = 'E'", orcamento);
    EXPECT_EQ(finalizado, rtl::Format("%.2f|%.2f", itens + 3, 3.0)) << "the quote stores its surcharge";
    EXPECT_EQ(estimado.toStdString(), valorOrcamento.toStdString()) << "the estimate is what was quoted";
    EXPECT_FALSE(corEstimado.contains("FF8080", Qt::CaseInsensitive)) << corEstimado.toStdString();
    const std::int32_t dav =
        Valor("select first 1 id from roderad where pedido_id_orig = :id and tipo = 'V'", {{"id", orcamento}})
            .AsInteger();
    ASSERT_NE(dav, 0) << "the approval makes a DAV";
    EXPECT_EQ(Valores(dav), finalizado) << "the DAV's total carries the quote's surcharge";
    EXPECT_TRUE(TotalConfere(dav)) << "the DAV's total adds up";
}

// A DAV on credit with a down payment and its instalment, then cash: the
// down payment goes with the instalments, saying so, and F8 stores a cash
// order holding neither. The same for a DAV finalised on credit with its down payment,
// reopened from its list and finalised in cash.
TEST_F(ValoresPedidoProgramaTest, CashLeavesNoDownPaymentBehind) {
    struct Caso {
        const char* nome;
        bool finalizadoAntes;  // finalised on credit, then reopened from the list
    };
    const Caso casos[] = {{"a new DAV", false}, {"a finalised DAV reopened", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string aPrazo;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComItem(principal, id, falhas);
            if (!j) return;
            if (!Forma(*j, "03")) return falhas.push_back("CREDIARIO is chosen");
            Linha(*j, "edtCodigoProduto")->setFocus();
            Tecla(Linha(*j, "edtCodigoProduto"), Qt::Key_D, Qt::AltModifier);
            if (!Linha(*j, "edtValorEntrada")->hasFocus()) falhas.push_back("Alt+D opens the down payment");
            DigitarETab(Linha(*j, "edtValorEntrada"), "5,00");
            ParcelaEm30Dias(*j);
            if (std::fabs(j->Editor().Documento().Cabecalho().NVALOR_ENT - 5) > 0.001 ||
                j->Editor().Documento().QtdeParcelas() != 1)
                falhas.push_back("a down payment of 5,00 and one instalment");
            if (caso.finalizadoAntes) {
                F8(dialogos, *j, kDAV);
                aPrazo =
                    Texto("select status || '|' || formapgto from roderad where id = :id", {{"id", id}}) +
                    rtl::Format(
                        "|%.2f|%d", Numero("select nvalor_ent from roderad where id = :id", id),
                        Valor("select count(*) from roderad_cheques where pedido_id = :id", {{"id", id}}).AsInteger());
                j = Editar(dialogos, principal, kDAV, id, true, falhas);
                if (!j) return;
            }
            // What cash takes away is said.
            dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Valores do pedido",
                                             "Com a troca da forma de pagamento, os valores do pedido mudaram:\r\n- "
                                             "a entrada de R$ 5,00 foi retirada (agora R$ 0,00);\r\n- as parcelas "
                                             "(1, somando R$ ");
            if (!Forma(*j, "00")) return falhas.push_back("cash is chosen");
            if (std::fabs(j->Editor().Documento().Cabecalho().NVALOR_ENT) > 0.00005)
                falhas.push_back("cash keeps no down payment");
            if (j->Editor().Documento().QtdeParcelas() != 0) falhas.push_back("cash keeps no instalment");
            if (Linha(*j, "edtValorEntrada")->text() != "0,00")
                falhas.push_back("the down payment box shows " + Linha(*j, "edtValorEntrada")->text().toStdString());
            F8(dialogos, *j, kDAV);
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        if (caso.finalizadoAntes) {
            EXPECT_EQ(aPrazo, "P|03|5,00|1") << "finalised on credit with its down payment";
        }
        EXPECT_EQ(Texto("select status || '|' || formapgto from roderad where id = :id", {{"id", id}}), "P|00");
        EXPECT_NEAR(Numero("select nvalor_ent from roderad where id = :id", id), 0, 0.00005);
        EXPECT_EQ(Valor("select count(*) from roderad_cheques where pedido_id = :id", {{"id", id}}).AsInteger(), 0);
        EXPECT_TRUE(TotalConfere(id));
    }
}

// A surcharge (Ctrl+A) or a subtotal discount (Ctrl+D) typed in the totals of
// a DAV whose item is saved: F2 stores it with a total that adds up, and F8
// keeps it; "Fechar" asks, and "Não" drops it before the DAV is finalised.
TEST_F(ValoresPedidoProgramaTest, WhatIsTypedInTheTotalsIsSavedByF2AndDroppedByNo) {
    enum class TCampo { Acrescimo, Desconto };
    enum class TFim { F2, FecharNao };
    struct Caso {
        const char* nome;
        TCampo campo;
        const char* digitado;
        TFim fim;
    };
    const Caso casos[] = {{"a surcharge, F2", TCampo::Acrescimo, "5,00", TFim::F2},
                          {"a 10% subtotal discount, F2", TCampo::Desconto, "10", TFim::F2},
                          {"a surcharge, Fechar › Não", TCampo::Acrescimo, "5,00", TFim::FecharNao}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string aposF2;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComItem(principal, id, falhas);
            if (!j) return;
            QLineEdit* caixa = nullptr;
            if (caso.campo == TCampo::Acrescimo) {
                Grade(*j)->setFocus();
                Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
                caixa = Linha(*j, "edtAcrescimo");
            } else {
                Linha(*j, "edtCodigoProduto")->setFocus();
                Tecla(Linha(*j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
                caixa = Linha(*j, "edtDescontoSubtotal");
            }
            if (!caixa->hasFocus()) return falhas.push_back("the totals' box takes the focus");
            caixa->selectAll();
            DigitarETab(caixa, QString::fromUtf8(caso.digitado));
            if (caso.fim == TFim::F2) {
                Linha(*j, "edtCodigoProduto")->setFocus();
                Tecla(nullptr, Qt::Key_F2);
                aposF2 =
                    Valores(id) + rtl::Format("|%.2f", Numero("select nvalordesc from roderad where id = :id", id));
                F8(dialogos, *j, kDAV);
            } else {
                const QPointer<TfrmPedido> janela(j);
                dialogos
                    .ExpectMessage(
                        ui::MsgIcon::Warning, "Fechar",
                        rtl::Format("Deseja salvar as alterações realizadas?\r\n\r\nO pedido Nº %.6d já "
                                    "está gravado e continuará gravado: \"Não\" descarta apenas as "
                                    "alterações ainda não salvas. Ao fechar, o pedido é finalizado como estiver "
                                    "gravado.",
                                    j->Editor().Documento().Cabecalho().NUMERO),
                        ui::mrNo)
                    .ExpectMessageContaining(ui::MsgIcon::Information, kDAV.sucessoTitulo, kDAV.sucesso);
                Acionar(*j, "actFecha");
                if (janela && janela->isVisible()) falhas.push_back("\"Fechar\" closes the DAV");
            }
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        const double itens =
            Numero("select sum(qtde * valorunit) from itemspedido where pedido_id = :id and status = 'E'", id);
        double acrescimo = 0, desconto = 0;
        if (caso.fim == TFim::F2) {
            if (caso.campo == TCampo::Acrescimo)
                acrescimo = 5;
            else
                desconto = std::round(itens * 10) / 100;
        }
        const std::string esperado = rtl::Format("%.2f|%.2f|%.2f", itens + acrescimo - desconto, acrescimo, desconto);
        if (caso.fim == TFim::F2) {
            EXPECT_EQ(aposF2, esperado) << "F2 stores what the totals show";
        }
        EXPECT_EQ(Valores(id) + rtl::Format("|%.2f", Numero("select nvalordesc from roderad where id = :id", id)),
                  esperado);
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
        EXPECT_TRUE(TotalConfere(id));
    }
}

// A DAV on the credit card with two items and its 30-day instalment, some
// with a surcharge the supervisor gave (Ctrl+A, 8,30) and finalised, then
// reopened from the list: each step that changes an amount the clerk or the
// supervisor gave says so in words where it happens ("Valores do pedido",
// naming the step), and what is stored afterwards is what the window showed.
// Reopened, the card's interest (none) takes the surcharge's place at the
// first step that computes the totals again; besides, cash drops the
// instalment, a posting zeroes it, and a deleted item leaves an instalment
// larger than the total.
TEST_F(ValoresPedidoProgramaTest, WhatTheProgramChangesOfAGivenAmountIsSaidWhereItHappens) {
    const std::vector<std::string> produtos = Produtos(3);
    ASSERT_EQ(produtos.size(), 3u);
    enum class Passo { GerarParcelas, Dinheiro, LancarItem, ExcluirItem };
    struct Caso {
        const char* nome;
        bool acrescimoEReabertura;  // 8,30 given, finalised and reopened from the list
        Passo passo;
        const char* aviso;       // what the step says
        const char* armazenado;  // surcharge|instalments|payments make the total, once saved
    };
    const Caso casos[] = {
        {"reopened, Gera Parcelas", true, Passo::GerarParcelas,
         "Com a geração das parcelas, o acréscimo de R$ 8,30 foi retirado (agora R$ 0,00): dê o acréscimo de novo, "
         "se for o caso.",
         "0,00|1|sim"},
        {"reopened, cash", true, Passo::Dinheiro,
         "Com a troca da forma de pagamento, os valores do pedido mudaram:\r\n- o acréscimo de R$ 8,30 foi retirado "
         "(agora R$ 0,00): dê o acréscimo de novo, se for o caso;\r\n- as parcelas (1, somando R$ ",
         "0,00|0|não"},
        {"reopened, an item posted", true, Passo::LancarItem,
         "Com o item lançado, os valores do pedido mudaram:\r\n- o acréscimo de R$ 8,30 foi retirado (agora R$ "
         "0,00): dê o acréscimo de novo, se for o caso;\r\n- as parcelas foram zeradas (somavam R$ ",
         "0,00|1|não"},
        {"reopened, an item deleted", true, Passo::ExcluirItem,
         "Com o item excluído, os valores do pedido mudaram:\r\n- o acréscimo de R$ 8,30 foi retirado (agora R$ "
         "0,00): dê o acréscimo de novo, se for o caso;\r\n- as parcelas mais a entrada (R$ ",
         "0,00|1|não"},
        {"new, an item deleted", false, Passo::ExcluirItem, "Com o item excluído, as parcelas mais a entrada (R$ ",
         "0,00|1|não"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string finalizado, dita;
        double total = 0, parcelas = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
            Lancar(*j, produtos[0], "1");
            Lancar(*j, produtos[1], "1");
            id = Id(*j);
            if (id == 0) return falhas.push_back("the first item saves the DAV");
            if (!Forma(*j, "04")) return falhas.push_back("the credit card is chosen");
            if (caso.acrescimoEReabertura) {
                Grade(*j)->setFocus();
                Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
                if (!Linha(*j, "edtAcrescimo")->hasFocus()) return falhas.push_back("Ctrl+A opens the surcharge");
                DigitarETab(Linha(*j, "edtAcrescimo"), "8,30");
            }
            ParcelaEm30Dias(*j);
            if (!dialogos.Done()) return falhas.push_back("what the clerk gives is not announced");
            if (caso.acrescimoEReabertura) {
                F8(dialogos, *j, kDAV);
                finalizado = Pagamentos(id);
                j = Editar(dialogos, principal, kDAV, id, true, falhas);
                if (!j) return;
            }
            auto dito = [&] {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Valores do pedido", caso.aviso);
            };
            switch (caso.passo) {
                case Passo::GerarParcelas:
                    dito();
                    ParcelaEm30Dias(*j);
                    break;
                case Passo::Dinheiro:
                    dito();
                    if (!Forma(*j, "00")) falhas.push_back("cash is chosen");
                    break;
                case Passo::LancarItem:
                    dito();
                    Lancar(*j, produtos[2], "1");
                    break;
                case Passo::ExcluirItem:
                    ExcluirItem(dialogos, *j, 2, dito);
                    break;
            }
            if (!dialogos.Done()) return falhas.push_back("the step says what it changed");
            dita = "yes";
            total = j->Editor().Totais().Painel().valorLiquido;
            parcelas = j->Editor().Parcelas().TotalParcelas();
            Linha(*j, "edtCodigoProduto")->setFocus();
            Tecla(nullptr, Qt::Key_F2);
            if (j->Editor().AlteracoesPendentes()) falhas.push_back("F2 saves");
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        EXPECT_EQ(dita, "yes");
        if (caso.acrescimoEReabertura) {
            EXPECT_EQ(finalizado, "8,30|1|sim") << "finalised with the surcharge given";
        }
        EXPECT_EQ(Pagamentos(id), caso.armazenado);
        EXPECT_NEAR(Numero("select valorpedido from roderad where id = :id", id), total, 0.005)
            << "the stored total is the one shown";
        EXPECT_NEAR(Numero("select coalesce(sum(valor), 0) from roderad_cheques where pedido_id = :id", id), parcelas,
                    0.005)
            << "the stored instalments are the ones shown";
        EXPECT_TRUE(TotalConfere(id));
    }
}

// A DAV on the credit card with two items, the surcharge a supervisor gave
// (Ctrl+A, 8,30) and its 30-day instalment, finalised, reopened from the list
// and finalised again touching nothing (F8, or "Fechar", which finalises it on
// closing): the card's interest (none) takes the surcharge's place as the
// finalisation computes the totals it stores, and "Valores do pedido" says so,
// naming the finalisation, before anything is weighed or written. Where the
// payments are not weighed (personalization 1) the order is finalised with
// what the box said, and its log row names the total stored; where they are,
// the instalment no longer makes the total and the finalisation is refused
// after the box, the order stored as it was. Before, the surcharge went
// without a word (or with one after the refusal, naming no step).
TEST_F(ValoresPedidoProgramaTest, AFinalisationThatRecomputesAReopenedOrdersSurchargeSaysSo) {
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    struct Caso {
        const char* nome;
        int personalizacao;
        bool fechar;         // "Fechar" instead of F8
        const char* recusa;  // the refusal after the box; none: finalised
        const char* armazenado;
        const char* status;
    };
    const Caso casos[] = {
        {"F8, payments not weighed", 1, false, nullptr, "0,00|1|não", "P"},
        {"Fechar, payments not weighed", 1, true, nullptr, "0,00|1|não", "P"},
        {"F8, the instalment weighed", 0, false,
         "O valor das parcelas mais o valor da entrada não estão conferindo com o valor total do pedido", "8,30|1|sim",
         "A"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TPersonalizacao personalizacao(caso.personalizacao);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string finalizado;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = NovoDAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
            Lancar(*j, produtos[0], "1");
            Lancar(*j, produtos[1], "1");
            id = Id(*j);
            if (id == 0) return falhas.push_back("the first item saves the DAV");
            if (!Forma(*j, "04")) return falhas.push_back("the credit card is chosen");
            Grade(*j)->setFocus();
            Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
            if (!Linha(*j, "edtAcrescimo")->hasFocus()) return falhas.push_back("Ctrl+A opens the surcharge");
            DigitarETab(Linha(*j, "edtAcrescimo"), "8,30");
            ParcelaEm30Dias(*j);
            F8(dialogos, *j, kDAV);
            finalizado = Pagamentos(id);
            j = Editar(dialogos, principal, kDAV, id, true, falhas);
            if (!j) return;
            const QPointer<TfrmPedido> janela(j);
            // F8 asks first; the box comes before the payments are weighed.
            if (!caso.fechar) dialogos.ExpectQuestion(kDAV.perguntaTitulo, kDAV.pergunta, ui::mrYes);
            dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Valores do pedido",
                                             "Com a finalização do pedido, os valores do pedido mudaram:\r\n- o "
                                             "acréscimo de R$ 8,30 foi retirado (agora R$ 0,00): dê o acréscimo de "
                                             "novo, se for o caso;");
            if (caso.recusa)
                dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", caso.recusa);
            else
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, kDAV.sucessoTitulo, kDAV.sucesso);
            if (caso.fechar) {
                Acionar(*j, "actFecha");
            } else {
                Linha(*j, "edtCodigoProduto")->setFocus();
                Tecla(nullptr, Qt::Key_F8);
            }
            if (!dialogos.Done()) return falhas.push_back("the finalisation says what it changed");
            if (caso.recusa && janela && std::fabs(janela->Editor().Totais().Painel().acrescimo) > 0.005)
                falhas.push_back("the window shows the surcharge the box said");
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        EXPECT_EQ(finalizado, "8,30|1|sim") << "finalised with the surcharge given";
        EXPECT_EQ(Pagamentos(id), caso.armazenado);
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), caso.status);
        EXPECT_TRUE(TotalConfere(id));
        // The log rows of the order name the totals stored, each finalisation its own.
        const double itens =
            Numero("select sum(qtde * valorunit) from itemspedido where pedido_id = :id and status = 'E'", id);
        std::string valores = rtl::Format(
            "Valor: %s Obs.: Acrescimo no Sub Total de: (8,30), autorizado por: "
            "(ADMINISTRADOR) # Valor: %s",
            rtl::FormatFloat("#,###,##0.00", itens + 8.3), rtl::FormatFloat("#,###,##0.00", itens + 8.3));
        if (!caso.recusa) {
            EXPECT_NEAR(Numero("select valorpedido from roderad where id = :id", id), itens, 0.005);
            valores += " # Valor: " + rtl::FormatFloat("#,###,##0.00", itens);
        }
        EXPECT_EQ(
            Texto("select list(substring(observacoes from position('Valor:' in observacoes)), ' # ') from "
                  "(select observacoes from log_sys where tipo = '02' and observacoes containing :n and "
                  "observacoes containing 'Finalizado' order by id)",
                  {{"n", rtl::Format("DAV Nº %.10d",
                                     Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger())}}),
            valores);
    }
}

// A surcharge the supervisor unlocks (Ctrl+A) and the clerk types (once, or
// typed over before the box is left), the DAV then finalised with F8: the
// system log's row of the unlocking names the surcharge stored, not the one
// the box held when it was unlocked.
TEST_F(ValoresPedidoProgramaTest, TheLogRowOfAnUnlockedSurchargeNamesTheSurchargeStored) {
    struct Caso {
        const char* nome;
        std::vector<QString> digitados;  // each typed over the one before
        const char* armazenado;
    };
    const Caso casos[] = {{"typed once", {"5,00"}, "5,00"}, {"typed twice", {"5,00", "7,00"}, "7,00"}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComItem(principal, id, falhas);
            if (!j) return;
            Grade(*j)->setFocus();
            Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
            if (!Linha(*j, "edtAcrescimo")->hasFocus()) return falhas.push_back("Ctrl+A opens the surcharge");
            for (const QString& valor : caso.digitados) {
                Linha(*j, "edtAcrescimo")->selectAll();
                Digitar(Linha(*j, "edtAcrescimo"), valor);
            }
            Tecla(Linha(*j, "edtAcrescimo"), Qt::Key_Tab);
            F8(dialogos, *j, kDAV);
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        EXPECT_EQ(rtl::Format("%.2n", Numero("select nvaloracres from roderad where id = :id", id)), caso.armazenado);
        const std::string numero =
            rtl::Format("Nº %.10d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger());
        EXPECT_EQ(Texto("select coalesce(list(substring(observacoes from position('Acrescimo' in observacoes)), ' "
                        "# '), '') from log_sys where tipo = '02' and observacoes containing :n and observacoes "
                        "containing 'Acrescimo no Sub Total'",
                        {{"n", numero}}),
                  std::string("Acrescimo no Sub Total de: (") + caso.armazenado + "), autorizado por: (ADMINISTRADOR)");
    }
}

}  // namespace
