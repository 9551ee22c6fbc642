// What the run-time and data layers say reaches the clerk in Portuguese, by
// every path a clerk meets them in the running program: a cell of an editable
// grid, a box bound to a field, a search, a save refused by the database. The
// customer's "Referências Comerciais" and "Endereços" grids show their
// columns' names and their money and dates in the fields' formats, and a
// money cell takes keys as a currency box does.
#include "JanelasProgramaBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <functional>

#include "brevanto/dmClientesMD.h"
#include "forms/fmCadClientes.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "support/ui/Controle.h"
#include "support/ui/PalavrasIngles.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

class MensagensPortuguesProgramaTest : public ProgramaJanelasTest {
protected:
    static void Abrir(forms::TfrmCadClientes& c, std::int32_t codigo) {
        Digitar(c.edtCodigo, QString::number(codigo));
        Tecla(c.edtCodigo, Qt::Key_Tab);
    }
    // The page holding the widget.
    static void Pagina(forms::TfrmCadClientes& c, QWidget* w) {
        for (int i = 0; i < c.PageControl1->count(); ++i)
            if (c.PageControl1->widget(i)->isAncestorOf(w)) c.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
    }
    // Types into a grid's cell as a clerk does (the first key opens the
    // cell's editor) and leaves it with Tab.
    static void DigitarNaCelula(QTableView* grade, int linha, int coluna, const QString& texto) {
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(linha, coluna));
        QApplication::processEvents();
        QTest::keyClicks(grade, texto.left(1));
        QApplication::processEvents();
        if (texto.size() > 1) QTest::keyClicks(QApplication::focusWidget(), texto.mid(1));
        Tecla(nullptr, Qt::Key_Tab);
    }
    static int Coluna(QTableView* grade, const char* titulo) {
        for (int i = 0; i < grade->model()->columnCount(); ++i)
            if (grade->model()->headerData(i, Qt::Horizontal).toString() == QString::fromUtf8(titulo)) return i;
        return -1;
    }
    static std::vector<std::string> Titulos(QTableView* grade) {
        std::vector<std::string> r;
        for (int i = 0; i < grade->model()->columnCount(); ++i)
            r.push_back(grade->model()->headerData(i, Qt::Horizontal).toString().toStdString());
        return r;
    }
    static std::string Celula(QTableView* grade, int linha, int coluna) {
        return grade->model()->index(linha, coluna).data().toString().toStdString();
    }
};

