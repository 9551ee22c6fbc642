// The README's demo section ("## The demo") against the demo database and the
// running program: its tables are read from README.md, and each row is
// checked where a clerk would meet it, so the README and the demo cannot drift
// apart. Users and their passwords, the salespeople and brokers, the
// customers (document, postal code, salesperson, credit limit and what they
// owe), the postal codes, the products (barcode, photos, stock) against the
// rows; what each user meets in the main menu (opens, asks for a supervisor,
// disabled, hidden; every entry he sees is a row of the table, and a DAV of
// the list opens for editing), the customers' credit situation in the order
// window and the products' photos in the product search and the order window,
// in the running program.
#include "JanelasProgramaBase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uSenhas.h"
#include "forms/fmDlgPesquisaProduto.h"
#include "forms/frProductThumbnailsView.h"
#include "ov_api/uUtils.h"
#include "purchasing_telas/fmCadSolicitacoesComprasSimplificado.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ShellOutput.h"
#include "support/ui/Controle.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;
namespace fs = std::filesystem;

// ---- the README's tables -------------------------------------------------------------------------

// One table of the README: its column titles and its rows, each cell trimmed.
struct TTabela {
    std::vector<std::string> colunas;
    std::vector<std::vector<std::string>> linhas;

    // The cell of a row under a column title (a failure when there is none).
    std::string Celula(const std::vector<std::string>& linha, const std::string& coluna) const {
        for (std::size_t i = 0; i < colunas.size() && i < linha.size(); ++i)
            if (colunas[i] == coluna) return linha[i];
        ADD_FAILURE() << "no column \"" << coluna << "\" in the README's table";
        return {};
    }
};

std::vector<std::string> Celulas(const std::string& linha) {
    std::vector<std::string> r;
    std::string resto = rtl::Trim(linha);
    if (resto.size() < 2 || resto.front() != '|' || resto.back() != '|') return r;
    resto = resto.substr(1, resto.size() - 2);
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t barra = resto.find('|', inicio);
        r.push_back(rtl::Trim(resto.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio)));
        if (barra == std::string::npos) break;
        inicio = barra + 1;
    }
    return r;
}

// The n-th table (from 0) under the README heading "### <titulo>".
TTabela TabelaLeiaMe(const std::string& titulo, int n = 0) {
    std::ifstream in(std::string(RODERAD_FONTES) + "/README.md");
    EXPECT_TRUE(in) << "README.md";
    std::string linha;
    bool naSecao = false, naTabela = false;
    int tabela = -1;
    TTabela r;
    while (std::getline(in, linha)) {
        if (linha.rfind("#", 0) == 0) {
            if (naSecao) break;
            naSecao = linha == "### " + titulo;
            continue;
        }
        if (!naSecao) continue;
        const bool deTabela = rtl::Trim(linha).rfind("|", 0) == 0;
        if (deTabela && !naTabela) ++tabela;
        naTabela = deTabela;
        if (!deTabela || tabela != n) continue;
        std::vector<std::string> c = Celulas(linha);
        if (r.colunas.empty())
            r.colunas = c;
        else if (!c.empty() && c[0].find_first_not_of("-") != std::string::npos)
            r.linhas.push_back(c);
    }
    EXPECT_FALSE(r.linhas.empty()) << "table " << n << " under \"### " << titulo << "\" in README.md";
    return r;
}

// "001 CARLOS" → 1 and "CARLOS"; "none" → 0.
std::pair<int, std::string> CodigoENome(const std::string& celula) {
    if (celula == "none") return {0, {}};
    const std::size_t espaco = celula.find(' ');
    return {std::atoi(celula.substr(0, espaco).c_str()), espaco == std::string::npos ? "" : celula.substr(espaco + 1)};
}

std::string Mascara(const std::string& digitos, const char* mascara) {
    std::string r;
    std::size_t i = 0;
    for (const char* m = mascara; *m; ++m) r += *m == '9' ? (i < digitos.size() ? digitos[i++] : '?') : *m;
    return r;
}

std::string Dinheiro(double valor) { return rtl::FormatFloat(",0.00", valor); }

// The demo's product photos: file <code>-<n>.jpg is picture n of the product.
std::map<std::string, int> FotosDemo() {
    std::map<std::string, int> r;
    for (const auto& f : fs::directory_iterator(std::string(RODERAD_FONTES) + "/db/demo/fotos")) {
        const std::string nome = f.path().stem().string();
        if (f.path().extension() == ".jpg" && nome.find('-') != std::string::npos) ++r[nome.substr(0, nome.find('-'))];
    }
    return r;
}

class DemoLeiaMeTest : public ProgramaJanelasTest {
protected:
    static int Inteiro(const std::string& sql, db::NamedValues valores = {}) {
        const rtl::Variant v = Valor(sql, std::move(valores));
        return v.IsNull() ? 0 : v.AsInteger();
    }
    static double Real(const std::string& sql, db::NamedValues valores = {}) {
        const rtl::Variant v = Valor(sql, std::move(valores));
        return v.IsNull() ? 0 : v.AsDouble();
    }
    // The program on the demo station: product codes are typed (the station
    // settings the run command writes).
    static void RodarDemo(ui::test::ScriptedDialogs& dialogos, const std::string& codigo, const std::string& senha,
                          std::function<void(roderad::TfrmMain&)> passo) {
        apptest::ProgramaTest::Rodar(dialogos, std::move(passo), codigo, senha, "[Dispositivos]\nUsarCodBarras=0\n");
    }
    // Closes a document window; an order window is let go without its
    // closing steps (it would finalise an order that holds items).
    static void Fechar(QMdiSubWindow* s) {
        if (auto* p = qobject_cast<roderad::TfrmPedido*>(s->widget())) p->Encerrar();
        s->close();
        QApplication::processEvents();
    }
};

// ---- the rows against the demo database ----------------------------------------------------------

