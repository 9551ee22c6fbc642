#pragma once
// Shared by the tests of companies, users, places, accounts, suppliers,
// salespeople and customers: a fresh database per suite with the process-wide
// connection, companies object (current company "01") and the objects other
// areas own that these units read, made here when the schema lacks them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConexaoTeste.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uPessoasAmbiente.h"

namespace brevanto::teste {

// Objects of other areas, made only when missing.
inline std::vector<std::string> DDLOutrasAreas() {
    return {
        "execute block as begin "
        "if (not exists(select 1 from rdb$relations where rdb$relation_name = 'SUBCLASSES')) then "
        "execute statement 'create table SUBCLASSES (ACODSUBCLASSE integer not null primary key, "
        "ADESCRICAO varchar(40))'; end",
    };
}

// Message boxes shown by the objects, in order.
struct MensagensCapturadas {
    std::vector<std::string> textos;
    MensagensCapturadas() {
        pessoas::SetMostrarMensagem([this](const std::string& texto, const std::string& titulo,
                                           pessoas::TIconeMensagem) { textos.push_back(titulo + ": " + texto); });
    }
    ~MensagensCapturadas() { pessoas::SetMostrarMensagem({}); }
};

class PessoasTest : public ConexaoTest {
public:
    static void PrepararPessoas(std::vector<std::string> ddl = {}) {
        std::vector<std::string> tudo = DDLOutrasAreas();
        tudo.insert(tudo.end(), ddl.begin(), ddl.end());
        PrepararBanco(tudo);
        ExecutarFora(
            "insert into CADEMP (ACODEMP, ARAZAOSOCIAL, AUF, ACIDADE) values ('01', 'LOJA UM', 'CE', "
            "'FORTALEZA')");
        ExecutarFora("insert into CADEMP (ACODEMP, ARAZAOSOCIAL, AUF) values ('02', 'LOJA DOIS', 'SP')");
        Empresas = std::make_unique<TEmpresas>(BancoPadrao(), TransacaoPadrao());
        Empresas->AbrirLista("", -1);
        InstalarProvedorEmpresaAtual();
        InstalarProvedorUsuarioLogado();
    }
    static void SetUpTestSuite() { PrepararPessoas(); }
    static void TearDownTestSuite() {
        Usuarios.reset();
        Empresas.reset();
        ConexaoTest::TearDownTestSuite();
    }

protected:
    void TearDown() override {
        if (Connection && Connection->Transaction().InTransaction()) Connection->Transaction().RollbackRetaining();
    }
    // A statement in the process-wide default transaction.
    static std::int64_t ExecutarPadrao(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Execute();
        return st.RowsAffected();
    }
};

}  // namespace brevanto::teste