// Each path with bad input: every box shown is Portuguese, and what was typed
// wrong is not stored.
TEST_F(MensagensPortuguesProgramaTest, BadInputOnEveryPathIsRefusedWithoutAnEnglishWord) {
    const std::int32_t cliente = 6, outro = 8;
    struct TCaso {
        const char* caminho;
        std::function<void(roderad::TfrmMain&, ui::test::ScriptedDialogs&, forms::TfrmCadClientes&)> passo;
    };
    std::string dataNaCelula = "?", valorNaCelula = "?";
    bool gravado = false;
    const TCaso casos[] = {
        {"save: a customer changed at another station meanwhile",
         [&](roderad::TfrmMain&, ui::test::ScriptedDialogs& dialogos, forms::TfrmCadClientes& c) {
             Abrir(c, outro);
             Executar("update cliente set afone = '(85)30001111' where acodcliente = :c", {{"c", outro}});
             Pagina(c, c.edtFone);
             Digitar(c.edtFone, "(85)30002222");
             dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Erro aplicando alterações", "outra estação");
             Tecla(c.edtFone, Qt::Key_G, Qt::ControlModifier);
             c.tbCancelar->trigger();
         }},
        {"grid cell: a date that does not exist and a money value typed with a dot",
         [&](roderad::TfrmMain&, ui::test::ScriptedDialogs& dialogos, forms::TfrmCadClientes& c) {
             Abrir(c, cliente);
             Pagina(c, c.dbgRefComerciais);
             c.dbgRefComerciais->setFocus();
             Tecla(c.dbgRefComerciais, Qt::Key_Insert);
             const int linha = c.dbgRefComerciais->model()->rowCount() - 1;
             DigitarNaCelula(c.dbgRefComerciais, linha, Coluna(c.dbgRefComerciais, "Nome"), "LOJA DO CENTRO");
             dialogos.ExpectExceptionBox("Data inválida");
             const int desde = Coluna(c.dbgRefComerciais, "Cliente Desde");
             DigitarNaCelula(c.dbgRefComerciais, linha, desde, "31/02/2020");
             dataNaCelula = Celula(c.dbgRefComerciais, linha, desde);
             const int limite = Coluna(c.dbgRefComerciais, "Limite de Crédito");
             // The letters stay as typed, as pasted, and the cell refuses
             // them in words, open on the text; corrected, it takes the value.
             dialogos.ExpectExceptionBox("'abc1500,5' não é um número válido para o campo 'Limite de Crédito'.");
             DigitarNaCelula(c.dbgRefComerciais, linha, limite, "abc1500.5");
             if (auto* celula = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                 celula->selectAll();
                 QTest::keyClicks(celula, "1500.5");
             }
             Tecla(nullptr, Qt::Key_Tab);
             valorNaCelula = Celula(c.dbgRefComerciais, linha, limite);
             Tecla(nullptr, Qt::Key_G, Qt::ControlModifier);
             gravado = c.Clientes().DataSet().State() == db::dsBrowse;
         }},
        {"bound box: a city code longer than its column",
         [&](roderad::TfrmMain&, ui::test::ScriptedDialogs& dialogos, forms::TfrmCadClientes& c) {
             Abrir(c, cliente);
             auto* municipio = Controle<QLineEdit>(*c.fmeEndereco1, "edtCod_Municipio");
             Pagina(c, municipio);
             dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "7(sete) dígitos");
             DigitarETab(municipio, "12345678");
             c.tbCancelar->trigger();
         }},
        {"bound box: a percentage typed with a minus sign",
         [&](roderad::TfrmMain&, ui::test::ScriptedDialogs& dialogos, forms::TfrmCadClientes& c) {
             // The minus key is kept, as pasted, and the box (a number box of
             // the program's rule) refuses the negative in words when it is
             // left and when the record is saved; dropped, "-5" stored a 5 %
             // discount.
             Abrir(c, cliente);
             auto* desconto = Controle<QLineEdit>(c, "edtDescConv");
             Pagina(c, desconto);
             dialogos
                 .ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                          "'-5' não é um número válido para o campo '% Desconto'.")
                 .ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                          "'-5' não é um número válido para o campo '% Desconto'.");
             DigitarETab(desconto, "-5");
             Tecla(nullptr, Qt::Key_G, Qt::ControlModifier);
             c.tbCancelar->trigger();
         }},
        {"search: a code larger than any",
         [&](roderad::TfrmMain& principal, ui::test::ScriptedDialogs& dialogos, forms::TfrmCadClientes& c) {
             dialogos.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& d) {
                 Controle<QComboBox>(d, "cboCampo")->setCurrentIndex(0);
                 dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "9999999999");
                 Digitar(Controle<QLineEdit>(d, "edtWhat"), "9999999999");
                 static_cast<forms::TfrmDlgPesquisa&>(d).btnPesquisar->click();
                 QApplication::processEvents();
                 d.reject();
             });
             Menu(principal, E::ConsultaClientes);
             c.tbCancelar->trigger();
         }},
    };
    const std::string municipioAntes =
        Texto("select cod_municipio from cliente where acodcliente = :c", {{"c", cliente}});
    const std::string descontoAntes = Texto(
        "select coalesce(cast(ndescconv as varchar(30)), '') from cliente where acodcliente = :c", {{"c", cliente}});
    std::vector<std::pair<std::string, std::vector<std::string>>> vistos;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        for (const TCaso& caso : casos) {
            const std::size_t antes = dialogos.Shown().size();
            caso.passo(principal, dialogos, *c);
            std::vector<std::string> caixas(dialogos.Shown().begin() + static_cast<std::ptrdiff_t>(antes),
                                            dialogos.Shown().end());
            vistos.emplace_back(caso.caminho, caixas);
        }
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(vistos.size(), std::size(casos));
    for (const auto& [caminho, caixas] : vistos) {
        SCOPED_TRACE(caminho);
        bool caixa = false;
        for (const std::string& s : caixas) {
            if (s.rfind("dialog ", 0) == 0) continue;
            caixa = true;
            // The caption and the text, without the description's own words.
            const std::size_t inicio = s.find("] ");
            const std::string mostrado = inicio == std::string::npos ? s : s.substr(inicio + 2);
            EXPECT_EQ(ui::test::PalavrasInglesas(mostrado), std::vector<std::string>{}) << s;
        }
        EXPECT_TRUE(caixa) << "the bad input was refused in a box";
    }
    EXPECT_EQ(dataNaCelula, "") << "the refused date is not stored";
    EXPECT_EQ(valorNaCelula, "1.500,50") << "the dot became the decimal comma; the letters were refused in words";
    EXPECT_TRUE(gravado);
    EXPECT_EQ(Texto("select nome_empresa || '|' || limite_credito || '|' || coalesce(cliente_desde, '') from "
                    "cliente_ref_comerciais where cliente_id = :c",
                    {{"c", cliente}}),
              "LOJA DO CENTRO|1500.50|");
    EXPECT_EQ(
        Texto("select count(*) from cliente_empregador where cliente_id = :c and nnumero > 999999", {{"c", cliente}}),
        "0")
        << "the refused number is not stored";
    EXPECT_EQ(Texto("select afone from cliente where acodcliente = :c", {{"c", outro}}), "(85)30001111")
        << "the other station's change stays";
    EXPECT_EQ(Texto("select coalesce(cast(ndescconv as varchar(30)), '') from cliente where acodcliente = :c",
                    {{"c", cliente}}),
              descontoAntes)
        << "the refused percentage is not stored";
}

