// The dataset layer's headers come before Qt's (names Qt defines as macros).
#include "brevanto/dmConnection.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "uCabecalhoPedido.h"
#include "uEditorPedido.h"
#include "uFabricaPedidos.h"
#include "uFormaPgtoPedido.h"
#include "uProdutosPedido.h"
#include "uSalvamentoPedido.h"

#include "uJanelaPedido.h"

#include <QProcess>

#include "fmDlgEtiquetaConteudoGabinete.h"
#include "fmPedido.h"
#include "forms/fmDlgCadClienteSimplificado.h"
#include "forms/fmDlgSenhaVendedor.h"
#include "uBundle.h"
#include "ui/DialogService.h"
#include "uExceptions.h"

namespace roderad {

namespace {

// The single environment behind all order windows. Being a function-local static, it is built on
// first use and does not depend on the initialisation order of other files. Callers receive a
// reference to it, so a later replacement shows through references they already hold.
TAmbienteJanelaPedido& Guardado() {
    static TAmbienteJanelaPedido a;
    return a;
}
// Tells whether Completar has already run over the stored environment; SetAmbienteJanelaPedido
// turns it off again.
bool& Completado() {
    static bool c = false;
    return c;
}
// Becomes true when an environment is supplied from outside and is not reset afterwards; it
// protects the supplied config and tabEnter from being overwritten.
bool& Definido() {
    static bool d = false;
    return d;
}

// What was left empty, from the program's process-wide objects.
void Completar(TAmbienteJanelaPedido& a) {
    if (!a.conexao) a.conexao = brevanto::Connection.get();
    // Unlike the callbacks, config and tabEnter have no empty state to test, so whoever supplies
    // an environment supplies these too, even if only with their defaults.
    if (!Definido()) {
        a.config = LerConfigFormularios();
        if (brevanto::Config) a.tabEnter = brevanto::Config->TabEnter();
    }
    // The lambdas below capture this pointer by value instead of the environment. They do not own
    // the connection, so it must outlive them, and replacing a.conexao later does not redirect
    // lambdas already made.
    brevanto::TConnection* conexao = a.conexao;
    // Runs once for each window opened: parameters, user and company are read at that moment, and
    // each editor gets its own product and saving objects. Without a connection those two are not
    // created here.
    if (!a.criarAmbienteEditor)
        a.criarAmbienteEditor = [conexao] {
            TAmbienteEditorPedido e;
            e.parametros = LerParametrosPedido();
            if (conexao) {
                e.produtos = std::make_shared<TProdutosPedido>(conexao->Database(), conexao->Transaction());
                e.salvamento = std::make_shared<TSalvamentoPedido>(*conexao);
            }
            e.usuarioCodigo = brevanto::ambiente::UsuarioLogado();
            e.empresa = brevanto::ambiente::EmpresaAtual();
            e.gravarLogSistema = [](const std::string& texto, int tipo) {
                brevanto::ambiente::GravarLogSistema(texto, tipo, false);
            };
            return e;
        };
    if (!a.gravarLog)
        a.gravarLog = [](const std::string& texto, int tipo) { brevanto::ambiente::GravarLogSistema(texto, tipo, false); };
    // Differs from gravarLog only in the last argument passed to GravarLogSistema.
    if (!a.gravarLogProprio)
        a.gravarLogProprio = [](const std::string& texto, int tipo) {
            brevanto::ambiente::GravarLogSistema(texto, tipo, true);
        };
    // This slot and the two other lookups below stay empty when there is no connection, so their
    // users must test them before calling.
    if (!a.listarFormasPgto && conexao)
        a.listarFormasPgto = [conexao](const std::string& status, std::optional<std::int32_t> cliente) {
            return ListarFormasPgto(conexao->Database(), conexao->Transaction(), status, false, cliente);
        };
    if (!a.localizarCliente && conexao)
        a.localizarCliente = [conexao](std::int32_t codigo) -> std::optional<TClienteCadastro> {
            db::Statement& st =
                db::Open(conexao->Database(), conexao->Transaction(),
                         "select acodcliente, anome, classe_abc, acpf, acgc, linativo, bloqueado, transportadora_id, "
                         "vendedor_id from cliente where acodcliente = :acodcliente",
                         {{"acodcliente", codigo}});
            // The statement is closed on the not-found path as well as after reading, because
            // db::Open hands back a reference and its lifetime does not end with this function.
            if (!st.Fetch()) {
                st.Close();
                return std::nullopt;
            }
            auto texto = [&](int k) { return st.Value(k).IsNull() ? std::string() : st.Value(k).AsString(); };
            // Keeps null apart from 0, so a customer without a carrier or seller gets an empty
            // optional and not an id of 0.
            auto opcional = [&](int k) {
                return st.Value(k).IsNull() ? std::nullopt : std::optional<std::int32_t>(st.Value(k).AsInteger());
            };
            TClienteCadastro c;
            c.codigo = st.Value(0).AsInteger();
            c.nome = texto(1);
            c.classeAbc = texto(2);
            c.acpf = texto(3);
            c.acgc = texto(4);
            // Flags are stored as text: only "T" counts as true, so null or any other value reads
            // as not inactive and not blocked.
            c.inativo = texto(5) == "T";
            c.bloqueado = texto(6) == "T";
            c.transportadoraId = opcional(7);
            c.vendedorId = opcional(8);
            st.Close();
            return c;
        };
    if (!a.formaPgto && conexao)
        a.formaPgto = [conexao](const std::string& codigo) -> std::optional<TFormaPgtoPedido> {
            db::Statement& st = db::Open(conexao->Database(), conexao->Transaction(),
                                         "select codigo, descricao, a_vista, cartao, tipo_doc, ndesconto_max, "
                                         "nprzmedmin, nprzmedmax from formas_pgto where codigo = :codigo",
                                         {{"codigo", codigo}});
            if (!st.Fetch()) {
                st.Close();
                return std::nullopt;
            }
            auto texto = [&](int k) { return st.Value(k).IsNull() ? std::string() : st.Value(k).AsString(); };
            TFormaPgtoPedido f;
            f.codigo = texto(0);
            f.descricao = texto(1);
            f.aVista = texto(2) == "T";
            f.cartao = texto(3) == "T";
            // A null or empty document type falls back to "O"; missing limits in the next lines
            // become 0.
            f.tipoDoc = texto(4).empty() ? "O" : texto(4);
            f.descontoMax = st.Value(5).IsNull() ? 0 : st.Value(5).AsDouble();
            f.prazoMedMin = st.Value(6).IsNull() ? 0 : st.Value(6).AsInteger();
            f.prazoMedMax = st.Value(7).IsNull() ? 0 : st.Value(7).AsInteger();
            st.Close();
            return f;
        };
    if (!a.senhaVendedor)
        a.senhaVendedor = [](std::optional<std::int32_t> vendedor, int& tempo) {
            auto vendedores = forms::CriarVendedores();
            std::shared_ptr<core::IBundle> resultado;
            // False covers both a missing seller source and a password request that was not
            // granted; tempo is then left untouched. With no seller given, 0 is passed to the
            // dialog.
            if (!vendedores ||
                !forms::TfrmDlgSetPwdPedido::SolicitarSenha(*vendedores, vendedor.value_or(0), resultado))
                return false;
            // The release time is optional in the result: a missing bundle or key gives 0.
            tempo = resultado ? resultado->GetIntegerDef("tempo_liberacao_senha", 0) : 0;
            return true;
        };
    if (!a.cadastrarCliente)
        a.cadastrarCliente = []() -> std::optional<std::pair<std::int32_t, std::string>> {
            std::shared_ptr<core::IBundle> r;
            // The result is tested besides the return value, because the next line reads the new
            // customer's code and name from it.
            if (!forms::TfrmDlgCadClienteSimplificado::Cadastrar(r, "", false, true, false) || !r) return std::nullopt;
            return std::make_pair(static_cast<std::int32_t>(r->GetInteger("codigo")), r->GetString("nome"));
        };
    if (!a.imprimirEtiqueta)
        a.imprimirEtiqueta = [](int tipo, std::int32_t numero) { TfrmDlgEtiquetaConteudoGabinete::Executar(tipo, numero); };
    if (!a.iniciarProcesso)
        // The program is started directly, with no shell between: its name is
        // never parsed as a command line.
        a.iniciarProcesso = [](const std::string& programa) {
            return QProcess::startDetached(QString::fromStdString(programa), {});
        };
    // An unconfigured calculator leaves the name empty, so an empty text here is a normal state.
    if (a.programaCalculadora.empty())
        a.programaCalculadora = brevanto::LocalConfig().ReadString("Miscelaneas.Calculadora", "");
    if (!a.mostrarJanela) a.mostrarJanela = [](QWidget* janela) { janela->showMaximized(); };
}

TAmbienteAbertura Abertura(TAmbienteJanelaPedido& a) {
    TAmbienteAbertura r;
    r.conexao = a.conexao;
    r.estacao = a.config.estacaoId;
    r.perguntar = a.perguntar;
    // The default question box is put only into the returned copy; a.perguntar itself stays empty.
    if (!r.perguntar)
        r.perguntar = [](const std::string& texto, const std::string& titulo) {
            return ui::ConfirmarSimNao(texto, titulo);
        };
    r.gravarLogProprio = a.gravarLogProprio;
    return r;
}

// The returned pointer does not own the window and is valid only until the window closes. The
// editor moves into the window and lives with it.
TfrmPedido* Mostrar(TAmbienteJanelaPedido& a, std::unique_ptr<TEditorPedido> editor, const std::string& titulo) {
    auto* janela = new TfrmPedido(a, std::move(editor), titulo);   // deletes itself on close
    if (a.mostrarJanela) a.mostrarJanela(janela);
    return janela;
}

}  // namespace

// Replaces the whole environment, callbacks included. Clearing the flag makes the next
// AmbienteJanelaPedido call fill whatever was left empty, so this belongs before the first window
// is opened.
void SetAmbienteJanelaPedido(TAmbienteJanelaPedido ambiente) {
    Guardado() = std::move(ambiente);
    Completado() = false;
    Definido() = true;
}

// Gathers the form settings from three sources: the station's local configuration, the system
// configuration and the database. The last two are read only if their process-wide objects exist;
// otherwise their fields keep the defaults of TConfigFormularios.
TConfigFormularios LerConfigFormularios() {
    TConfigFormularios c;
    const brevanto::TLocalConfig& l = brevanto::LocalConfig();
    c.codCliente = brevanto::ambiente::CodCliente();
    c.uf = brevanto::ambiente::UFEmpresaAtual();
    c.impPedFinalizar = l.ImpPedFinalizar();
    c.informarNumPedAoConcluir = l.InformarNumPedAoConcluir();
    c.imprimirRomaneioAoFinalizar = l.ImprimirRomaneioAoFinalizar();
    c.forcarRomaneioCompleto = l.ForcarImpressaoRomSepCompleta();
    c.enviarOrcamentoRendiva = l.EnviarOrcamentoRendiva();
    c.bancoPadrao = l.BancoPadrao();
    c.estacaoId = l.EstacaoID();
    if (brevanto::Config) {
        brevanto::TConfig& g = *brevanto::Config;
        c.temIntegracaoRendiva = g.TemIntegracaoRendiva();
        c.prazoValidadeOrc = g.PrazoValidadeOrc();
        c.permiteFzDAV = g.PermiteFzDAV();
        c.permiteFzPreVendas = g.PermiteFzPreVendas();
        c.cfoVendaDentroEstado = g.CFOVendaDentroEstado();
        c.tipoFretePadrao = g.TipoFretePadrao();
    }
    if (brevanto::Connection) {
        brevanto::TConnection& k = *brevanto::Connection;
        const rtl::Variant cnpj = db::ReadValue(k.Database(), k.Transaction(),
                                                "select acgc from cademp where acodemp = :acodemp",
                                                {{"acodemp", brevanto::ambiente::EmpresaAtual()}});
        // A null from the query leaves the field at its default, here and for the quote conditions
        // below.
        if (!cnpj.IsNull()) c.cnpjEmpresa = cnpj.AsString();
        const rtl::Variant cond = db::ReadValue(k.Database(), k.Transaction(),
                                                "select cond_pgto_default_orcamento from tabparam");
        if (!cond.IsNull()) c.condicoesOrcamento = cond.AsString();
    }
    return c;
}

TAmbienteJanelaPedido& AmbienteJanelaPedido() {
    // The gaps are filled on first use, not at start-up, so the process-wide connection and
    // configuration must exist by then: once the flag is set, a connection created later is not
    // picked up until SetAmbienteJanelaPedido clears it. The flag is set after Completar, so an
    // exception there leaves the next call free to try again.
    if (!Completado()) {
        Completar(Guardado());
        Completado() = true;
    }
    return Guardado();
}

// Chooses the factory by document type and moves the freshly built environment into it. The
// warranty flag reaches only types "V", "P" and "T"; for "O" and "S" it has no effect. An unknown
// type throws before any window is created, and the window receives an empty title.
TfrmPedido* AbrirJanelaNovoPedido(const std::string& tipo, bool garantia) {
    TAmbienteJanelaPedido& a = AmbienteJanelaPedido();
    TAmbienteEditorPedido e = a.criarAmbienteEditor();
    const std::int32_t estacao = a.config.estacaoId;
    std::unique_ptr<TEditorPedido> editor;
    if (tipo == "V")
        editor = NovoDAV(std::move(e), garantia, estacao);
    else if (tipo == "P")
        editor = NovaPreVenda(std::move(e), garantia, estacao);
    else if (tipo == "O")
        editor = NovoOrcamento(std::move(e), estacao);
    else if (tipo == "S")
        editor = NovoServico(std::move(e), estacao);
    else if (tipo == "T")
        editor = NovoDAT(std::move(e), garantia, estacao);
    else
        throw core::EArgumentoInvalido("Tipo de documento inválido: " + tipo);
    return Mostrar(a, std::move(editor), {});
}

// Looks up the stored type first, since each type has its own opening function. somenteLeitura is
// passed on only for pre-sales and DAVs. The result can be null, so callers must test it before
// using the window.
TfrmPedido* AbrirJanelaPedido(std::int32_t id, bool somenteLeitura) {
    TAmbienteJanelaPedido& a = AmbienteJanelaPedido();
    if (!a.conexao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    const rtl::Variant v =
        db::ReadValue(a.conexao->Database(), a.conexao->Transaction(), "select tipo from roderad where id = :id",
                      {{"id", id}});
    // A missing order and a null type both arrive here as null and give the same error.
    if (v.IsNull()) throw core::ERecNotFoundError("Não foi possível encontrar o pedido");
    const std::string tipo = v.AsString();
    const TAmbienteAbertura abertura = Abertura(a);
    TPedidoAberto aberto;
    if (tipo == "P")
        aberto = AbrirPreVendaPorId(a.criarAmbienteEditor(), abertura, id, somenteLeitura);
    else if (tipo == "O")
        aberto = AbrirOrcamentoPorId(a.criarAmbienteEditor(), abertura, id);
    else if (tipo == "S")
        aberto = AbrirServicoPorId(a.criarAmbienteEditor(), abertura, id);
    else if (tipo == "T")
        aberto = AbrirDATPorId(a.criarAmbienteEditor(), abertura, id);
    else
        aberto = AbrirDAVPorId(a.criarAmbienteEditor(), abertura, id, somenteLeitura);
    // Opening can end without an editor and without an exception; no window is created in that
    // case.
    if (!aberto.editor) return nullptr;
    return Mostrar(a, std::move(aberto.editor), aberto.titulo);
}

}  // namespace roderad
