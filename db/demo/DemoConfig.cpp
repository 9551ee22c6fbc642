/*
 * Writes the settings that a company needs before other data makes sense: its parameter row, its
 * counters row and its stock sectors. The three statements are update-or-insert with a matching
 * key, so running them again rewrites the same rows instead of adding more. Nothing is read back,
 * and the blocks limit the life of each statement.
 */
#include "demo/DemoConfig.h"

#include "db/Firebird.h"

namespace dbcreate::demo {

void GenerateConfig(db::Database& database, db::Transaction& tx, int /*scale*/) {
    {
        db::Statement st(database, tx,
                         "update or insert into TABPARAM (ACODEMPRESA, VER_MAJOR, VER_MINOR, VER_BUILD, "
                         "PRAZO_VALIDADE_ORC, COD_CLIENTE, AMBIENTE, NFCE_AMBIENTE, LAYOUT_NFE, UF, "
                         "CFOVENDA_DENTROESTADO, QTDEDIGCODPRODUTO, DIAS_VALIDADE_COTACAO, "
                         "DIAS_LIMITE_VENDA_PROD_DESAT, NMAIORDESCGLOBAL, NMAIORDESCUNIT, NJUROSMORA, NPERCMULTA, "
                         "ASITUACAO1, ASITUACAO2, ASITUACAO3, ASITUACAO4, ASITUACAO5, METODO_ARRED, "
                         "LVENDERSEMESTOQUE, RESERVAR_PEDIDO_NO_SALVAR, CONTROLAR_CREDITO, PERMITE_FZ_DAV, "
                         "PERMITE_FZ_PRE_VENDAS, PERMITE_EXCLUIR_ITEM_PED, EMAIL_GERAL, SMTPSERVER_GERAL, "
                         "SMTPSERVERPORT_GERAL, NOME_AMIGAVEL_EMAIL_GERAL, APP_CONFIG, TIPO_ALERTA_FALTA_ESTOQUE, "
                         "MODELO_TELA_SOLICITACAO_COMPRA, TEM_INTEGRACAO_WMS, USA_FOTOS_SERVIDOR_WMS) "
                         "values ('01', :ver_major, :ver_minor, :ver_build, 10, 0, 2, 2, 5, 'SP', '5102', 0, 15, 30, "
                         "10, 5, 1, 2, 'Normal', 'Bloqueado', 'Inadimplente', 'Protestado', 'Cobrança judicial', "
                         "'N', 'F', 'T', 'T', 'T', 'T', 'T', 'vendas@lojademo.com.br', 'localhost', 25, "
                         "'Loja Demo', :app_config, 1, 1, 'F', 'T') matching (ACODEMPRESA)");
        // The version comes from the header's constants, so a change there reaches the database
        // without touching the SQL.
        st.SetParam("ver_major", VersaoBancoDemoMajor);
        st.SetParam("ver_minor", VersaoBancoDemoMinor);
        st.SetParam("ver_build", VersaoBancoDemoBuild);
        // A list of name=value settings separated by semicolons, kept in one column.
        st.SetParam("app_config", "produtos.grupo_requerido=False;dav.vr_credito.visivel=True");
        st.Execute();
    }
    {
        // Only the key is given, so the counters of an existing row stay untouched; the closing
        // area raises them later.
        db::Statement st(database, tx,
                         "update or insert into ULTIMOS_NUMEROS (ACODEMPRESA) values ('01') matching (ACODEMPRESA)");
        st.Execute();
    }
    {
        db::Statement st(database, tx,
                         "update or insert into SETORES_EMP (ID, NOME, ACODEMPRESA, SIGLA, TIPO) "
                         "values (:id, :nome, '01', :sigla, :tipo) matching (ID)");
        // The ids are fixed because other areas refer to them: the demo workstations name sector
        // 1.
        const struct {
            int id;
            const char* nome;
            const char* sigla;
            const char* tipo;
        } setores[] = {{1, "LOJA", "LJ", "01"}, {2, "DEPOSITO", "DP", "02"}};
        // One statement serves both rows; each parameter is set again on each round, so nothing
        // carries over from the row before.
        for (const auto& s : setores) {
            st.SetParam("id", s.id);
            st.SetParam("nome", s.nome);
            st.SetParam("sigla", s.sigla);
            st.SetParam("tipo", s.tipo);
            st.Execute();
        }
    }
}

}  // namespace dbcreate::demo