// The "Geral" page names the public-body choice as its field is named.
TEST_F(MensagensPortuguesProgramaTest, TheGeneralPageLabelsThePublicBodyChoice) {
    std::string rotulo = "<none>";
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        auto* orgao = Controle<QWidget>(*c, "dvcbOrgaoPub");
        Pagina(*c, orgao);
        for (QLabel* l : c->findChildren<QLabel*>())
            if (l->buddy() == orgao) rotulo = l->text().toStdString();
        Capturar(principal, "TfrmCadClientes_geral");
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(rotulo, "Orgão Público");
}

// A money cell typed as a clerk writes money: full stops before a comma are
// thousands, a full stop alone is the decimal comma; a text that reads as no
// number is refused in words and never stored as another.
TEST_F(MensagensPortuguesProgramaTest, AMoneyCellReadsThousandsSeparatorsOrRefusesInWords) {
    const std::int32_t cliente = 7;
    struct TCaso {
        const char* nome;
        const char* digitado;
        bool colado;  // given through the clipboard, not key by key
        const char* gravado;
        const char* recusa;
    };
    const TCaso casos[] = {
        {"REF MILHAR", "1.234,56", false, "1234.56", nullptr},
        {"REF VIRGULA", "1234,56", false, "1234.56", nullptr},
        {"REF PONTO", "1234.56", false, "1234.56", nullptr},
        {"REF CURTO", "12,5", false, "12.50", nullptr},
        {"REF MILHOES", "1.234.567,89", false, "1234567.89", nullptr},
        {"REF PONTO CURTO", "1.5", false, "1.50", nullptr},
        {"REF COLADO", "1.234,56", true, "1234.56", nullptr},
        {"REF COLADO PONTO", "1234.56", true, "1234.56", nullptr},
        // Refused, the cell stays open on the text; written again as 0.
        {"REF COLADO INGLES", "1,234.56", true, "0.00",
         "'1,234.56' não é um número válido para o campo 'Limite de Crédito'."},
        // Typed key by key the English form is refused as pasted, every key
        // kept: never 1,56.
        {"REF DIGITADO INGLES", "1,234.56", false, "0.00",
         "'1,234.56' não é um número válido para o campo 'Limite de Crédito'."},
        // A third decimal typed stays and is refused as pasted; before, it was
        // dropped as it was typed and 1.500,50 stored without a word.
        {"REF DIGITADO DECIMAIS", "1.500,505", false, "0.00",
         "'1.500,505' tem mais de 2 casas decimais para o campo 'Limite de Crédito'."},
    };
    std::vector<std::string> naCelula, antes;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Abrir(*c, cliente);
        Pagina(*c, c->dbgRefComerciais);
        QTableView* grade = c->dbgRefComerciais;
        const int limite = Coluna(grade, "Limite de Crédito");
        for (const TCaso& caso : casos) {
            SCOPED_TRACE(caso.nome);
            grade->setFocus();
            Tecla(grade, Qt::Key_Insert);
            const int linha = grade->model()->rowCount() - 1;
            DigitarNaCelula(grade, linha, Coluna(grade, "Nome"), caso.nome);
            antes.push_back(Celula(grade, linha, limite));
            if (caso.recusa) dialogos.ExpectExceptionBox(caso.recusa);
            if (caso.colado) {
                grade->setFocus();
                grade->setCurrentIndex(grade->model()->index(linha, limite));
                Tecla(grade, Qt::Key_F2);
                QApplication::clipboard()->setText(QString::fromUtf8(caso.digitado));
                Tecla(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
                Tecla(nullptr, Qt::Key_Tab);
            } else {
                DigitarNaCelula(grade, linha, limite, QString::fromUtf8(caso.digitado));
            }
            naCelula.push_back(Celula(grade, linha, limite));
            if (caso.recusa) {
                // The cell stays open on the text refused, the focus in it;
                // the clerk writes the value again.
                QApplication::processEvents();
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                EXPECT_TRUE(editor && grade->isAncestorOf(editor)) << "the focus is in the cell";
                const std::string recusa = caso.recusa;
                if (editor) {
                    EXPECT_EQ(editor->text().toStdString(), recusa.substr(1, recusa.find('\'', 1) - 1));
                    editor->selectAll();
                    QTest::keyClicks(editor, "0");
                    Tecla(editor, Qt::Key_Tab);
                }
            }
            Tecla(nullptr, Qt::Key_G, Qt::ControlModifier);
            EXPECT_EQ(c->Clientes().DataSet().State(), db::dsBrowse);
        }
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(naCelula.size(), std::size(casos));
    ASSERT_EQ(antes.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const TCaso& caso = casos[i];
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Texto("select coalesce(cast(limite_credito as varchar(30)), '') from cliente_ref_comerciais "
                        "where cliente_id = :c and nome_empresa = :n",
                        {{"c", cliente}, {"n", std::string(caso.nome)}}),
                  caso.gravado);
        if (caso.recusa) {
            EXPECT_EQ(naCelula[i], antes[i]) << "the refused text leaves the cell as it was";
        }
    }
}