TEST_F(DemoLeiaMeTest, UsersTheirPasswordsSalespeopleAndSupervisors) {
    const TTabela t = TabelaLeiaMe("Demo users");
    ASSERT_EQ(t.linhas.size(), 3u);
    for (const auto& l : t.linhas) {
        const std::string codigo = t.Celula(l, "Code");
        SCOPED_TRACE("user " + codigo);
        const db::NamedValues c{{"c", std::atoi(codigo.c_str())}};
        EXPECT_EQ(Texto("select anomeusuario from usuarios where acodusuario = :c", c), t.Celula(l, "User"));
        EXPECT_TRUE(brevanto::TSenhas::Conferir(t.Celula(l, "Password"),
                                                Texto("select asenha from usuarios where acodusuario = :c", c)));
        const auto [vendedor, apelido] = CodigoENome(t.Celula(l, "Salesperson"));
        EXPECT_EQ(Inteiro("select cod_vendedor from usuarios where acodusuario = :c", c), vendedor);
        if (vendedor) {
            EXPECT_EQ(Texto("select aapelido from vendedores where acodvendedor = :v", {{"v", vendedor}}), apelido);
        }
        // "no" is no supervisor of any kind: "Senha do Supervisor" lists
        // supervisors and supervisors of the cash alike.
        const bool supervisor = t.Celula(l, "Supervisor").rfind("yes", 0) == 0;
        EXPECT_EQ(Texto("select lsupervisor from usuarios where acodusuario = :c", c), supervisor ? "T" : "F");
        EXPECT_EQ(Texto("select coalesce(lsupervisordecx, 'F') from usuarios where acodusuario = :c", c),
                  supervisor ? "T" : "F");
        EXPECT_TRUE(t.Celula(l, "Supervisor").rfind(supervisor ? "yes: " : "no: ", 0) == 0)
            << "the column says what the user can do";
    }
    EXPECT_EQ(Inteiro("select count(*) from usuarios where tipo = 'U'"), static_cast<int>(t.linhas.size()))
        << "every demo user is in the table";
}

// Each stored password of the demo has a salt of its own: two equal
// passwords (every salesperson's and two users' are "1234") never show as
// equal texts.
TEST_F(DemoLeiaMeTest, EveryDemoPasswordHasASaltOfItsOwn) {
    EXPECT_EQ(Inteiro("select count(*) from usuarios where asenha is not null"), 3);
    EXPECT_EQ(Inteiro("select count(*) from vendedores where asenha is not null"), 7);
    std::vector<std::string> armazenadas;
    for (int c = 0; c <= 2; ++c)
        armazenadas.push_back(Texto("select asenha from usuarios where acodusuario = :c", {{"c", c}}));
    for (int c = 1; c <= 7; ++c)
        armazenadas.push_back(Texto("select asenha from vendedores where acodvendedor = :c", {{"c", c}}));
    std::set<std::string> sais;
    for (const std::string& a : armazenadas) {
        // "pbkdf2-sha256$<iterations>$<salt>$<hash>"
        const std::size_t i = a.find('$'), j = a.find('$', i + 1), k = a.find('$', j + 1);
        ASSERT_NE(k, std::string::npos) << a;
        const std::string sal = a.substr(j + 1, k - j - 1);
        EXPECT_TRUE(sais.insert(sal).second) << "the salt " << sal << " is used twice";
    }
}

TEST_F(DemoLeiaMeTest, SalespeopleAndBrokers) {
    const TTabela t = TabelaLeiaMe("Salespeople and brokers");
    for (const auto& l : t.linhas) {
        const int codigo = std::atoi(t.Celula(l, "Code").c_str());
        SCOPED_TRACE("salesperson " + t.Celula(l, "Code"));
        const db::NamedValues c{{"c", codigo}};
        EXPECT_EQ(Texto("select aapelido from vendedores where acodvendedor = :c", c), t.Celula(l, "Nickname"));
        EXPECT_EQ(Texto("select anome from vendedores where acodvendedor = :c", c), t.Celula(l, "Name"));
        EXPECT_EQ(Texto("select atipo_vendedor from vendedores where acodvendedor = :c", c),
                  t.Celula(l, "Kind") == "broker" ? "C" : "V");
        EXPECT_EQ(Texto("select inativo from vendedores where acodvendedor = :c", c),
                  t.Celula(l, "Active") == "yes" ? "F" : "T");
        EXPECT_TRUE(
            brevanto::TSenhas::Conferir("1234", Texto("select asenha from vendedores where acodvendedor = :c", c)));
    }
    EXPECT_EQ(Inteiro("select count(*) from vendedores"), static_cast<int>(t.linhas.size()))
        << "every salesperson and broker is in the table";
}

TEST_F(DemoLeiaMeTest, CustomersTheirDocumentsAddressesAndAccounts) {
    const TTabela t = TabelaLeiaMe("Demo customers");
    for (const auto& l : t.linhas) {
        const int codigo = std::atoi(t.Celula(l, "Code").c_str());
        SCOPED_TRACE("customer " + t.Celula(l, "Code"));
        const db::NamedValues c{{"c", codigo}};
        EXPECT_EQ(Texto("select anome from cliente where acodcliente = :c", c), t.Celula(l, "Name"));
        const std::string cpf = Texto("select acpf from cliente where acodcliente = :c", c);
        const std::string cnpj = Texto("select acgc from cliente where acodcliente = :c", c);
        EXPECT_EQ(t.Celula(l, "Document"), cpf.empty() ? "CNPJ " + Mascara(cnpj, "99.999.999/9999-99")
                                                       : "CPF " + Mascara(cpf, "999.999.999-99"));
        EXPECT_EQ(Texto("select acep from cliente where acodcliente = :c", c), t.Celula(l, "Postal code"));
        EXPECT_EQ(
            Inteiro("select count(*) from ceps where acep = (select acep from cliente where acodcliente = :c)", c), 1);
        const auto [vendedor, apelido] = CodigoENome(t.Celula(l, "Salesperson"));
        EXPECT_EQ(Inteiro("select vendedor_id from cliente where acodcliente = :c", c), vendedor);
        EXPECT_EQ(Texto("select aapelido from vendedores where acodvendedor = :v", {{"v", vendedor}}), apelido);
        EXPECT_EQ(Dinheiro(Real("select limite from contas where cliente_id = :c", c)), t.Celula(l, "Credit limit"));
        const double saldo = Real("select saldo from contas where cliente_id = :c", c);
        const int atrasadas = Inteiro(
            "select count(*) from contasreceber where cliente_id = :c and status = 'A' and data_vencto < current_date",
            c);
        EXPECT_EQ(t.Celula(l, "Owes"), saldo == 0 && atrasadas == 0
                                           ? std::string("nothing")
                                           : rtl::Format("%s, %d instalments overdue", Dinheiro(saldo), atrasadas));
    }
    // 2,500 customers per unit of scale, and after them the company's branch.
    const int filial = 2500 + 1;
    EXPECT_EQ(Inteiro("select max(acodcliente) from cliente"), filial);
    EXPECT_EQ(Texto("select substring(acgc from 1 for 8) from cliente where acodcliente = :c", {{"c", filial}}),
              Texto("select substring(acgc from 1 for 8) from cademp where acodemp = '01'"));
}

