#pragma once
// What the program-level tests of the order windows opened from the main
// menu share: salespeople without a password, the counters going on from the
// demo's documents (so a number names one document), a run with the main
// window that prints nothing on finalising, a demo good in stock, a new
// document for a customer, an item keyed by its bar code, the toolbar's
// actions. A child program process (another station) finds the database as
// the suite made it.
#include "JanelasProgramaBase.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"

namespace janelas_teste {

class PedidosJanelasProgramaTest : public ProgramaJanelasTest {
public:
    static void SetUpTestSuite() {
        ProgramaJanelasTest::SetUpTestSuite();
        // The other station's process works on the database as this side made it.
        if (ProcessoDoPrograma()) return;
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
        // The counters go on from the demo's documents, so a number names one document.
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where tipo "
            "= 'V'), ult_pedido_orcamento = (select coalesce(max(numero), 0) from roderad where tipo = 'O')");
    }

protected:
    static int Executar(const char* codigo, const char* senha, ui::test::ScriptedDialogs& dialogos,
                        std::function<void(roderad::TfrmMain&)> conduzir) {
        return RodarComPedidos(dialogos, codigo, senha, "[Miscelaneas]\nImp_Ped_Finalizar=-1\n", std::move(conduzir));
    }
    static std::string Texto(const std::string& sql, db::NamedValues valores = {}) {
        const rtl::Variant v = Valor(sql, std::move(valores));
        return v.IsNull() ? std::string("<null>") : rtl::Trim(v.AsString());
    }
    // A good of the demo with stock in the sales sector.
    static std::string Produto(int n = 0) {
        return Texto(
            "select first 1 skip " + std::to_string(n) +
            " p.acodproduto from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto where "
            "p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> 'T' "
            "and p.nprecovenda > 1 order by p.acodproduto");
    }
    static roderad::TfrmPedido* Novo(roderad::TfrmMain& principal, roderad::TEntradaMenu entrada,
                                     std::int32_t cliente) {
        Menu(principal, entrada);
        roderad::TfrmPedido* j = Ativa<roderad::TfrmPedido>(principal);
        if (j) DigitarETab(ui::test::Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        return j;
    }
    // Keys an item in by its bar code; Enter in the quantity posts it (and saves the order).
    static void Item(roderad::TfrmPedido& j, const std::string& produto, const QString& qtde = "1") {
        DigitarETab(ui::test::Controle<QLineEdit>(j, "edtCodigoProduto"), CodigoBarras(produto));
        QTest::keyClicks(ui::test::Controle<QLineEdit>(j, "edtQtde"), qtde);
        Tecla(ui::test::Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
    }
    static std::int32_t Id(roderad::TfrmPedido& j) { return j.Editor().Documento().Cabecalho().ID.value_or(0); }
    // A new quote with one item, finalised with F8 ("Aguardando aprovação"): its id.
    static std::int32_t OrcamentoFinalizado(ui::test::ScriptedDialogs& dialogos, roderad::TfrmMain& principal,
                                            std::vector<std::string>& falhas, const std::string& produto = Produto()) {
        roderad::TfrmPedido* j = Novo(principal, roderad::TEntradaMenu::LancamentoOrcamento, ClienteDemo());
        if (!j) {
            falhas.push_back("no quote window");
            return 0;
        }
        Item(*j, produto);
        const std::int32_t id = Id(*j);
        if (id == 0) {
            falhas.push_back("the item saves the quote");
            return 0;
        }
        dialogos
            .ExpectQuestion("Salvar orçamento", "Confirma o fechamento da janela de lançamento de orçamento?",
                            ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Orçamento", "anote o Nº do Orçamento");
        Tecla(ui::test::Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        return id;
    }
    static void Acao(roderad::TfrmPedido& j, const char* nome) {
        apptest::ProgramaTest::Clicar(
            ui::test::Controle<QToolBar>(j, "ToolBar")->widgetForAction(ui::test::Controle<QAction>(j, nome)));
    }
};

}  // namespace janelas_teste