// A money cell of the references takes a paste whole, and one it cannot
// store as it is ("1.500,505", three decimals) is refused in words: the
// cell opens again on the text, the focus in it in the customer's window,
// for the clerk to correct it there; Gravar stores what the cell then shows.
// Before, the paste was dropped without a word (Ctrl+V) and the cell kept
// what it held.
TEST_F(MensagensPortuguesProgramaTest, ARefusedPasteInACellOpensItAgainForCorrection) {
    const std::int32_t cliente = 12;
    std::vector<std::string> falhas;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Abrir(*c, cliente);
        Pagina(*c, c->dbgRefComerciais);
        QTableView* grade = c->dbgRefComerciais;
        const int limite = Coluna(grade, "Limite de Crédito");
        grade->setFocus();
        Tecla(grade, Qt::Key_Insert);
        const int linha = grade->model()->rowCount() - 1;
        DigitarNaCelula(grade, linha, Coluna(grade, "Nome"), "REF COLADA");
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(linha, limite));
        Tecla(grade, Qt::Key_F2);
        QApplication::clipboard()->setText("1.500,505");
        Tecla(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        dialogos.ExpectExceptionBox("'1.500,505' tem mais de 2 casas decimais para o campo 'Limite de Crédito'.");
        Tecla(nullptr, Qt::Key_Return);
        QApplication::processEvents();
        if (!dialogos.Done()) falhas.push_back("the paste is refused in words");
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor || !grade->isAncestorOf(editor) || grade->currentIndex().column() != limite) {
            QWidget* foco = QApplication::focusWidget();
            return falhas.push_back("the focus is back in the cell (on " +
                                    (foco ? foco->objectName().toStdString() : std::string("nothing")) + ")");
        }
        if (editor->text() != "1.500,505")
            falhas.push_back("the cell holds the paste for correction: \"" + editor->text().toStdString() + "\"");
        editor->selectAll();
        QTest::keyClicks(editor, "1.500,5");
        Tecla(editor, Qt::Key_Tab);
        Tecla(nullptr, Qt::Key_G, Qt::ControlModifier);
        if (c->Clientes().DataSet().State() != db::dsBrowse) falhas.push_back("Gravar saves the customer");
    });
    EXPECT_TRUE(dialogos.Done());
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_EQ(Texto("select coalesce(cast(limite_credito as varchar(30)), '') from cliente_ref_comerciais where "
                    "cliente_id = :c and nome_empresa = 'REF COLADA'",
                    {{"c", cliente}}),
              "1500.50");
}