TEST_F(DemoLeiaMeTest, PostalCodesAndEveryAddressOfTheDemoIsOneOfThem) {
    const TTabela t = TabelaLeiaMe("Postal codes");
    for (const auto& l : t.linhas) {
        SCOPED_TRACE("CEP " + t.Celula(l, "CEP"));
        EXPECT_EQ(Texto("select t.tipo || ' ' || c.alogradouro || '|' || b.bairro_descricao || '|' || "
                        "cd.cidade_descricao || '/' || c.auf from ceps c join tipos_lograd t on t.id = c.tipo_id "
                        "join bairro b on b.bairro_id = c.bairro_id join cidade cd on cd.cidade_cod_ibge = "
                        "b.cidade_cod_ibge where c.acep = :cep",
                        {{"cep", t.Celula(l, "CEP")}}),
                  t.Celula(l, "Street") + "|" + t.Celula(l, "District") + "|" + t.Celula(l, "City"));
    }
    EXPECT_EQ(Inteiro("select count(*) from ceps"), 19) << "the demo's nineteen postal codes";
    // Every postal-code column of every table holds only codes of the table.
    auto d = Db().Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    std::vector<std::pair<std::string, std::string>> colunas;
    {
        db::Statement& st = db::Open(*d, tx,
                                     "select trim(f.rdb$relation_name), trim(f.rdb$field_name) from "
                                     "rdb$relation_fields f join rdb$relations r on r.rdb$relation_name = "
                                     "f.rdb$relation_name where r.rdb$view_blr is null and coalesce(r.rdb$system_flag, "
                                     "0) = 0 and trim(f.rdb$field_name) similar to 'ACEP[0-9]?' and "
                                     "f.rdb$relation_name <> 'CEPS'");
        while (st.Fetch()) colunas.emplace_back(st.AsString(0), st.AsString(1));
        st.Close();
    }
    tx.Commit();
    EXPECT_GT(colunas.size(), 3u);
    std::set<std::string> comCep;
    for (const auto& [tabela, coluna] : colunas) {
        SCOPED_TRACE(tabela + "." + coluna);
        EXPECT_EQ(Inteiro("select count(*) from " + tabela + " x where coalesce(x." + coluna +
                          ", '') <> '' and not exists (select 1 from ceps c where c.acep = x." + coluna + ")"),
                  0);
        if (Inteiro("select count(*) from " + tabela + " where coalesce(" + coluna + ", '') <> ''") > 0)
            comCep.insert(tabela);
    }
    for (const char* tabela : {"CADEMP", "CLIENTE", "FORNECEDOR"}) EXPECT_TRUE(comCep.count(tabela)) << tabela;
}

TEST_F(DemoLeiaMeTest, ProductsTheirBarcodesPhotosAndStock) {
    const TTabela t = TabelaLeiaMe("Demo products");
    const std::map<std::string, int> fotos = FotosDemo();
    std::set<std::string> listados;
    for (const auto& l : t.linhas) {
        const std::string codigo = t.Celula(l, "Code"), nota = t.Celula(l, "Note");
        SCOPED_TRACE("product " + codigo + ": " + nota);
        listados.insert(codigo);
        const db::NamedValues p{{"p", codigo}};
        EXPECT_EQ(Texto("select acodbarras from produtos where acodproduto = :p", p), t.Celula(l, "Barcode"));
        EXPECT_EQ(t.Celula(l, "Barcode"), "789" + std::string(10 - codigo.size(), '0') + codigo);
        EXPECT_EQ(Texto("select adescricao from produtos where acodproduto = :p", p), t.Celula(l, "Name"));
        const int n = nota.find("two photos") != std::string::npos  ? 2
                      : nota.find("one photo") != std::string::npos ? 1
                                                                    : 0;
        EXPECT_EQ(fotos.count(codigo) ? fotos.at(codigo) : 0, n) << "pictures in db/demo/fotos";
        EXPECT_EQ(Texto("select product_id from produtos where acodproduto = :p", p), n ? "demo-" + codigo : "");
        const double estoque = Real(
            "select nestoqatual from produtos_estoque where acodproduto = :p and acodempresa = '01' and setor_id = 1",
            p);
        if (nota.find("in stock") != std::string::npos) {
            EXPECT_GT(estoque, 0);
        }
        if (nota.find("out of stock") != std::string::npos) {
            EXPECT_LE(estoque, 0);
        }
        if (nota.find("below its minimum") != std::string::npos) {
            EXPECT_GT(Real("select nestoquemin from produtos where acodproduto = :p", p), estoque);
        }
        EXPECT_EQ(Texto("select tipoproduto from produtos where acodproduto = :p", p),
                  nota.find("a service") != std::string::npos ? "2" : "1");
    }
    for (const auto& [codigo, n] : fotos) EXPECT_TRUE(listados.count(codigo)) << "product " << codigo << " has photos";
    EXPECT_EQ(Inteiro("select count(*) from produtos where product_id is not null"), static_cast<int>(fotos.size()));
}

