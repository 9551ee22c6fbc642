/*
 * Builds one customer database for a whole test suite and puts the program's settings and clock
 * into a known state around each test. The rows go in once, in SetUpTestSuite; SetUp then loads
 * the settings from them and fixes the time, and TearDown undoes both before the base fixture
 * finishes. The remaining helpers serve the tests' checks: Direitos builds a permission set, while
 * Titulos and Depois pick headings and the lines under them out of a text result in which a
 * heading line starts with "<h1>".
 */
#pragma once
// The database of the customer-situation tests: customer 500 with notes of
// the last months (one paid in two forms, one cancelled), receivables overdue,
// due and paid, two accounts and two pending orders (one merged into another);
// customer 501 with nothing. The program's settings loaded, the clock fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/uConfig.h"
#include "ov_api/uPermissoes.h"
#include "rtl/Format.h"
#include "src/brevanto/PessoasTeste.h"
#include "support/ui/QtTestApp.h"

namespace roderad::teste {

class SituacaoClienteTest : public brevanto::teste::PessoasTest {
public:
    using V = std::vector<std::string>;

    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into TABPARAM (ACODEMPRESA, ASITUACAO1, ASITUACAO2) values ('01', 'SPC', 'SERASA')");
        ExecutarFora("insert into vendedores (acodvendedor, anome, aapelido) values (3, 'VENDEDOR TRES', 'TRES')");
        ExecutarFora("insert into fornecedor (acodfornecedor, arazaosocial) values (9, 'TRANSPORTES NOVE')");
        ExecutarFora(
            "insert into cliente (acodcliente, anome, aapelido, aendereco, nnumero, abairro, acidade, auf, acep, "
            "afone, "
            "afax, acelular, aemail, acpf, atipo, tipo_cadastro, classe_abc, lorgao_pub, linativo, vendedor_id, "
            "transportadora_id, dcadastro, observacoes) values (500, 'JOAO DA SILVA', 'JOAO', 'RUA A', 10, 'CENTRO', "
            "'FORTALEZA', 'CE', '60000000', '8533334444', '', '85999990000', 'j@x.com', '12345678909', 'F', 'N', 'C', "
            "'F', 'F', 3, 9, '2020-05-01', 'BOM PAGADOR')");
        ExecutarFora("insert into cliente (acodcliente, anome) values (501, 'SEM NADA')");
        // Account 1 has its own limit, creation date and flags; account 2 below names just balance
        // and limit, both zero, and leaves the other columns to the database.
        ExecutarFora(
            "insert into contas (id, nome, saldo, limite, check_limite, datacriacao, cliente_id, "
            "permite_saldo_negat, bloqueada) values (1, 'CONTA JOAO', 100, 1500.5, 'T', '2021-02-03', 500, "
            "'F', 'F')");
        ExecutarFora("insert into contas (id, nome, saldo, limite, cliente_id) values (2, 'SEGUNDA', 0, 0, 500)");
        ExecutarFora("insert into tipos_nota (id, adescricao, atipo) values (1, 'VENDA', '01')");
        ExecutarFora("insert into formas_pgto (codigo, descricao) values ('01', 'DINHEIRO')");
        ExecutarFora("insert into formas_pgto (codigo, descricao) values ('02', 'CARTAO')");
        ExecutarFora("insert into formas_pgto (codigo, descricao) values ('80', 'TROCO')");
        struct Nota {
            int id;
            const char* documento;
            const char* dvenda;
            const char* status;
            const char* valor;
        };
        // The dates are chosen against the clock that SetUp fixes at 2026-02-20: notes 1, 2 and 3
        // fall within the months before it, note 4 is more than five months old. Moving the clock
        // means moving these dates too.
        const Nota notas[] = {
            {1, "1001", "2026-02-05 10:00:00", "E", "100.00"},
            {2, "1002", "2026-01-10 10:00:00", "T", "200.00"},
            {3, "1003", "2025-11-20 10:00:00", "E", "50.00"},
            {4, "1004", "2025-09-01 10:00:00", "E", "40.00"},   // before the four months
            {5, "1005", "2026-02-06 10:00:00", "C", "999.00"},  // cancelled: out of history and averages
        };
        for (const auto& n : notas)
            ExecutarFora(
                rtl::Format("insert into notas (id, documento, dvenda, astatus, tipo, modelo, acodcliente, "
                            "tipo_nota_id, valor_contabil, acodempresa) values (%d, '%s', '%s', '%s', 'S', "
                            "'55', 500, 1, %s, '01')",
                            n.id, n.documento, n.dvenda, n.status, n.valor));
        // Note 1 paid in two forms: it shows under both, the total counts it once.
        ExecutarFora("insert into notas_pgtos (id, nota_id, pgto_id, valor) values (1, 1, '01', 60)");
        // The two payments of note 1 add up to its value: 60 + 40 = 100.
        ExecutarFora("insert into notas_pgtos (id, nota_id, pgto_id, valor) values (2, 1, '02', 40)");
        ExecutarFora("insert into notas_pgtos (id, nota_id, pgto_id, valor) values (3, 2, '01', 200)");
        ExecutarFora("insert into notas_pgtos (id, nota_id, pgto_id, valor) values (4, 3, '80', 50)");
        // The due dates are relative to the database's own current_date, which the clock fixed in
        // SetUp does not change. CR-1 is therefore ten days overdue on whatever day the tests run;
        // a literal date would make the number of days drift.
        ExecutarFora(
            "insert into contasreceber (acodempresa, cliente_id, documento, desdobramento, data_emissao, "
            "data_vencto, data_vencto_real, valor_nominal, status, situacao) values ('01', 500, 'CR-1', '1/2', "
            "'2025-12-01', dateadd(-10 day to current_date), dateadd(-10 day to current_date), 80, 'A', '1')");
        // Same value and issue date as CR-1, but due 20 days ahead and without a situacao, so the
        // two differ in just what separates a late receivable from one still to come.
        ExecutarFora(
            "insert into contasreceber (acodempresa, cliente_id, documento, desdobramento, data_emissao, "
            "data_vencto, data_vencto_real, valor_nominal, status) values ('01', 500, 'CR-2', '2/2', "
            "'2025-12-01', dateadd(20 day to current_date), dateadd(20 day to current_date), 80, 'A')");
        // Paid in full (30 of 30) five days after its due date. Literal dates will do here,
        // because payment has already settled it.
        ExecutarFora(
            "insert into contasreceber (acodempresa, cliente_id, documento, data_vencto, data_vencto_real, "
            "data_pgto, valor_nominal, valor_pago, status) values ('01', 500, 'CR-3', '2025-10-10', "
            "'2025-10-10', '2025-10-15', 30, 30, 'B')");
        // Pending orders: a quote and an order merged into another (listed once).
        ExecutarFora(
            "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, "
            "dataemissao, valorpedido, vendedor_id, formapgto) values (900, 77, 'O', 'A', '01', 500, "
            "'JOAO DA SILVA', '2026-02-01 09:00:00', 35.5, 3, '01')");
        ExecutarFora(
            "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, "
            "dataemissao, valorpedido, vendedor_id, formapgto) values (901, 78, 'V', 'P', '01', 500, "
            "'JOAO DA SILVA', '2026-02-02 09:00:00', 1234.56, 3, '02')");
        // Together with the next row this puts order 901 on both sides of the link table: it
        // receives 900 and is itself the origin of 902, a number for which no order is inserted
        // here.
        ExecutarFora("insert into roderad_unificados (id, pedido_id, pedido_id_orig) values (1, 901, 900)");
        ExecutarFora("insert into roderad_unificados (id, pedido_id, pedido_id_orig) values (2, 902, 901)");
    }

protected:
    // The settings are created anew for each test, after the suite's inserts, so Carregar finds
    // the TABPARAM row. They work on the fixture's default database and transaction.
    void SetUp() override {
        ui::test::EnsureApplication();
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        brevanto::Config->Carregar();
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 2, 20, 14, 0, 0, 0); });
    }
    // The settings hold the fixture's database and transaction, so they are released before the
    // base class tears down. The empty function takes the place of the fixed clock, which would
    // otherwise stay set for later suites in the same process.
    void TearDown() override {
        rtl::SetClock({});
        brevanto::Config.reset();
        PessoasTest::TearDown();
    }
    // Turns a list of permission keys into a set owned by the caller; an empty list gives a set
    // without rights.
    static std::unique_ptr<core::TPermissoes> Direitos(std::initializer_list<const char*> chaves) {
        auto p = std::make_unique<core::TPermissoes>();
        for (const char* c : chaves) p->Add(core::TPermissao::Create(c, "", 32));
        return p;
    }
    // Keeps the heading lines, in order and without their mark. The search is held to position 0,
    // so a "<h1>" further along a line does not count; 4 is the length of the mark, so
    // "<h1>CONTAS" gives "CONTAS".
    static V Titulos(const V& linhas) {
        V r;
        for (const auto& l : linhas)
            if (l.rfind("<h1>", 0) == 0) r.push_back(l.substr(4));
        return r;
    }
    // Returns up to n lines that follow the first heading equal to titulo. It does not stop at the
    // next heading, so n has to fit the section being checked. A missing heading and a heading on
    // the last line both give an empty list.
    static V Depois(const V& linhas, const std::string& titulo, std::size_t n) {
        auto it = std::find(linhas.begin(), linhas.end(), "<h1>" + titulo);
        if (it == linhas.end()) return {};
        V r;
        for (++it; it != linhas.end() && r.size() < n; ++it) r.push_back(*it);
        return r;
    }
};

}  // namespace roderad::teste