// References added one after another (Insert, the name typed, Enter): after
// every step each row of the grid shows the reference it holds, the new one
// below the others, no row drawn twice and none drawn over another; after
// Gravar the grid and the stored rows agree.
TEST_F(MensagensPortuguesProgramaTest, TheReferencesGridShowsEveryRowWhileRowsAreAdded) {
    const std::int32_t cliente = 11;
    Executar("delete from cliente_ref_comerciais where cliente_id = :c", {{"c", cliente}});
    Executar(
        "insert into cliente_ref_comerciais (id, cliente_id, nome_empresa, limite_credito, data_hora_atual, "
        "usuario_id) values (gen_id(gen_cliente_ref_comerciais_id, 1), :c, 'LOJA 1', 100, current_timestamp, 1)",
        {{"c", cliente}});
    std::vector<std::string> falhas;
    std::vector<std::string> nomes{"LOJA 1"};
    std::vector<std::string> gradeFinal;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Abrir(*c, cliente);
        Pagina(*c, c->dbgRefComerciais);
        QTableView* grade = c->dbgRefComerciais;
        const int nome = Coluna(grade, "Nome");
        // What each row of the grid shows in its Nome column.
        auto linhas = [&] {
            QApplication::processEvents();
            std::vector<std::string> r;
            for (int i = 0; i < grade->model()->rowCount(); ++i) r.push_back(Celula(grade, i, nome));
            return r;
        };
        auto conferir = [&](const std::string& passo, std::vector<std::string> esperado) {
            const std::vector<std::string> vistos = linhas();
            if (vistos == esperado) return;
            std::string t;
            for (const std::string& v : vistos) t += "[" + v + "]";
            std::string e;
            for (const std::string& v : esperado) e += "[" + v + "]";
            falhas.push_back(passo + ": the grid shows " + t + ", not " + e);
        };
        conferir("opened", nomes);
        for (const char* novo : {"LOJA 2", "LOJA 3", "LOJA 4"}) {
            const std::string passo = std::string(novo) + ", ";
            grade->setFocus();
            Tecla(grade, Qt::Key_Insert);
            std::vector<std::string> comNova = nomes;
            comNova.emplace_back();
            conferir(passo + "after Insert", comNova);
            const int linha = grade->model()->rowCount() - 1;
            grade->setCurrentIndex(grade->model()->index(linha, nome));
            QTest::keyClicks(grade, QString(novo).left(1));
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), QString(novo).mid(1));
            comNova.back() = novo;
            Tecla(nullptr, Qt::Key_Return);
            conferir(passo + "after Enter", comNova);
            nomes = comNova;
        }
        c->tbSalvar->trigger();
        QApplication::processEvents();
        if (c->Clientes().DataSet().State() != db::dsBrowse) falhas.push_back("Gravar saves the customer");
        conferir("after Gravar", nomes);
        gradeFinal = linhas();
    });
    EXPECT_TRUE(dialogos.Done());
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    std::vector<std::string> gravados;
    for (int i = 1; i <= 4; ++i)
        gravados.push_back(
            Texto("select count(*) from cliente_ref_comerciais where cliente_id = :c and "
                  "nome_empresa = :n",
                  {{"c", cliente}, {"n", "LOJA " + std::to_string(i)}}));
    EXPECT_EQ(gravados, (std::vector<std::string>{"1", "1", "1", "1"}));
}