// Every good of the demo has a purchase unit, and the README's
// purchase-request product joins the quotation once the company sends
// requests to it as the README says: its statement run on the demo database,
// "Solicitação de Compra" › "Rotineira" with that product stores the request
// and the open quotation holds a line for it.
TEST_F(DemoLeiaMeTest, ThePurchaseRequestProductJoinsTheAutomaticQuotation) {
    EXPECT_EQ(Inteiro("select count(*) from produtos p where p.tipoproduto = '1' and not exists (select 1 from "
                      "produtos_unidades pu where pu.acodproduto = p.acodproduto)"),
              0)
        << "goods without a purchase unit";
    const TTabela t = TabelaLeiaMe("Demo products");
    std::string codigo;
    for (const auto& l : t.linhas)
        if (t.Celula(l, "Note").find("purchase request") != std::string::npos) codigo = t.Celula(l, "Code");
    ASSERT_FALSE(codigo.empty()) << "the README names a product for a purchase request";
    // The README's statement that turns the automatic quotation on.
    std::ifstream in(std::string(RODERAD_FONTES) + "/README.md");
    const std::string leiaMe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(leiaMe, m, std::regex(R"(echo "(update tabparam set [a-z_]+ = 'T'); commit;" \| isql-fb)")))
        << "the README says how a store turns the automatic quotation on";
    const std::string antes = Texto("select coalesce(enviar_solic_cmp_auto_cotacao, 'F') from tabparam");
    struct TRestaurar {
        std::string flag;
        ~TRestaurar() { Gravar("update tabparam set enviar_solic_cmp_auto_cotacao = :f", {{"f", flag}}); }
    } restaurar{antes};
    Gravar(m[1].str());
    ASSERT_EQ(Texto("select enviar_solic_cmp_auto_cotacao from tabparam"), "T");
    const int ultima = Inteiro("select max(id) from solicitacoes_compras");
    const int ultimaLinha = Inteiro("select max(row_id) from cotacao_itens");
    int resultado = -1;
    ui::test::ScriptedDialogs dialogos;
    RodarDemo(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmCadSolicitacoesComprasSimplificado", [&](QDialog& d) {
            auto& s = static_cast<purchasing_telas::TfrmCadSolicitacoesComprasSimplificado&>(d);
            s.cboTipo->setFocus();
            s.cboTipo->setCurrentIndex(s.cboTipo->findText("Rotineira"));
            DigitarETab(s.edtCodProduto, QString::fromStdString(codigo));
            Digitar(s.edtQtde, "7");
            Digitar(s.edtNomeSolicitador, "CAIXA TESTE 2");
            dialogos.ExpectQuestion("Solicitação de Compra", "Confirma o envio da solicitação de compra?", ui::mrYes);
            Clicar(s.btnOk);
            resultado = d.result();
            if (d.isVisible()) d.reject();
        });
        principal.Acao(E::SolicitacaoCompra)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(resultado, ui::mrOk);
    EXPECT_EQ(Texto("select list(codigo_produto || ' x' || cast(qtde as integer), '; ') from solicitacoes_compras "
                    "where id > :u",
                    {{"u", ultima}}),
              codigo + " x7");
    EXPECT_EQ(Texto("select list(i.acodproduto || ' ' || c.status, '; ') from cotacao_itens i join cotacao c on "
                    "(c.row_id = i.cotacao_id) where i.row_id > :l",
                    {{"l", ultimaLinha}}),
              codigo + " E")
        << "the product is a line of the open quotation";
}

// ---- the running program -------------------------------------------------------------------------

