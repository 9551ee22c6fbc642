/*
 * Works out the program's version, compares it with the one stored in the database, and creates
 * the twin sectors once per database. The version comes from a value set by hand, the executable
 * or the build, in that order. The comparison reads through the manager's own session, while the
 * preparation opens a separate attachment where marker, sectors, stock and movements share one
 * transaction and so stand or fall together. Neither step calls the other, so their order is up to
 * the caller.
 */
#include "uVersaoBD.h"

#include <unistd.h>

#include <climits>
#include <mutex>

#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "dmConnection.h"
#include "ov_api/uArquivos.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "uConfig.h"
#include "uConsultas.h"
#include "uLocalConfig.h"
#include "uPersonalizacao.h"

namespace brevanto {

namespace {

// The marker's key in CORRECOES_DB. With another number, databases already prepared would be
// prepared again: twin stock overwritten and opening movements inserted a second time.
constexpr int CorrecaoControlePorSetor = 8;

// Held in a function so that it is built on first use, even when that happens during static
// initialisation.
std::mutex& TravaVersao() {
    static std::mutex m;
    return m;
}
// Read or change this only while holding TravaVersao.
std::optional<TVersaoPrograma>& VersaoDefinida() {
    static std::optional<TVersaoPrograma> v;
    return v;
}

// The lines joined as the statement's text.
std::string Linhas(std::initializer_list<const char*> linhas) {
    // Nothing is put between the pieces, so a piece that ends in a word must carry its own
    // trailing blank.
    std::string s;
    for (const char* l : linhas) s += l;
    return s;
}

// Runs one statement without parameters and leaves the commit to the caller's scope.
void Executar(db::Database& banco, db::Transaction& tx, const std::string& sql) {
    db::Statement st(banco, tx, sql);
    st.Execute();
}

}  // namespace

std::string ArquivoPrograma() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    // readlink writes no terminating zero, so the text is built from the returned length; its -1
    // on failure gives an empty name.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

TVersaoPrograma VersaoCompilacao() {
    return TVersaoPrograma{RODERAD_VERSAO_MAJOR, RODERAD_VERSAO_MINOR, RODERAD_VERSAO_RELEASE, RODERAD_VERSAO_BUILD};
}

TVersaoPrograma VersaoPrograma() {
    {
        std::lock_guard<std::mutex> g(TravaVersao());
        // Returns a copy. The lock ends with this block, so the file below is read without holding
        // up DefinirVersaoPrograma.
        if (VersaoDefinida()) return *VersaoDefinida();
    }
    TVersaoPrograma v;
    core::GetVersaoArquivo(ArquivoPrograma(), v.Major, v.Minor, v.Release, v.Build);
    if (v.Major == 0 && v.Minor == 0 && v.Release == 0 && v.Build == 0) return VersaoCompilacao();
    return v;
}

std::string VersaoProgramaTexto() {
    const TVersaoPrograma v = VersaoPrograma();
    return rtl::Format("%d.%d.%d.%d", int(v.Major), int(v.Minor), int(v.Release), int(v.Build));
}

void DefinirVersaoPrograma(std::optional<TVersaoPrograma> versao) {
    std::lock_guard<std::mutex> g(TravaVersao());
    VersaoDefinida() = versao;
}

// ======================= TBVDatabaseManager =======================

TBVDatabaseManager::TBVDatabaseManager(TConnection& conexao)
    : conexao_(conexao), sessao_(conexao.CriarSessao(TConnection::ParametrosTransacaoPadrao)) {}

TBVDatabaseManager::~TBVDatabaseManager() = default;

void TBVDatabaseManager::Progresso(const std::string& texto) {
    // Calling an empty std::function would throw, hence the test.
    if (OnProgresso) OnProgresso(*this, texto);
}

void TBVDatabaseManager::LerVersaoBanco(int& major, int& minor, int& release, int& build) {
    // The outputs are assigned one after the other, so an error partway can leave some of them
    // already changed.
    db::WithTransaction(sessao_->Transaction(), [&] {
        std::shared_ptr<IConsulta> q = sessao_->CriarConsulta();
        q->SQL().SetText("select ver_major, ver_minor, ver_build from tabparam");
        q->Open();
        q->First();
        major = q->FieldByName("ver_major").AsInteger();
        minor = q->FieldByName("ver_minor").AsInteger();
        // The query selects no release, so the caller gets a fixed zero.
        release = 0;
        build = q->FieldByName("ver_build").AsInteger();
        q->Close();
    });
}

void TBVDatabaseManager::VerificarVersao(bool permiteDiferente) {
    int bMajor = 0, bMinor = 0, bRelease = 0, bBuild = 0;
    LerVersaoBanco(bMajor, bMinor, bRelease, bBuild);
    const TVersaoPrograma p = VersaoPrograma();
    const int pMajor = p.Major, pMinor = p.Minor, pBuild = p.Build;
    core::GetLogger()->DebugFmt("Inicialização: Versão do banco de dados: %d.%d.%d Versão do sistema: %d.%d.%d",
                                {bMajor, bMinor, bBuild, pMajor, pMinor, pBuild});
    if (!permiteDiferente) {
        // Strict: database 5.2.10 with program 5.2.11 is refused, and so is the reverse.
        if (bMajor == pMajor && bMinor == pMinor && bBuild == pBuild) return;
        throw EDatabaseWrongVersion(rtl::Format(
            "ATENÇÃO! A versão do seu Banco de Dados é: %d.%d.%d \r\nA sua versão é: %d.%d.%d.\r\nPara executar o "
            "sistema as duas versões precisam ser iguais.",
            bMajor, bMinor, bBuild, pMajor, pMinor, pBuild));
    }
    // The first part that differs decides: database 5.3.0 is accepted by program 5.2.40 although
    // its build is lower, while 5.2.39 is not.
    const bool aceita = bMajor > pMajor || (bMajor == pMajor && bMinor > pMinor) ||
                        (bMajor == pMajor && bMinor == pMinor && bBuild >= pBuild);
    if (!aceita)
        throw EDatabaseWrongVersion(rtl::Format(
            "ATENÇÃO! A versão do seu Banco de Dados é: %d.%d.%d \r\nA versão mínima requerida para executar esta "
            "versão é: %d.%d.%d. ",
            bMajor, bMinor, bBuild, pMajor, pMinor, pBuild));
    core::GetLogger()->Warn("Sistema com versão diferente da do banco de dados");
}

void TBVDatabaseManager::PrepararControlePorSetor() {
    auto logger = core::GetLogger();
    logger->Debug("Inicialização: Preparando o banco pra controle por setor");

    // A private attachment with the station's database login.
    db::Database banco(conexao_.Database().DatabaseName(),
                       {"user_name=" + LocalConfig().UsuarioBancoDados(), "password=" + LocalConfig().SenhaBancoDados(),
                        "lc_ctype=ISO8859_1"});
    banco.Connect();
    // "wait": a second station preparing at the same moment waits for the
    // first one's marker and then finds the work done.
    db::Transaction tx(banco, {"read_committed", "rec_version", "wait"});
    // Leaving by an exception before Commit undoes the marker too, so a later start tries the
    // whole preparation again.
    db::TransactionScope escopo(tx);
    bool feito;
    {
        // Spares the insert on the usual start, when the work is long done. It cannot settle a
        // race, as two stations may both read zero; the insert below does that.
        db::Statement st(banco, tx, "select count(*) from correcoes_db where cod_correcao = :cod_correcao");
        st.SetParam("cod_correcao", CorrecaoControlePorSetor);
        st.Open();
        feito = st.Fetch() && st.AsInteger(0) != 0;
        st.Close();
    }
    if (!feito) {
        // The marker is taken first, so two stations never both prepare.
        try {
            // Relies on a unique key on cod_correcao. If another station holds the same key
            // uncommitted, this waits: its commit brings a unique violation here, its rollback
            // lets this insert succeed and the work falls to this station.
            db::Statement st(banco, tx, "insert into correcoes_db (cod_correcao) values (:cod_correcao)");
            st.SetParam("cod_correcao", CorrecaoControlePorSetor);
            st.Execute();
        } catch (const db::EDatabaseError& e) {
            // Any other database error goes on to the caller. After a violation only this insert
            // is undone, so the transaction can still be committed below.
            if (!e.IsUniqueViolation()) throw;
            feito = true;
            logger->Debug("Inicialização: Banco de dados já preparado por outra estação");
        }
    }
    if (!feito) {
        Progresso("Preparando os setores...");
        // Sector 3, "Loja" with sigla "LJ", gives row 1003, "Loja F", "LJF"; a row 1003 already
        // present is overwritten with these values.
        Executar(banco, tx,
                 Linhas({"merge into setores_emp d ",
                         "using (select id + 1000 as id, nome || ' F' as nome, acodempresa, sigla || 'F' as "
                         "sigla, tipo from setores_emp where id <= 10 order by 1 desc) s on (s.id = d.id) ",
                         "when matched then ", "update set ", " id = s.id, ", " nome = s.nome, ",
                         " acodempresa = s.acodempresa, ", " sigla = s.sigla, ", " tipo = s.tipo ",
                         "when not matched then ", " insert (id, nome, acodempresa, sigla, tipo) ",
                         " values (s.id, s.nome, s.acodempresa, s.sigla, s.tipo)"}));
        // Without a loaded configuration the customer code is 0.
        const int codCliente = Config ? Config->CodCliente() : 0;
        // For customers this names, the twin sectors above are still created, but neither stock
        // nor movements are copied. Otherwise 7 current, 2 reserved and 1 blocked in sector 2 give
        // sector 1002 the same three and nestoqinicial 10.
        if (!personalizacao::SemEstoqueGemeoPorSetor(codCliente)) {
            // Twin rows that do not exist yet are created, so the stock of
            // every twin agrees with its "Estoque Inicial" movement.
            Executar(banco, tx,
                     Linhas({"merge into produtos_estoque pe ",
                             "using (select p.acodempresa, p.acodproduto, (p.setor_id + 1000) setor_id, "
                             "p.nestoqatual, p.nestoqreserv, p.nestoqbloq, (p.nestoqatual + p.nestoqreserv + "
                             "p.nestoqbloq) nestoqinicial ",
                             "       from produtos_estoque p ",
                             "       where (p.setor_id between 1 and 10)) e on (pe.acodempresa = "
                             "e.acodempresa and pe.acodproduto = e.acodproduto and pe.setor_id = e.setor_id) ",
                             "when matched then ", "  update set ", "    nestoqatual = e.nestoqatual, ",
                             "    nestoqreserv = e.nestoqreserv, ", "    nestoqbloq = e.nestoqbloq, ",
                             "    nestoqinicial = e.nestoqinicial ", "when not matched then ",
                             "  insert (acodempresa, acodproduto, setor_id, nestoqatual, nestoqreserv, "
                             "nestoqbloq, nestoqinicial) ",
                             "  values (e.acodempresa, e.acodproduto, e.setor_id, e.nestoqatual, "
                             "e.nestoqreserv, e.nestoqbloq, e.nestoqinicial); "}));
            // Reads the source sectors and writes their number plus 1000, with the same sum as
            // nestoqinicial (7 + 2 + 1 = 10). Products of type '2' or '3' are left out. Unlike the
            // merges, this is a plain insert: a second run would add every movement again, and
            // only the marker prevents that.
            Executar(
                banco, tx,
                Linhas({"insert into movestoq ",
                        "(dimplantacao, acodempresa, acodproduto, nqtdemov, aobservacao, acodusuario, ",
                        " acodcliente, acodfornecedor, anumnota, atipomov, estoqueatual, data_hora, "
                        "setor_id, preco_compra, ",
                        " preco_custo, preco_venda, preco_transf)",
                        "select current_timestamp, pe.acodempresa, pe.acodproduto, pe.nestoqatual + "
                        "pe.nestoqreserv + pe.nestoqbloq, 'Estoque Inicial', 0, NULL, ",
                        " NULL, NULL, 'I', 0, current_timestamp, pe.setor_id + 1000, 0, 0, 0, 0 ", "from produtos p ",
                        "  inner join produtos_estoque pe on (p.acodproduto = pe.acodproduto and "
                        "p.acodempresa = pe.acodempresa) ",
                        "where p.tipoproduto not in ('2','3') and (pe.setor_id between 1 and 10) "}));
        }
    }
    // Sent even when the work was already done, so a listener may get an empty text with no
    // earlier one.
    Progresso("");
    logger->Debug("Inicialização: Banco de dados preparado com sucesso. (Comitando alterações)");
    // Makes the marker and the copies visible at once; a station waiting on the marker goes on
    // only now.
    escopo.Commit();
}

}  // namespace brevanto