// The grids' headings are the fields' labels; money and dates show in the
// fields' formats and the address type by its name.
TEST_F(MensagensPortuguesProgramaTest, TheCustomersGridsShowLabelsAndFormats) {
    const std::int32_t cliente = 9;
    Executar(
        "insert into cliente_ref_comerciais (id, cliente_id, nome_empresa, fone, cliente_desde, limite_credito, "
        "data_hora_atual, vr_maior_compra, prazo_pgto, contato, usuario_id) values "
        "(gen_id(gen_cliente_ref_comerciais_id, "
        "1), :c, 'LOJA DO CENTRO', '(85)32221111', '2019-03-15', 1500.5, current_timestamp, 234567.8, '30 DIAS', "
        "'ANA', 1)",
        {{"c", cliente}});
    Executar(
        "insert into clientes_enderecos (id, cliente_id, tipo, descricao, principal, aendereco, acidade, abairro, "
        "auf, acep, nnumero, cod_municipio, cod_pais) values (gen_id(gen_clientes_enderecos_id, 1), :c, 'R', 'CASA', "
        "'T', 'AVENIDA SANTOS DUMONT', 'FORTALEZA', 'ALDEOTA', 'CE', '60160230', 250, '2304400', '1058')",
        {{"c", cliente}});
    std::vector<std::string> titulosRef, titulosEnd, linhaRef, linhaEnd;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Abrir(*c, cliente);
        titulosRef = Titulos(c->dbgRefComerciais);
        titulosEnd = Titulos(c->dbgEnderecos);
        for (int i = 0; i < 6; ++i) linhaRef.push_back(Celula(c->dbgRefComerciais, 0, i));
        for (int i = 1; i < 4; ++i) linhaEnd.push_back(Celula(c->dbgEnderecos, 0, i));
        Pagina(*c, c->dbgRefComerciais);
        Capturar(principal, "TfrmCadClientes_referencias");
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(titulosRef, (std::vector<std::string>{"Nome", "Fone", "Cliente Desde", "Limite de Crédito",
                                                    "Vr. Maior Compra", "Prazo", "Contato", "Observações"}));
    EXPECT_EQ(titulosEnd,
              (std::vector<std::string>{"Padrão", "Tipo de Endereço", "Nome do Local", "CEP", "Logradouro", "Número",
                                        "UF", "Cidade", "Cód. Município", "Bairro", "Ponto de Referência"}));
    EXPECT_EQ(linhaRef, (std::vector<std::string>{"LOJA DO CENTRO", "(85)32221111", "15/03/2019", "1.500,50",
                                                  "234.567,80", "30 DIAS"}));
    EXPECT_EQ(linhaEnd, (std::vector<std::string>{"Residencial", "CASA", "60160230"}));
}

}  // namespace
}  // namespace janelas_teste