// Each main-menu entry of the README's table as each demo user meets it.
TEST_F(DemoLeiaMeTest, WhatEachUserMeetsInTheMainMenu) {
    const TTabela usuarios = TabelaLeiaMe("Demo users");
    const TTabela menu = TabelaLeiaMe("Demo users", 1);
    // The entry a cell of the first column names: its title without "&", and
    // its shortcut in brackets.
    auto entrada = [](const std::string& texto) -> std::optional<E> {
        for (int i = 0; i < static_cast<int>(E::Quantidade_); ++i) {
            const E e = static_cast<E>(i);
            std::string titulo = rtl::Trim(roderad::TRegrasMenuPrincipal::Titulo(e));
            titulo.erase(std::remove(titulo.begin(), titulo.end(), '&'), titulo.end());
            const std::string atalho = roderad::TRegrasMenuPrincipal::Atalho(e);
            if (texto == (atalho.empty() ? titulo : titulo + " (" + atalho + ")")) return e;
        }
        return std::nullopt;
    };
    for (const auto& u : usuarios.linhas) {
        const std::string codigo = usuarios.Celula(u, "Code");
        const std::string coluna = codigo + " " + usuarios.Celula(u, "User");
        const bool supervisor = usuarios.Celula(u, "Supervisor").rfind("yes", 0) == 0;
        SCOPED_TRACE("user " + coluna);
        std::vector<std::string> falhas;
        ui::test::ScriptedDialogs dialogos;
        RodarDemo(dialogos, codigo, usuarios.Celula(u, "Password"), [&](roderad::TfrmMain& principal) {
            // Every entry of "Arquivo" (but "Sair") and "Consultas" the user
            // sees is a row of the table.
            std::set<E> linhas;
            for (const auto& l : menu.linhas)
                if (const std::optional<E> e = entrada(l[0])) linhas.insert(*e);
            for (int i = static_cast<int>(E::LancamentoDAV); i <= static_cast<int>(E::ConsultaProdutos); ++i) {
                const E e = static_cast<E>(i);
                QAction* acao = principal.Acao(e);
                if (e != E::Sair && acao && acao->isVisible() && !linhas.count(e))
                    falhas.push_back("\"" + acao->text().toStdString() + "\" is not in the table");
            }
            for (const auto& l : menu.linhas) {
                const std::string nome = l[0], esperado = menu.Celula(l, coluna);
                const std::optional<E> e = entrada(nome);
                if (!e) {
                    falhas.push_back("no menu entry \"" + nome + "\"");
                    continue;
                }
                QAction* acao = principal.Acao(*e);
                const bool visivel = acao && acao->isVisible();
                const bool habilitada = visivel && acao->isEnabled();
                if (esperado == "hidden") {
                    if (visivel) falhas.push_back(nome + ": shown");
                    continue;
                }
                if (esperado == "disabled") {
                    if (!visivel) falhas.push_back(nome + ": hidden");
                    if (habilitada) falhas.push_back(nome + ": enabled");
                    continue;
                }
                if (!habilitada) {
                    falhas.push_back(nome + ": disabled");
                    continue;
                }
                const TAbre abre = OQueAbre().at(*e);
                bool aberto = false;
                std::int32_t davAberto = 0;  // the DAV opened from the list
                auto abrir = [&] {
                    if (abre.dialogo)
                        dialogos.ExpectDialog(abre.dialogo, [&](QDialog& d) {
                            aberto = true;
                            // The DAV list of users 1 and 2 (who are no supervisors)
                            // holds the open DAVs each may see.
                            if (auto* lista = qobject_cast<roderad::TfrmListaRoderad*>(&d);
                                lista && *e == E::AbrirDAV && !supervisor) {
                                // F8 and Enter: the status it offers, "Aberto".
                                QTest::keyClick(lista, Qt::Key_F8);
                                auto* status = Controle<QComboBox>(*lista, "cboStatus");
                                if (!status->hasFocus() || status->currentText() != "Aberto")
                                    falhas.push_back(nome + ": F8 does not offer the status \"Aberto\"");
                                QTest::keyClick(status, Qt::Key_Return);
                                lista->BuscarTodas();
                                std::set<std::string> vendedores;
                                for (const roderad::TLinhaLista& r : lista->Linhas()) vendedores.insert(r.apelido);
                                const int vendedor = Inteiro(
                                    "select coalesce(cod_vendedor, 0) from usuarios where "
                                    "acodusuario = :c",
                                    {{"c", std::atoi(codigo.c_str())}});
                                const int abertos = Inteiro(
                                    "select count(*) from roderad where tipo = 'V' and acodempresa = '01' and status "
                                    "in ('A', 'I') and (:v = 0 or vendedor_id = :v)",
                                    {{"v", vendedor}});
                                if (static_cast<int>(lista->Linhas().size()) != abertos || abertos == 0)
                                    falhas.push_back(nome + ": " + std::to_string(lista->Linhas().size()) +
                                                     " DAVs listed, " + std::to_string(abertos) + " open");
                                if (vendedor &&
                                    vendedores != std::set<std::string>{Texto("select aapelido from vendedores where "
                                                                              "acodvendedor = :v",
                                                                              {{"v", vendedor}})})
                                    falhas.push_back(nome + ": other salespeople's DAVs listed");
                                // And the first of them opens for editing ("Editar"),
                                // without a supervisor.
                                if (!lista->Linhas().empty()) {
                                    davAberto = lista->Linhas().front().id;
                                    lista->SelecionarLinha(0);
                                    QTest::mouseClick(Controle<QPushButton>(*lista, "btnEditar"), Qt::LeftButton);
                                }
                            }
                            if (d.isVisible()) d.reject();
                        });
                    const auto antes = Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size();
                    acao->trigger();
                    QApplication::processEvents();
                    const QList<QMdiSubWindow*> lista = Controle<QMdiArea>(principal, "mdiArea")->subWindowList();
                    if (abre.janela && lista.size() == antes + 1 && lista.back()->widget()->objectName() == abre.janela)
                        aberto = true;
                    if (davAberto) {
                        bool naJanela = false;
                        for (QMdiSubWindow* s : lista)
                            if (auto* p = qobject_cast<roderad::TfrmPedido*>(s->widget()))
                                naJanela = naJanela || p->Editor().Documento().Cabecalho().ID == davAberto;
                        if (!naJanela) falhas.push_back(nome + ": the DAV chosen in the list did not open");
                        davAberto = 0;
                    }
                    for (QMdiSubWindow* s : lista) Fechar(s);
                };
                if (esperado == "opens") {
                    abrir();
                    if (!aberto) falhas.push_back(nome + ": did not open");
                } else if (esperado == "asks for a supervisor") {
                    // Refused without the supervisor; with 0 / admin123 it opens.
                    dialogos.ExpectDialog("frmDlgAutorizacao", QDialog::Rejected).ExpectExceptionBox("Acesso negado!");
                    acao->trigger();
                    QApplication::processEvents();
                    if (!dialogos.Done()) falhas.push_back(nome + ": no supervisor asked");
                    dialogos.Service().script.clear();
                    dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin());
                    abrir();
                    if (!aberto) falhas.push_back(nome + ": did not open with the supervisor's password");
                } else {
                    falhas.push_back(nome + ": \"" + esperado +
                                     "\" is none of opens, asks for a supervisor, disabled, hidden");
                }
                if (!dialogos.Done()) falhas.push_back(nome + ": not as scripted");
                dialogos.Service().script.clear();
            }
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
    }
}

// The credit control in the order window: "Sit. Cliente" on each customer of
// the README's table shows its limit and answers as the table says; a posted
// item fills the rest of the panel from the customer's account and its orders
// awaiting payment on credit (the table's first customer has one).
TEST_F(DemoLeiaMeTest, TheCustomersCreditInTheOrderWindow) {
    const TTabela t = TabelaLeiaMe("Demo customers");
    struct TVisto {
        std::string cliente, limite, aviso;
        std::vector<std::string> painel;  // after an item: the panel's five values
    };
    std::vector<TVisto> vistos;
    ui::test::ScriptedDialogs dialogos;
    RodarDemo(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        for (const auto& l : t.linhas) {
            TVisto v;
            v.cliente = t.Celula(l, "Code");
            Menu(principal, E::LancamentoDAV);
            auto* j = Ativa<roderad::TfrmPedido>(principal);
            if (!j) break;
            DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::fromStdString(v.cliente));
            const bool emDia = t.Celula(l, "Owes") == "nothing";
            if (emDia)
                dialogos.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), "Este cliente está em boa situação!");
            else
                dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Aviso",
                                                 "O Cliente não está em boa situação com a empresa");
            Controle<QAction>(j, "actSitCliente")->trigger();
            QApplication::processEvents();
            v.aviso = dialogos.Done() ? "as the table says" : "not as the table says";
            dialogos.Service().script.clear();
            v.limite = Controle<QLabel>(j, "lblLimiteTotal")->text().toStdString();
            // One item for the table's first customer.
            if (vistos.empty()) {
                DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), "000012");
                Controle<QLineEdit>(j, "edtQtde")->selectAll();
                QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), "2");
                QTest::keyClick(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
                QApplication::processEvents();
                for (QLabel* r : {Controle<QLabel>(j, "lblLimiteTotal"), Controle<QLabel>(j, "lblLimiteParcial"),
                                  Controle<QLabel>(j, "lblQtdPedPendentes"), Controle<QLabel>(j, "lblVrPedPendentes"),
                                  Controle<QLabel>(j, "lblLimiteDisponivel")})
                    v.painel.push_back(r->text().toStdString());
                Capturar(*j, "DAV_limite_cliente");
            }
            vistos.push_back(v);
            for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) Fechar(s);
        }
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(vistos.size(), t.linhas.size());
    bool comItem = false;
    for (std::size_t i = 0; i < vistos.size(); ++i) {
        const TVisto& v = vistos[i];
        SCOPED_TRACE("customer " + v.cliente);
        EXPECT_EQ(v.aviso, "as the table says");
        EXPECT_EQ(v.limite, t.Celula(t.linhas[i], "Credit limit"));
        if (v.painel.empty()) continue;
        comItem = true;
        // The account's limit, what is left of it, the customer's orders
        // awaiting payment on credit and what is left after them.
        const db::NamedValues c{{"c", std::atoi(v.cliente.c_str())}};
        const double limite = Real("select limite from contas where cliente_id = :c", c);
        const double saldo = Real("select saldo from contas where cliente_id = :c", c);
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        const int abertos =
            brevanto::TBaseRoderad::GetQtdeRoderadEmAberto(*d, tx, rtl::Variant(std::atoi(v.cliente.c_str())));
        const double valor =
            brevanto::TBaseRoderad::GetValorEmAberto(*d, tx, rtl::Variant(std::atoi(v.cliente.c_str())));
        tx.Commit();
        EXPECT_GE(abertos, 1);
        EXPECT_EQ(v.painel,
                  (std::vector<std::string>{Dinheiro(limite), Dinheiro(limite - saldo), std::to_string(abertos),
                                            Dinheiro(valor), Dinheiro(limite - saldo - valor)}));
    }
    EXPECT_TRUE(comItem) << "the first customer had an item posted";
}

