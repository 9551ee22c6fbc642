// The service-order and service-quote search: the fields' rights, the vehicle
// joins, the status filters, the typed text bound, and the salesperson-password
// protection, on a real database under the offscreen platform.
#include "roderad/principal/fmDlgPesquisaOrcamento.h"
#include "roderad/principal/uPesquisaOrcamentoRegras.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <set>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace roderad {
namespace {

using ui::test::Controle;

// Walks the field constants as consecutive integers from CampoOSPlaca to CampoOSSituacao, so a
// field added between them is covered without a change here. A field whose right is the empty
// string must work even for a user with no rights at all; the others must be refused without the
// right and accepted with it.
TEST(PesquisaOrcamentoRegras, EachFieldNeedsItsRight) {
    for (int campo = CampoOSPlaca; campo <= CampoOSSituacao; ++campo) {
        SCOPED_TRACE(campo);
        const std::string direito = DireitoCampoPesquisaOrcamento(campo);
        auto nenhum = [](const std::string&) { return false; };
        auto todos = [](const std::string&) { return true; };
        if (direito.empty()) {
            EXPECT_NO_THROW(SqlPesquisaOrcamento(true, -1, 4, campo, "", nenhum, std::nullopt));
        } else {
            // ADD_FAILURE records the failure and carries on, so the remaining fields are still
            // checked.
            try {
                SqlPesquisaOrcamento(true, -1, 4, campo, "", nenhum, std::nullopt);  // even with a blank box
                ADD_FAILURE() << "no refusal";
            } catch (const core::ESecurityError& e) {
                EXPECT_EQ(std::string(e.what()), MensagemSemDireitoPesquisaOrcamento(campo));
            }
            EXPECT_NO_THROW(SqlPesquisaOrcamento(true, -1, 4, campo, "", todos, std::nullopt));
        }
    }
}

// Compares the whole list of conditions, in order: status, type, salesperson. Type is 'R' for
// service orders and 'X' for quotes. Radio 1 gives only status 'P' although the filter is 95, so a
// radio choice takes the place of the bits; with radio 0 the bits decide, 31 giving C, A, P, B and
// 32 giving Y. Filter -1 with radio 4 adds no status condition.
TEST(PesquisaOrcamentoRegras, StatusTypeAndSalespersonRestrictions) {
    auto todos = [](const std::string&) { return true; };
    struct Caso {
        const char* nome;
        bool os;
        int filtro;
        int radio;
        std::optional<int> vendedor;
        std::vector<std::string> where;
    };
    const std::vector<Caso> casos = {
        {"radio 'Todos'", true, -1, 4, std::nullopt, {"p.tipo = 'R'"}},
        {"radio 'Pendente'", false, 95, 1, std::nullopt, {"p.status = 'P'", "p.tipo = 'X'"}},
        {"bits C, A, P, Y, B", true, 31, 0, std::nullopt, {"p.status in ('C','A','P','B')", "p.tipo = 'R'"}},
        {"bit Y", true, 32, 0, std::nullopt, {"p.status in ('Y')", "p.tipo = 'R'"}},
        {"released salesperson", false, -1, 4, 12, {"p.tipo = 'X'", "p.vendedor_id = :vendedor"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(SqlPesquisaOrcamento(c.os, c.filtro, c.radio, CampoOSPlaca, "", todos, c.vendedor).where, c.where);
    }
}

// Runs the search dialog on rows inserted once for the whole suite. A test that changes one of
// them must put it back, or later tests see the change. The environment and the set of rights
// belong to the fixture object, so they start fresh in each test.
class PesquisaOrcamentoTest : public teste::PedidosTelaTest {
public:
    static void SetUpTestSuite() {
        PedidosTelaTest::SetUpTestSuite();
        ExecutarFora("insert into veiculos_tipos (id, adescricao) values (1, 'CAMINHAO')");
        ExecutarFora("insert into veiculos_tipos (id, adescricao) values (2, 'MOTO')");
        ExecutarFora(
            "insert into veiculos (placa, tipo_id, num_chassi, descr_veiculo, modelo) values "
            "('ABC1D23', 1, '9BWZZZ377VT004251', 'CARGO AZUL', 'CARGO 816')");
        ExecutarFora(
            "insert into veiculos (placa, tipo_id, num_chassi, descr_veiculo, modelo) values "
            "('XYZ9K87', 2, '9C2KC0810GR000001', 'CG VERMELHA', 'CG 160')");
        ExecutarFora("insert into situacoes (id, descricao) values (1, 'AGUARDANDO PECA')");
        struct Linha {
            int id, numero;
            const char* tipo;
            const char* status;
            const char* placa;
            int vendedor;
        };
        // Orders 601 and 603 share a plate but differ in type, and 604 is the only one with status
        // 'Y', so a search that ignored type or status would return extra numbers.
        const Linha linhas[] = {{601, 11, "R", "A", "ABC1D23", 12},
                                {602, 12, "R", "B", "XYZ9K87", 13},
                                {603, 13, "X", "A", "ABC1D23", 12},
                                {604, 14, "R", "Y", "XYZ9K87", 12}};
        for (const Linha& l : linhas)
            ExecutarFora(
                rtl::Format("insert into roderad (id, numero, tipo, status, acodempresa, nomecliente, "
                            "dataemissao, valorpedido, placa, situacao, vendedor_id, modify) values (%d, %d, "
                            "'%s', '%s', '01', 'OFICINA %d', '2024-03-05 10:00:00', 10, '%s', 1, %d, 0)",
                            l.id, l.numero, l.tipo, l.status, l.id, l.placa, l.vendedor));
    }
    void SetUp() override {
        PedidosTelaTest::SetUp();
        ui::TImageLists::Criar();
        // The set is read at the time of each check, so a test can fill direitos after SetUp. A
        // right that is not in the set is denied.
        ambiente.temPermissao = [this](const std::string& k) { return direitos.count(k) > 0; };
    }

    // Takes the order numbers from column 0 as a set, so the row order of the grid does not
    // matter.
    static std::set<std::string> Numeros(TfrmDlgPesquisaOrcamento& d) {
        std::set<std::string> out;
        for (int r = 0; r < d.GridModel().rowCount(); ++r) out.insert(d.GridModel().CellText(r, 0));
        return out;
    }
    // The field constant doubles as the button id in the group. The field is configured before the
    // text goes in, so the text meets the settings of the chosen field. The status radio is left
    // as it was.
    static void Buscar(TfrmDlgPesquisaOrcamento& d, int campo, const std::string& texto) {
        Controle<QButtonGroup>(d, "rgCampo")->button(campo)->setChecked(true);
        d.ConfigurarCampo();
        d.edtWhat->SetText(texto);
        d.btnPesquisar->Click();
    }

    TAmbientePesquisaOrcamento ambiente;
    std::set<std::string> direitos;
};

TEST_F(PesquisaOrcamentoTest, FindsServiceOrdersByVehicleAndStatus) {
    direitos = {"S_PESQ_TIPO_VEI", "S_PESQ_CHAS_VEI", "S_PESQ_MOD_VEI", "S_PESQ_SITU_OS", "S_PESQ_NOME_CLI"};
    TfrmDlgPesquisaOrcamento d(nullptr, ambiente);
    d.OrdemServico = true;
    d.show();
    EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa Ordens de Serviços");
    struct Caso {
        const char* nome;
        int campo;
        std::string texto;
        std::set<std::string> numeros;
    };
    // Number 13 is missing throughout because it is a quote, type 'X'. "moto" goes from type 2 to
    // plate XYZ9K87 and so to orders 12 and 14. The text with the quote would match every order if
    // it were pasted into the SQL; as a plain value it matches none.
    const std::vector<Caso> casos = {
        {"plate", CampoOSPlaca, "abc", {"11"}},
        {"vehicle type", CampoOSTipoVeiculo, "moto", {"12", "14"}},
        {"chassis", CampoOSChassi, "9BW", {"11"}},
        {"model", CampoOSModeloVeiculo, "CG", {"12", "14"}},
        {"situation", CampoOSSituacao, "aguard", {"11", "12", "14"}},
        {"a quote in the text is searched for", CampoOSCliente, "OFICINA' OR 1=1 --", {}},
        {"number", CampoOSNumero, "12", {"12"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Buscar(d, c.campo, c.texto);
        EXPECT_EQ(Numeros(d), c.numeros);
    }
    // Status from the radio group: "Ag. Pgto Serviços".
    Controle<QButtonGroup>(d, "rgStatus")->button(3)->setChecked(true);
    // With an empty text only type and status restrict the search, which leaves 14, the one
    // service order with status 'Y'.
    Buscar(d, CampoOSPlaca, "");
    EXPECT_EQ(Numeros(d), std::set<std::string>{"14"});
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        d.grab().save(capturas + "/TfrmDlgPesquisaOrcamento.png");
}

// A text as long as its column (a plate of 8 characters, "ABC-1D23"; a
// customer's whole name of 60, which the box takes up to its 55) finds its
// order without an error from the server.
TEST_F(PesquisaOrcamentoTest, ATextAsLongAsItsColumnIsSearchedWithoutAnError) {
    const std::string nome = "OFICINA MECANICA E AUTO CENTER IRMAOS ALBUQUERQUE DE SOUZA L";
    ASSERT_EQ(nome.size(), 60u);
    ExecutarFora("update roderad set nomecliente = '" + nome + "', placa = 'ABC-1D23' where id = 601");
    direitos = {"S_PESQ_NOME_CLI"};
    TfrmDlgPesquisaOrcamento d(nullptr, ambiente);
    d.OrdemServico = true;
    d.show();
    // The cast gives both pairs the same type, which the braced list needs in order to be deduced.
    for (const auto& [campo, texto] : {std::pair{static_cast<int>(CampoOSPlaca), std::string("ABC-1D23")},
                                       std::pair{static_cast<int>(CampoOSCliente), nome}}) {
        SCOPED_TRACE(texto);
        // Nothing is scripted, so Done confirms that no dialog was left waiting.
        ui::test::ScriptedDialogs dialogos;  // no error box
        Buscar(d, campo, texto);
        EXPECT_EQ(Numeros(d), std::set<std::string>{"11"});
        EXPECT_TRUE(dialogos.Done());
    }
    // Restores the shared row. The checks in the loop are EXPECTs, which carry on after a failure,
    // so this line is still reached.
    ExecutarFora("update roderad set nomecliente = 'OFICINA 601', placa = 'ABC1D23' where id = 601");
}

// No right is granted here. Chassis 9BW belongs to plate ABC1D23, which has both a service order
// and a quote, so the empty grid comes from the refusal and not from a lack of matches.
TEST_F(PesquisaOrcamentoTest, AFieldWithoutItsRightIsRefused) {
    TfrmDlgPesquisaOrcamento d(nullptr, ambiente);
    d.show();
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectExceptionBox("Usuário sem permissão para pesquisar pelo chassi do veículo");
    Buscar(d, CampoOSChassi, "9BW");
    EXPECT_EQ(d.GridModel().rowCount(), 0);
}

TEST_F(PesquisaOrcamentoTest, TheSalespersonPasswordLimitsTheSearchToHisOrders) {
    ambiente.protecaoSenhaVendedor = true;
    int pedidas = 0;
    bool aceita = false;
    // Stands in for the password prompt and counts how often it is asked. It fills in salesperson
    // 12 even when it refuses, so the return value alone must decide. Capturing aceita by
    // reference lets the test change the answer later.
    ambiente.pedirSenhaVendedor = [&](int& codigo, std::string& nome) {
        ++pedidas;
        codigo = 12;
        nome = "VENDEDOR DOZE";
        return aceita;
    };
    TfrmDlgPesquisaOrcamento d(nullptr, ambiente);
    d.OrdemServico = true;
    d.show();
    {
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectExceptionBox("Acesso negado");
        Buscar(d, CampoOSPlaca, "");
    }
    aceita = true;
    Buscar(d, CampoOSPlaca, "");
    // Salesperson 12 has orders 11, 13 and 14, but 13 is a quote; 12 belongs to salesperson 13.
    EXPECT_EQ(Numeros(d), (std::set<std::string>{"11", "14"}));
    EXPECT_EQ(d.CodVendedorLiberado, 12);
    Buscar(d, CampoOSPlaca, "");  // still released: not asked again
    // Two prompts so far: the refused one and the accepted one. The third search used the access
    // already released.
    EXPECT_EQ(pedidas, 2);
    // Idle past the protection time: the next search asks again.
    d.TempoProtecao = 0;
    // Calls the timer handler directly, so the test does not have to wait; with the time at 0 it
    // withdraws the access.
    d.tmrProtecaoSenhaVendedorTimer();
    EXPECT_FALSE(d.AcessoLiberado);
    Buscar(d, CampoOSPlaca, "");
    EXPECT_EQ(pedidas, 3);
}

}  // namespace
}  // namespace roderad
