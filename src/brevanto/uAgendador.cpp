/*
 * Holds the process's task scheduler and the checks it can run, each registered under a text key.
 * A check's Execute passes a counting statement and message texts to GravarNotificacaoTarefa, then
 * clears the task's data. That function counts over a connection of its own and keeps the result
 * as a notification for the logged user, renewing an unread one of the same name or inserting a
 * new one.
 */
#include "uAgendador.h"

#include <mutex>

#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "dmConnection.h"
#include "rtl/Format.h"
#include "uObjetosGlobais.h"

namespace brevanto {

namespace {

// A function-local static is built at first use, whatever the order in which the units are
// initialised. The reference lets GetScheduler fill the pointer.
std::unique_ptr<TScheduler>& Scheduler() {
    static std::unique_ptr<TScheduler> s;
    return s;
}

// Lines separated by CR LF, each ending with one.
std::string Linhas(std::initializer_list<const char*> linhas) {
    std::string s;
    for (const char* l : linhas) {
        s += l;
        // The line break also separates the pieces, so an entry such as "from notas" needs no
        // trailing space before "where".
        s += "\r\n";
    }
    return s;
}

// The unit's start: the check classes are in the registry from the program's start.
const bool registradas = (RegistrarTarefasAgendador(), true);

}  // namespace

TScheduler* GetScheduler(bool somenteAtual) {
    // With somenteAtual true nothing is created and the result may be null, which callers must
    // test. The static pointer keeps ownership, so the result must not be deleted.
    if (!Scheduler() && !somenteAtual) Scheduler() = std::make_unique<TScheduler>();
    return Scheduler().get();
}

void RegistrarTarefasAgendador() {
    // Registration runs at program start and may be requested again by a caller; the flag makes
    // later calls do nothing.
    static std::once_flag uma;
    std::call_once(uma, [] {
        core::RegisterTaskClass<TChkProdPrecoDesatTask>("TSK_PRD_001");
        core::RegisterTaskClass<TChkProdSemSaidaTask>("TSK_PRD_002");
        core::RegisterTaskClass<TChkProdNoPontoRessupTask>("TSK_PRD_003");
        core::RegisterTaskClass<TChkNFAgMarcPrecoTask>("TSK_PRD_004");
        core::RegisterTaskClass<TChkTitulosPagarAbertoTask>("TSK_FIN_001");
    });
    (void)registradas;
}

// ======================= checks =======================

TChkProdPrecoDesatTask::TChkProdPrecoDesatTask() : DataLimite(rtl::IncDay(rtl::Date(), -30)) {}

// DataLimite is fixed when the task object is constructed, not when it runs. Built on 31 March, it
// is 1 March: a price updated on 28 February counts, one updated on 1 March does not, and a null
// update date never matches.
void TChkProdPrecoDesatTask::Execute() {
    GravarNotificacaoTarefa(*this,
                            Linhas({"select count(*)", "from produtos p", "where p.dult_atlz_preco < :data",
                                    " and linativo = 'F' and nestoqatual > 0"}),
                            "NTF_PRD_001", "Existe(m) %d produto(s) com o preço de venda desatualizado",
                            "Existem produtos com o preço de venda desatualizado",
                            {{"data", rtl::Variant::FromDate(DataLimite)}});
    // Reached only after the notification was saved, since an exception above skips it.
    SetData(rtl::Variant::Null());
}

void TChkProdSemSaidaTask::Execute() {
    // Stock in the sales sectors and no sale in the last 60 days (or never).
    GravarNotificacaoTarefa(*this,
                            Linhas({"select count(*)", "from produtos p",
                                    " inner join produtos_estoque e on (p.acodproduto = e.acodproduto)",
                                    " inner join setores_emp s on (e.setor_id = s.id and s.tipo = '01')",
                                    "where (e.nestoqatual + e.nestoqreserv) > 0", " and linativo = 'F'",
                                    " and ((dultimavenda is null) or (dultimavenda <= cast('today' as date) - 60))"}),
                            "NTF_PRD_002", "Existe(m) %d produto(s) sem saída há mais de 60 dias",
                            "Existem produtos parados no estoque");
    SetData(rtl::Variant::Null());
}

void TChkProdNoPontoRessupTask::Execute() {
    // Active products at the reorder point or below the minimum stock.
    GravarNotificacaoTarefa(*this,
                            Linhas({"select count(*)", "from produtos p",
                                    "where ((p.nestoqatual < p.nestoquemin) or (p.nestoqatual < p.npontoressup))",
                                    " and p.linativo = 'F'"}),
                            "NTF_PRD_003",
                            "Existe(m) %d produto(s) que atingiram o ponto de ressuprimento/estoque mínimo",
                            "Existem produtos que precisam serem comprados");
    SetData(rtl::Variant::Null());
}

void TChkNFAgMarcPrecoTask::Execute() {
    GravarNotificacaoTarefa(*this, Linhas({"select count(*)", "from notas", "where ag_marc_precos = 'T'"}),
                            "NTF_NTS_001",
                            "Existe(m) %d notas de compra aguardando marcação de preços para liberar o estoque",
                            "Existem notas de compra/transferência aguardando marcação de preços");
    SetData(rtl::Variant::Null());
}

void TChkTitulosPagarAbertoTask::Execute() {
    // Read once so that both bounds belong to the same day even if midnight passes in between.
    const rtl::TDateTime hoje = rtl::Date();
    GravarNotificacaoTarefa(*this,
                            Linhas({"select count(*)", "from contaspagar p",
                                    "where p.data_vencto between :dt_ini and :dt_fin and status = 'A'"}),
                            "NTF_FIN_001", "Existe(m) %d títulos a pagar com vencimento para hoje",
                            "Existem títulos a pagar com vencimento para hoje",
                            {{"dt_ini", rtl::Variant::FromDate(rtl::StartOfTheDay(hoje))},
                             {"dt_fin", rtl::Variant::FromDate(rtl::EndOfTheDay(hoje))}});
    SetData(rtl::Variant::Null());
}

// ======================= GravarNotificacaoTarefa =======================

void GravarNotificacaoTarefa(core::TCustomTask&, const std::string& sqlContagem, const std::string& nome,
                             const std::string& formatoConteudo, const std::string& formatoAssunto,
                             const TParametrosContagem& parametros) {
    std::string nomeBanco;
    std::vector<std::string> linhas;
    {
        // The shared connection is used only to copy its name and parameters. The lock ends with
        // this block, so the slower connecting and counting below do not hold up its other users.
        std::lock_guard<std::mutex> g(TravaConexaoGlobal());
        if (!Connection) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
        nomeBanco = Connection->Database().DatabaseName();
        linhas = Connection->Database().Params();
    }
    // Declaration order matters: the scope, the transaction and the connection are destroyed in
    // reverse, each before what it depends on.
    db::Database banco(nomeBanco, linhas);
    banco.Connect();
    db::Transaction tx(banco);
    db::TransactionScope escopo(tx);
    // Stays 0 if the statement returns no row.
    int contagem = 0;
    {
        db::Statement st(banco, tx, sqlContagem);
        for (const auto& [param, valor] : parametros) st.SetParam(param, valor);
        st.Open();
        if (st.Fetch()) contagem = st.AsInteger(0);
        st.Close();
    }
    const int usuario = CodigoUsuarioLogado();
    rtl::Variant id = rtl::Variant::Null();
    {
        // Only an unread notification is reused. With counts of 5 and then 8, the second run
        // rewrites the first run's row; once the user has read it, the next run inserts another.
        db::Statement st(banco, tx,
                         Linhas({"select id", "from usuarios_notificacoes",
                                 "where usuario_id = :usuario_id and nome_notif = :nome_notif and lido = 'F'"}));
        st.SetParam("usuario_id", rtl::Variant(usuario));
        st.SetParam("nome_notif", rtl::Variant(nome));
        st.Open();
        if (st.Fetch()) id = st.Value(0);
        st.Close();
    }
    // The subjects passed by the checks have no %d, so the count shows only in the content: 12
    // gives "Existe(m) 12 produto(s)...".
    const std::string assunto = rtl::Format(formatoAssunto, contagem);
    const std::string conteudo = rtl::Format(formatoConteudo, contagem);
    if (rtl::VarIsNullOrEmpty(id)) {
        // lido is not given, so its initial value comes from the database; the lookup above finds
        // this row again only if that value is 'F'.
        db::Statement st(banco, tx,
                         Linhas({"insert into usuarios_notificacoes", "(usuario_id, nome_notif, assunto, conteudo)",
                                 "values", "(:usuario_id, :nome_notif, :assunto, :conteudo)"}));
        st.SetParam("usuario_id", rtl::Variant(usuario));
        st.SetParam("nome_notif", rtl::Variant(nome));
        st.SetParam("assunto", rtl::Variant(assunto));
        st.SetParam("conteudo", rtl::Variant(conteudo));
        st.Execute();
    } else {
        db::Statement st(banco, tx,
                         Linhas({"update usuarios_notificacoes set ", " assunto = :assunto, conteudo = :conteudo",
                                 "where", " id = :id"}));
        st.SetParam("assunto", rtl::Variant(assunto));
        st.SetParam("conteudo", rtl::Variant(conteudo));
        st.SetParam("id", id);
        st.Execute();
    }
    // The count, the lookup and the write share this one transaction. The statements live in inner
    // blocks, so they are gone before the commit.
    escopo.Commit();
}

}  // namespace brevanto