// The demo's photos, put into the photo cache as the run command puts them:
// the product search and the order window show the same pictures; a product
// without photos shows none.
TEST_F(DemoLeiaMeTest, ThePhotosOfTheDemoShowInTheProductSearchAndTheOrderWindow) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    for (const auto& f : fs::directory_iterator(std::string(RODERAD_FONTES) + "/db/demo/fotos")) {
        const std::string nome = f.path().stem().string();
        QFile jpg(QString::fromStdString(f.path().string()));
        ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
        const QByteArray dados = jpg.readAll().toBase64();
        const QString pasta = cache.path() + "/roderad/bvimages/demo-" + QString::fromStdString(nome.substr(0, 6));
        QDir().mkpath(pasta);
        const QString n = QString::fromStdString(nome.substr(7));
        for (const QString& arquivo : {n + ".json", n + "_thumbnail.json"}) {
            QFile json(pasta + "/" + arquivo);
            ASSERT_TRUE(json.open(QIODevice::WriteOnly));
            json.write("{\"data\":\"" + dados + "\",\"index\":" + n.toUtf8() + "}");
        }
    }
    const QByteArray cacheAntes = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const TTabela t = TabelaLeiaMe("Demo products");
    std::map<std::string, std::pair<bool, bool>> vistos;  // product: (in the search, in the order window)
    ui::test::ScriptedDialogs dialogos;
    RodarDemo(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& d) {
            auto& p = static_cast<forms::TfrmDlgPesquisaProduto&>(d);
            for (const auto& l : t.linhas) {
                p.edtWhat->setFocus();
                QTest::keyClick(p.edtWhat, Qt::Key_F2);
                p.edtWhat->selectAll();
                QTest::keyClicks(p.edtWhat, QString::fromStdString(t.Celula(l, "Code")));
                QTest::mouseClick(p.btnPesquisar, Qt::LeftButton);
                // The photos load once the cursor rests on the row.
                for (int k = 0; k < 60 && p.tmrLoadImages->isActive(); ++k) QTest::qWait(50);
                QApplication::processEvents();
                vistos[t.Celula(l, "Code")].first = p.fmeThumbnails->TemFoto(1);
                if (t.Celula(l, "Code") == "000001") Capturar(d, "PesquisaProduto_foto");
            }
            d.reject();
        });
        Menu(principal, E::ConsultaProdutos);
        Menu(principal, E::LancamentoDAV);
        auto* j = Ativa<roderad::TfrmPedido>(principal);
        ASSERT_NE(j, nullptr);
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        for (const auto& l : t.linhas) {
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), QString::fromStdString(t.Celula(l, "Code")));
            QApplication::processEvents();
            vistos[t.Celula(l, "Code")].second =
                Controle<forms::TfmeProductThumbnailsView>(j, "fmeThumbnails")->TemFoto(1);
            if (t.Celula(l, "Code") == "000001") Capturar(*j, "DAV_foto");
            dialogos.Service().script.clear();  // the out-of-stock product's purchase request
        }
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) Fechar(s);
    });
    if (cacheAntes.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cacheAntes);
    for (const auto& l : t.linhas) {
        const std::string codigo = t.Celula(l, "Code");
        SCOPED_TRACE("product " + codigo);
        const bool foto = t.Celula(l, "Note").find("photo") != std::string::npos &&
                          t.Celula(l, "Note").find("no photo") == std::string::npos;
        EXPECT_EQ(vistos[codigo].first, foto) << "the product search";
        EXPECT_EQ(vistos[codigo].second, foto) << "the order window";
    }
}

// The stations of the README's "Two stations on one machine": the settings
// each station's run writes beside its program, and an order keyed at a station.
class EstacoesDemoTest : public DemoLeiaMeTest {
protected:
    // The station number of the README's command for the second station
    // ("RODERAD_STATION=2 bash scripts/run"); 0 when it names none.
    static int SegundaEstacaoLeiaMe() {
        int segunda = 0;
        std::ifstream in(std::string(RODERAD_FONTES) + "/README.md");
        const std::string inicio = "RODERAD_STATION=", fim = " bash scripts/run";
        for (std::string linha; std::getline(in, linha);) {
            const std::string t = rtl::Trim(linha);
            if (t.rfind(inicio, 0) == 0 && t.size() > fim.size() &&
                t.compare(t.size() - fim.size(), fim.size(), fim) == 0)
                segunda = std::atoi(t.c_str() + inicio.size());
        }
        return segunda;
    }

    // The settings beside the program as a station's run leaves them: a file
    // of the suite's database (station 1), then scripts/demo-config as
    // scripts/run calls it, with the variables given (the station asked for)
    // and the login the run was given (here the tests' own).
    static void ConfigurarEstacao(const std::string& variaveis) {
        std::string usuario, senha;
        for (const std::string& linha : testsupport::ConnectionParams()) {
            const auto eq = linha.find('=');
            if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
            if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
        }
        auto palavra = [](const std::string& v) {
            std::string r = "'";
            for (char c : v) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
            return r + "'";
        };
        const std::string cmd = "env -u RODERAD_SERVER -u RODERAD_STATION -u RODERAD_DEMO_DB " + variaveis +
                                " RODERAD_DB_USER=" + palavra(usuario) + " RODERAD_DB_PASSWORD=" + palavra(senha) +
                                " bash '" RODERAD_FONTES "/scripts/demo-config' " + palavra(Arquivo()) + " " +
                                palavra(CaminhoBanco()) + " PDF 2>&1";
        EXPECT_EQ(testsupport::ShellOutput(cmd), "") << variaveis;
    }

    // Keys a DAV for customer 4 with one 000012 (the first item saves it) and
    // lets its window go: the order's id (0 when none was saved).
    static std::int32_t LancarPedido(roderad::TfrmMain& principal) {
        Menu(principal, E::LancamentoDAV);
        auto* j = Ativa<roderad::TfrmPedido>(principal);
        if (!j) return 0;
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), "4");
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), "000012");
        Controle<QLineEdit>(j, "edtQtde")->selectAll();
        QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), "1");
        QTest::keyClick(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        QApplication::processEvents();
        std::int32_t id = 0;
        if (const auto v = j->Editor().Documento().Cabecalho().ID) id = *v;
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) Fechar(s);
        return id;
    }

    // Starts the program on the settings beside it, logged on as 1 VENDEDOR,
    // keys an order and hands its id to `depois` with the main window, which
    // is closed after it unless `ficarAberto`. The program's exit code.
    static int RodarEstacao(ui::test::ScriptedDialogs& dialogos, std::function<void(std::int32_t)> depois,
                            bool ficarAberto = false) {
        Logon(dialogos, "1", "1234");
        roderad::TOpcoesPrograma opcoes;
        opcoes.aoMostrarPrincipal = [depois = std::move(depois), ficarAberto](roderad::TfrmMain& principal) {
            QTimer::singleShot(0, &principal, [&principal, depois, ficarAberto] {
                QApplication::setActiveWindow(&principal);
                depois(LancarPedido(principal));
                if (!ficarAberto) principal.close();
            });
        };
        return apptest::ProgramaTest::Executar(std::move(opcoes));
    }
};

// The README's second station one after the other with the first: its
// command ("RODERAD_STATION=2 bash scripts/run") has scripts/demo-config write
// station 2 into the settings beside the program; the program started on
// them logs on and an order it saves stores station 2; the next run of the
// script (every `bash scripts/run`) keeps the number; the first station's
// orders store 1.
TEST_F(EstacoesDemoTest, TheSecondStationOfTheReadmeStoresItsOwnNumberOnItsOrders) {
    const int segunda = SegundaEstacaoLeiaMe();
    ASSERT_EQ(segunda, 2) << "the README's command for the second station";
    for (const int estacao : {segunda, 1}) {
        SCOPED_TRACE("station " + std::to_string(estacao));
        // The station's run, then the next run without the number.
        EscreverConfig(CaminhoBanco());
        ConfigurarEstacao(estacao == 1 ? std::string() : "RODERAD_STATION=" + std::to_string(estacao));
        ConfigurarEstacao("");
        EXPECT_EQ(brevanto::TLocalConfig(Arquivo()).EstacaoID(), estacao);
        ui::test::ScriptedDialogs dialogos;
        std::int32_t id = 0;
        EXPECT_EQ(RodarEstacao(dialogos, [&id](std::int32_t pedido) { id = pedido; }), 0);
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0) << "the first item saves the order";
        EXPECT_EQ(Inteiro("select estacao_id from roderad where id = :id", {{"id", id}}), estacao);
        brevanto::LiberarLocalConfig();
    }
}

// The README's two stations as the run makes them (scripts/demo-station, which
// `bash scripts/run` calls once the program is built), on a database of the
// clerk's choosing: the first station's run names it (RODERAD_DEMO_DB), and
// the second's, without it, starts on the same database as station 2, with a
// copy of the program beside its settings. A station the database does not
// register is refused in words and leaves nothing behind.
TEST_F(EstacoesDemoTest, TheRunsSecondStationSharesTheFirstsDatabaseAndAnUnregisteredOneLeavesNothing) {
    const int segunda = SegundaEstacaoLeiaMe();
    ASSERT_EQ(segunda, 2) << "the README's command for the second station";
    std::string usuario, senha;
    for (const std::string& linha : testsupport::ConnectionParams()) {
        const auto eq = linha.find('=');
        if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
        if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
    }
    auto palavra = [](const std::string& v) {
        std::string r = "'";
        for (char c : v) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return r + "'";
    };
    // A build folder as the run leaves it: the program (here a stand-in: the
    // run only copies it) and nothing else of a station yet.
    struct TPasta {
        fs::path caminho;
        ~TPasta() {
            std::error_code ec;
            fs::remove_all(caminho, ec);
        }
    } build{fs::path(core::GetExeDir()) / ("build-estacoes-" + std::to_string(::getpid()))};
    fs::create_directories(build.caminho / "app");
    std::ofstream(build.caminho / "app" / "roderad") << "#!/bin/sh\n";
    fs::permissions(build.caminho / "app" / "roderad", fs::perms::owner_all);
    // One run of the station's preparation: its exit code, what it printed
    // (the program to start last) and the database its settings name.
    struct TRodada {
        int codigo = -1;
        std::string saida;
    };
    auto preparar = [&](const std::string& variaveis) {
        const std::string cmd = "env -u RODERAD_SERVER -u RODERAD_STATION -u RODERAD_DEMO_DB " + variaveis +
                                " RODERAD_DB_USER=" + palavra(usuario) + " RODERAD_DB_PASSWORD=" + palavra(senha) +
                                " bash '" RODERAD_FONTES "/scripts/demo-station' prepare " +
                                palavra(build.caminho.string()) + " PDF 2>&1; echo \"codigo=$?\"";
        TRodada r;
        r.saida = testsupport::ShellOutput(cmd);
        const std::size_t marca = r.saida.rfind("codigo=");
        if (marca != std::string::npos) {
            r.codigo = std::atoi(r.saida.c_str() + marca + 7);
            r.saida.erase(marca);
        }
        return r;
    };
    auto banco = [](const fs::path& ini) {
        std::ifstream in(ini);
        for (std::string linha; std::getline(in, linha);)
            if (linha.rfind("brevanto=", 0) == 0) return linha.substr(9);
        return std::string("(none)");
    };

    // The first station on the database of the clerk's choosing.
    const TRodada primeira = preparar("RODERAD_DEMO_DB=" + palavra(CaminhoBanco()));
    ASSERT_EQ(primeira.codigo, 0) << primeira.saida;
    EXPECT_NE(primeira.saida.find((build.caminho / "app" / "roderad").string() + "\n"), std::string::npos)
        << primeira.saida;
    EXPECT_EQ(banco(build.caminho / "app" / "bv_config.ini"), CaminhoBanco());

    // The second, as the README's command starts it: the same database.
    const TRodada rodada = preparar("RODERAD_STATION=" + std::to_string(segunda));
    ASSERT_EQ(rodada.codigo, 0) << rodada.saida;
    const fs::path pasta = build.caminho / ("station-" + std::to_string(segunda));
    EXPECT_NE(rodada.saida.find((pasta / "roderad").string() + "\n"), std::string::npos) << rodada.saida;
    EXPECT_NE(rodada.saida.find("on the database localhost:" + CaminhoBanco()), std::string::npos) << rodada.saida;
    EXPECT_TRUE(fs::exists(pasta / "roderad")) << "the program copied beside its settings";
    EXPECT_EQ(banco(pasta / "bv_config.ini"), CaminhoBanco()) << "the first station's database";
    EXPECT_EQ(brevanto::TLocalConfig((pasta / "bv_config.ini").string()).EstacaoID(), segunda);

    // A station the database does not register: refused, nothing made.
    const int outra = Inteiro("select max(id) from estacoes") + 1;
    const TRodada recusada = preparar("RODERAD_STATION=" + std::to_string(outra));
    EXPECT_EQ(recusada.codigo, 2) << recusada.saida;
    EXPECT_NE(recusada.saida.find("station " + std::to_string(outra) +
                                  " is not registered in the database localhost:" + CaminhoBanco()),
              std::string::npos)
        << recusada.saida;
    EXPECT_FALSE(fs::exists(build.caminho / ("station-" + std::to_string(outra)))) << "nothing left behind";
}

// The README's two stations at the same time on one database: the second
// station's program (the program under another folder, beside settings of its
// own, as scripts/run makes it) logs on, saves an order and stays open; the
// first station's program, in this process meanwhile, saves one too; each
// order stores its own station.
TEST_F(EstacoesDemoTest, TwoStationsAtOnceOnOneDatabaseEachStoreTheirOwnNumber) {
    const int segunda = SegundaEstacaoLeiaMe();
    if (ProcessoDoPrograma()) {
        ConfigurarEstacao("RODERAD_STATION=" + std::to_string(segunda));
        ui::test::ScriptedDialogs dialogos;
        const int codigo = RodarEstacao(
            dialogos,
            [](std::int32_t pedido) {
                Avisar("estacao " + std::to_string(brevanto::LocalConfig().EstacaoID()));
                Avisar("pedido " + std::to_string(pedido));
            },
            true);  // open until the test's side ends it
        FinalizarProcessoDoPrograma(dialogos, codigo);
    }
    ASSERT_EQ(segunda, 2) << "the README's command for the second station";
    // The second station's folder, with this test program linked into it.
    struct TPasta {
        fs::path caminho;
        ~TPasta() {
            std::error_code ec;
            fs::remove_all(caminho, ec);
        }
    } pasta{fs::path(core::GetExeDir()) / ("estacao-" + std::to_string(segunda) + "-" + std::to_string(::getpid()))};
    fs::create_directories(pasta.caminho);
    const fs::path exe = pasta.caminho / fs::path(rtl::ProgramFileName()).filename();
    std::error_code ec;
    fs::create_hard_link(rtl::ProgramFileName(), exe, ec);
    if (ec) fs::copy_file(rtl::ProgramFileName(), exe);
    fs::permissions(exe, fs::perms::owner_exec, fs::perm_options::add);

    TProcessoPrograma segundaEstacao("", exe.string());
    ASSERT_EQ(segundaEstacao.Linha("estacao ", std::chrono::seconds(90)), std::to_string(segunda))
        << segundaEstacao.Saida();
    const std::optional<std::string> pedido = segundaEstacao.Linha("pedido ", std::chrono::seconds(30));
    ASSERT_TRUE(pedido) << segundaEstacao.Saida();
    const std::int32_t idSegunda = std::atoi(pedido->c_str());
    ASSERT_NE(idSegunda, 0) << "the second station saved its order";

    // The first station meanwhile, in this process, on its own settings.
    EscreverConfig(CaminhoBanco());
    ConfigurarEstacao("");
    ui::test::ScriptedDialogs dialogos;
    std::int32_t idPrimeira = 0;
    int abertos = 0;
    EXPECT_EQ(RodarEstacao(dialogos,
                           [&](std::int32_t p) {
                               idPrimeira = p;
                               abertos = Inteiro(
                                   "select count(distinct mon_remote_pid) from mon_attachments where "
                                   "mon_detachment_timestamp is null and mon_remote_pid in (:a, :b)",
                                   {{"a", static_cast<std::int32_t>(::getpid())},
                                    {"b", static_cast<std::int32_t>(segundaEstacao.Pid())}});
                           }),
              0);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(abertos, 2) << "both stations' programs on the database at once";
    ASSERT_NE(idPrimeira, 0) << "the first station saved its order";
    EXPECT_EQ(Inteiro("select estacao_id from roderad where id = :id", {{"id", idPrimeira}}), 1);
    EXPECT_EQ(Inteiro("select estacao_id from roderad where id = :id", {{"id", idSegunda}}), segunda);

    segundaEstacao.Sinal(SIGTERM);
    EXPECT_EQ(segundaEstacao.Terminar(std::chrono::seconds(30)), 0) << segundaEstacao.Saida();
    // The second station met its logon and nothing else.
    std::vector<std::string> perguntas;
    for (const std::string& aviso : segundaEstacao.Avisos())
        if (aviso.rfind("prompt ", 0) == 0) perguntas.push_back(aviso);
    EXPECT_EQ(perguntas, std::vector<std::string>{"prompt dialog frmDlgLogon"});
}

}  // namespace
}  // namespace janelas_teste
