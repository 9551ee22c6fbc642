// The order window's entry points for the rest of the program.
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uCreditos.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uPersonalizacao.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/janela/uAutorizacoesPrograma.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uConferenciaWmsPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFabricaPedidos.h"
#include "roderad/pedido/uFinalizacaoPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "roderad/pedido/uSalvamentoPedido.h"

#include "uJanelaPedido.h"

#include <QProcess>

#include "fmDlgAprovarOrcamento.h"
#include "fmDlgCadEnderecos.h"
#include "fmDlgInfoPedidoOS.h"
#include "fmDlgTipoVenda.h"
#include "fmPedido.h"
#include "forms/fmDlgAutorizacao.h"
#include "forms/fmDlgCadClienteSimplificado.h"
#include "forms/fmDlgPesquisaCliente.h"
#include "forms/fmDlgPesquisaVendedor.h"
#include "forms/fmDlgSenhaVendedor.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "roderad/documentos/fmDlgEtiquetaConteudoGabinete.h"
#include "rtl/Exceptions.h"
#include "uEntregaPedidoQt.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// A salesperson's name by code (empty when not registered).
std::string NomeVendedor(brevanto::TConnection* conexao, std::optional<std::int32_t> codigo) {
    // A blank name falls back to the nickname: anome of spaces and aapelido ZE give ZE. If both
    // are null the result is empty, as it is without a connection or a code.
    if (!conexao || !codigo) return {};
    const rtl::Variant v = db::ReadValue(
        conexao->Database(), conexao->Transaction(),
        "select coalesce(nullif(trim(anome), ''), aapelido) from vendedores where acodvendedor = :c", {{"c", *codigo}});
    return v.IsNull() ? std::string() : v.AsString();
}

// A look-up list read by a statement of two columns (key, text).
std::vector<TItemLista> LerLista(brevanto::TConnection* conexao, const char* sql) {
    std::vector<TItemLista> itens;
    // Without a connection the list is empty, so the lambdas that call this need no test of their
    // own.
    if (!conexao) return itens;
    db::Statement& st = db::Open(conexao->Database(), conexao->Transaction(), sql);
    // Columns are read by position, 0 as the key and 1 as the text. A statement may select more,
    // as the salespeople's does with CONTA_ID, and the rest is ignored.
    while (st.Fetch()) {
        TItemLista i;
        st.ReadString(0, i.chave);
        st.ReadString(1, i.texto);
        itens.push_back(std::move(i));
    }
    st.Close();
    return itens;
}

// The header's broker, look-up lists, sale-type dialog and customer-step
// settings, from the connection and the company parameters.
void CompletarCabecalho(TAmbienteJanelaPedido& a, brevanto::TConfig* config) {
    // Taken from the surroundings, so Completar has to settle a.conexao before calling this. The
    // lambdas below keep a copy of the pointer, and a later change of a.conexao would not reach
    // them.
    brevanto::TConnection* conexao = a.conexao;
    if (!a.pesquisarCorretor)
        a.pesquisarCorretor = []() -> std::optional<std::int32_t> {
            std::shared_ptr<core::IBundle> r;
            if (!forms::TfrmDlgPesquisaVendedor::PesquisarDados(r, 2) || !r) return std::nullopt;
            // A result without a codigo field becomes broker 0, which differs from nullopt, the
            // answer when the search is cancelled.
            return static_cast<std::int32_t>(r->GetIntegerDef("codigo", 0));
        };
    // Without a connection this stays empty, as does nomeCorretor, so whoever calls them has to
    // test them first.
    if (!a.validarCorretor && conexao)
        a.validarCorretor = [conexao](std::optional<std::int32_t> codigo) {
            ValidarCorretor(conexao->Database(), conexao->Transaction(), codigo);
        };
    if (!a.nomeCorretor && conexao)
        a.nomeCorretor = [conexao](std::optional<std::int32_t> codigo) {
            return NomeCorretor(conexao->Database(), conexao->Transaction(), codigo);
        };
    if (!a.listarVendedores)
        a.listarVendedores = [conexao] {
            return LerLista(conexao,
                            "SELECT ACODVENDEDOR, AAPELIDO, CONTA_ID FROM VENDEDORES WHERE ATIPO_VENDEDOR = 'V' AND "
                            "INATIVO = 'F' ORDER BY AAPELIDO");
        };
    if (!a.listarBancos)
        a.listarBancos = [conexao] {
            return LerLista(conexao, "select ACODBANCO, ADESCRICAO from BANCOS order by ADESCRICAO");
        };
    if (!a.escolherTipoVenda) a.escolherTipoVenda = [] { return TfrmDlgTipoVenda::Escolher(); };
    // These settings are read once, when the surroundings are completed; without a company
    // configuration they become false.
    if (!a.mostrarObsClientePedido) a.mostrarObsClientePedido = config && config->MostrarObsClientePedido();
    if (!a.travarVdrCliente) a.travarVdrCliente = config && config->TravarVdrCliente();
    if (!a.emiteNFe) a.emiteNFe = config && config->EmiteNFe();
    if (!a.verificarPoliticaDePrecos) a.verificarPoliticaDePrecos = config && config->VerificarPoliticaDePrecos();
}

// What was left empty, from the program's objects; "Novo" opens through
// `janelas`.
void Completar(TAmbienteJanelaPedido& a, const TContextoPrograma& contexto, TJanelasPedidoPrograma& janelas) {
    // The connection is settled before anything else because almost every default below captures
    // it or depends on its presence. A function the caller already supplied is kept throughout,
    // since each default is preceded by a test for empty.
    if (!a.conexao) a.conexao = contexto.conexao;
    brevanto::TConnection* conexao = a.conexao;
    brevanto::TConfig* config = contexto.config;
    // Called once per window opened, so parameters, user and company are read afresh and each
    // editor gets its own products and saving objects. The station number is the exception: it is
    // copied now.
    if (!a.criarAmbienteEditor)
        a.criarAmbienteEditor = [conexao, contexto, estacao = a.config.estacaoId] {
            TAmbienteEditorPedido e;
            e.parametros = LerParametrosPedido(contexto.config, contexto.empresas);
            e.autorizacoes = AutorizacoesDoPrograma(conexao, contexto.usuarios, contexto.tentativas);
            e.estacaoId = estacao;
            // Without a connection the editor's products, saving and reservation functions are not
            // assigned here, although the editor surroundings are still returned.
            if (conexao) {
                e.produtos = std::make_shared<TProdutosPedido>(conexao->Database(), conexao->Transaction());
                e.salvamento = std::make_shared<TSalvamentoPedido>(*conexao);
                // The reservations go through the products object, in the
                // transaction the save runs in, each guarded by the current
                // stock in its statement (unless the company sells without
                // stock, or its personalization reserves without the check).
                const bool validar = !brevanto::personalizacao::ReservaSemValidarEstoque(e.parametros.codCliente);
                e.refazerReservas = [conexao, validar](std::int32_t pedidoId, bool limitarDisponivel) {
                    auto produtos =
                        brevanto::ambiente::CriarProdutos(&conexao->Database(), &conexao->Transaction(), false);
                    // The order's old reservations go first and new ones are made from its present
                    // items. In the reverse order the cancellation would remove the reservations
                    // just made.
                    produtos->CancelarReservasDoPedido(pedidoId);
                    produtos->ReservarPeloPedido(pedidoId, validar, limitarDisponivel);
                };
                e.cancelarReservas = [conexao](std::int32_t pedidoId) {
                    brevanto::ambiente::CriarProdutos(&conexao->Database(), &conexao->Transaction(), false)
                        ->CancelarReservasDoPedido(pedidoId);
                };
            }
            e.usuarioCodigo = brevanto::ambiente::UsuarioLogado();
            e.usuarioNome = contexto.usuarios ? contexto.usuarios->GetNome() : std::string();
            e.empresa = brevanto::ambiente::EmpresaAtual();
            e.gravarLogSistema = [](const std::string& texto, int tipo) {
                brevanto::ambiente::GravarLogSistema(texto, tipo, false);
            };
            // A save or a finalisation needs a registered, active salesperson
            // (unless the document needs none) and, when given, broker.
            if (conexao)
                e.validarVendedorCorretor = [conexao](const TPedidoCabecalho& c, bool exigeVendedor) {
                    if (exigeVendedor) ValidarVendedor(conexao->Database(), conexao->Transaction(), c.VENDEDOR_ID);
                    ValidarCorretor(conexao->Database(), conexao->Transaction(), c.CORRETOR_ID);
                };
            return e;
        };
    // The finalisation: the checks, the status, the save with its history line
    // and reservations (without document output when the surroundings give none).
    if (!a.criarFinalizacao && conexao)
        a.criarFinalizacao = [conexao](TEditorPedido& editor,
                                       std::function<void(TEditorPedido&)> aposFinalizarDocumento) {
            TAmbienteFinalizacao f;
            f.conexao = conexao;
            LigarEntregaNaFinalizacao(f, editor, *conexao);
            // Assigned after LigarEntregaNaFinalizacao, so the function given by the window is the
            // one that stands whatever the delivery wiring put there.
            f.aposFinalizarDocumento = std::move(aposFinalizarDocumento);
            return std::make_shared<TFinalizacaoPedido>(editor, std::move(f));
        };
    if (!a.gravarLog)
        a.gravarLog = [](const std::string& texto, int tipo) {
            brevanto::ambiente::GravarLogSistema(texto, tipo, false);
        };
    // Differs from gravarLog in the last argument alone, true here and false there.
    if (!a.gravarLogProprio)
        a.gravarLogProprio = [](const std::string& texto, int tipo) {
            brevanto::ambiente::GravarLogSistema(texto, tipo, true);
        };
    // Whether the integration is on is evaluated now and copied into the lambda, so a later change
    // of the setting does not show in this dialog.
    if (!a.infoPedido && conexao)
        a.infoPedido = [conexao, rendiva = config && config->TemIntegracaoRendiva()](std::int32_t pedidoId) {
            TfrmDlgInfoPedidoOS::Exibir(conexao->Database(), conexao->Transaction(), rendiva, pedidoId);
        };
    if (!a.cadastrarEndereco && conexao)
        a.cadastrarEndereco = [conexao](std::optional<std::int32_t> cliente, std::int32_t& id) {
            return TfrmDlgCadEnderecos::Cadastrar(conexao->Database(), conexao->Transaction(), cliente, id);
        };
    CompletarAmbienteEntrega(a.entrega, conexao, contexto.empresas, contexto.usuarios);
    // Has to come before listarFormasPgto, whose lambda dereferences usarFPCliente as it is
    // created; after this line the value is present, false when there is no configuration.
    if (!a.usarFPCliente) a.usarFPCliente = config && config->UsarFPCliente();
    if (!a.recalcDescAoMudarFormaPgtoPed)
        a.recalcDescAoMudarFormaPgtoPed = config && config->RecalcDescAoMudarFormaPgtoPed();
    if (!a.listarFormasPgto && conexao)
        a.listarFormasPgto = [conexao, fpCliente = *a.usarFPCliente](const std::string& status,
                                                                     std::optional<std::int32_t> cliente) {
            return ListarFormasPgto(conexao->Database(), conexao->Transaction(), status, fpCliente, cliente);
        };
    if (conexao) CompletarFontesCredito(a.fontesCredito, *conexao, TConfigCredito::Padrao(config));
    if (!a.saldoCredito && conexao)
        a.saldoCredito = [conexao](const std::string& documento) {
            // A new TCreditos is made for each call, so nothing is kept in the lambda between one
            // balance query and the next.
            return brevanto::TCreditos(conexao->Database(), conexao->Transaction()).GetSaldoAtual(documento);
        };
    // For any other codCliente the function stays as the caller left it. Abertura tests it before
    // calling, so an empty one simply sets no warranty salesperson.
    if (!a.vendedorGarantia && conexao && a.config.codCliente == 17)
        a.vendedorGarantia = [conexao]() -> std::optional<std::int32_t> {
            const rtl::Variant v =
                db::ReadValue(conexao->Database(), conexao->Transaction(), "select vendedor_garantia from tabparam");
            if (v.IsNull()) return std::nullopt;
            return v.AsInteger();
        };
    if (!a.localizarCliente && conexao)
        a.localizarCliente = [conexao](std::int32_t codigo) -> std::optional<TClienteCadastro> {
            // The fields below are read by column number, so the select list and the indexes must
            // change together: acpf is 3 and acgc is 4, and a column inserted before them would
            // shift every later field.
            db::Statement& st =
                db::Open(conexao->Database(), conexao->Transaction(),
                         "select acodcliente, anome, classe_abc, acpf, acgc, linativo, bloqueado, transportadora_id, "
                         "vendedor_id, corretor_id, acgf, tipo_cadastro, email_nfe, observacoes from cliente where "
                         "acodcliente = :acodcliente",
                         {{"acodcliente", codigo}});
            // An unknown code is reported as nullopt, with the statement closed first; db::Open
            // hands out a reference, so leaving the function does not close it.
            if (!st.Fetch()) {
                st.Close();
                return std::nullopt;
            }
            // A null column reads as empty text. The flags compared with T below therefore count
            // null as false: a customer with bloqueado null is not blocked.
            auto texto = [&](int k) { return st.Value(k).IsNull() ? std::string() : st.Value(k).AsString(); };
            // Null is kept apart from a stored 0, so a customer without a carrier has no
            // transportadoraId and not carrier 0.
            auto opcional = [&](int k) {
                return st.Value(k).IsNull() ? std::nullopt : std::optional<std::int32_t>(st.Value(k).AsInteger());
            };
            TClienteCadastro c;
            c.codigo = st.Value(0).AsInteger();
            c.nome = texto(1);
            c.classeAbc = texto(2);
            c.acpf = texto(3);
            c.acgc = texto(4);
            c.inativo = texto(5) == "T";
            c.bloqueado = texto(6) == "T";
            c.transportadoraId = opcional(7);
            c.vendedorId = opcional(8);
            c.corretorId = opcional(9);
            c.acgf = texto(10);
            c.tipoCadastro = texto(11);
            c.emailNfe = texto(12);
            // The notes are a blob and are fetched through the statement, so this has to happen
            // before Close.
            c.observacoes = st.ReadBlob(13);
            st.Close();
            return c;
        };
    if (!a.formaPgto && conexao)
        a.formaPgto = [conexao](const std::string& codigo) -> std::optional<TFormaPgtoPedido> {
            // Follows the same pattern as localizarCliente: columns by position from 0 to 7, the
            // statement closed on both paths, nullopt for an unknown code.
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
            // A method with a null or empty document type is taken as type O, so later code does
            // not meet an empty one.
            f.tipoDoc = texto(4).empty() ? "O" : texto(4);
            // Null limits become 0 here and in the two average terms, so a method with no limit
            // stored cannot be told from one whose limit is 0.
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
            // A missing salespeople object or a refused password returns false and leaves tempo
            // untouched. With no salesperson given, the dialog is asked for code 0.
            if (!vendedores ||
                !forms::TfrmDlgSetPwdPedido::SolicitarSenha(*vendedores, vendedor.value_or(0), resultado))
                return false;
            // On success tempo is written in either case, with 0 when the dialog gave no bundle or
            // no release time.
            tempo = resultado ? resultado->GetIntegerDef("tempo_liberacao_senha", 0) : 0;
            return true;
        };
    if (!a.pesquisarCliente)
        a.pesquisarCliente = []() -> std::optional<std::int32_t> {
            std::shared_ptr<core::IBundle> r;
            // Both a cancelled search and an empty result give nullopt, so the caller can leave
            // the order's customer as it was.
            if (!forms::TfrmDlgPesquisaCliente::Pesquisar(r) || !r) return std::nullopt;
            return static_cast<std::int32_t>(r->GetIntegerDef("codigo", 0));
        };
    if (!a.pesquisarVendedor)
        a.pesquisarVendedor = []() -> std::optional<std::int32_t> {
            std::shared_ptr<core::IBundle> r;
            if (!forms::TfrmDlgPesquisaVendedor::PesquisarDados(r, 1) || !r) return std::nullopt;
            return static_cast<std::int32_t>(r->GetIntegerDef("codigo", 0));
        };
    // Set even without a connection, because NomeVendedor answers with an empty name in that case.
    if (!a.nomeVendedor)
        a.nomeVendedor = [conexao](std::optional<std::int32_t> codigo) { return NomeVendedor(conexao, codigo); };
    CompletarCabecalho(a, config);
    if (!a.cadastrarCliente)
        a.cadastrarCliente = []() -> std::optional<std::pair<std::int32_t, std::string>> {
            std::shared_ptr<core::IBundle> r;
            // The address is checked as it is from the main menu's registration.
            if (!forms::TfrmDlgCadClienteSimplificado::Cadastrar(r, "", false, true, true) || !r) return std::nullopt;
            return std::make_pair(static_cast<std::int32_t>(r->GetInteger("codigo")), r->GetString("nome"));
        };
    if (!a.imprimirEtiqueta)
        a.imprimirEtiqueta = [contexto](int tipo, std::int32_t numero) {
            TfrmDlgEtiquetaConteudoGabinete::Executar(contexto, tipo, numero);
        };
    if (!a.iniciarProcesso)
        // The program is started directly, with no shell between: its name is
        // never parsed as a command line.
        a.iniciarProcesso = [](const std::string& programa) {
            return QProcess::startDetached(QString::fromStdString(programa), {});
        };
    if (a.programaCalculadora.empty())
        a.programaCalculadora = brevanto::LocalConfig().ReadString("Miscelaneas.Calculadora", "");
    if (!a.mostrarJanela) a.mostrarJanela = [](QWidget* janela) { janela->showMaximized(); };
    // Holds a reference to the object that owns these surroundings, so that object has to outlive
    // the windows that may use this function. Documents opened this way are not warranty ones.
    if (!a.abrirNovoPedido) a.abrirNovoPedido = [&janelas](const std::string& tipo) { janelas.AbrirNovo(tipo, false); };
    if (!a.aprovarOrcamento)
        a.aprovarOrcamento = [contexto](std::int32_t numero) { TfrmDlgAprovarOrcamento::Executar(contexto, numero); };
}

// Gathers what opening a stored order needs from the completed surroundings. The functions are
// copied, so the result is independent of later changes to a.
TAmbienteAbertura Abertura(TAmbienteJanelaPedido& a) {
    TAmbienteAbertura r;
    r.conexao = a.conexao;
    r.estacao = a.config.estacaoId;
    r.perguntar = a.perguntar;
    // The default question goes into the opening's copy alone; a.perguntar stays empty and the
    // window can still see that none was supplied.
    if (!r.perguntar)
        r.perguntar = [](const std::string& texto, const std::string& titulo) {
            return ui::ConfirmarSimNao(texto, titulo);
        };
    r.gravarLogProprio = a.gravarLogProprio;
    r.localizarCliente = a.localizarCliente;
    r.saldoCredito = a.saldoCredito;
    r.formaPgto = a.formaPgto;
    r.usarFPCliente = a.usarFPCliente.value_or(false);
    // Called now, at every opening, and not stored as a function, so the openers receive a ready
    // value.
    if (a.vendedorGarantia) r.vendedorGarantia = a.vendedorGarantia();
    return r;
}

TfrmPedido* Criar(TAmbienteJanelaPedido& a, std::unique_ptr<TEditorPedido> editor, const std::string& titulo) {
    return new TfrmPedido(a, std::move(editor), titulo);  // deletes itself on close
}

// The window deletes itself when closed, so the pointer returned is usable just while it is open
// and must not be deleted by the caller.
TfrmPedido* Exibir(TAmbienteJanelaPedido& a, TfrmPedido* janela) {
    if (a.mostrarJanela) a.mostrarJanela(janela);
    return janela;
}

TfrmPedido* Mostrar(TAmbienteJanelaPedido& a, std::unique_ptr<TEditorPedido> editor, const std::string& titulo) {
    return Exibir(a, Criar(a, std::move(editor), titulo));
}

}  // namespace

// Nothing is read or completed here; that waits for the first call of Ambiente(), so building this
// object costs no database access.
TJanelasPedidoPrograma::TJanelasPedidoPrograma(const TContextoPrograma& contexto, TAmbienteJanelaPedido ambiente)
    : contexto_(contexto), ambiente_(std::move(ambiente)) {}

// Combines three sources: the station's local settings, the company configuration and the
// database. The last two, like the user, may be absent, and their fields then keep the defaults of
// TConfigFormularios.
TConfigFormularios LerConfigFormularios(const TContextoPrograma& contexto) {
    TConfigFormularios c;
    const brevanto::TLocalConfig& l = brevanto::LocalConfig();
    c.codCliente = brevanto::ambiente::CodCliente();
    c.uf = brevanto::ambiente::UFEmpresaAtual();
    c.impPedFinalizar = l.ImpPedFinalizar();
    c.informarNumPedAoConcluir = l.InformarNumPedAoConcluir();
    c.imprimirRomaneioAoFinalizar = l.ImprimirRomaneioAoFinalizar();
    c.forcarRomaneioCompleto = l.ForcarImpressaoRomSepCompleta();
    c.enviarOrcamentoRendiva = l.EnviarOrcamentoRendiva();
    c.entregaDomicilio = l.EntregaDomicilio();
    c.bancoPadrao = l.BancoPadrao();
    c.estacaoId = l.EstacaoID();
    // A new order is the logged user's salesperson's.
    if (contexto.usuarios) {
        const rtl::Variant v = contexto.usuarios->GetCod_Vendedor();
        // Null, 0 and negative codes leave vendedorUsuario at its default: code 12 is stored, code
        // 0 is not.
        if (!v.IsNull() && v.AsInteger() > 0) c.vendedorUsuario = v.AsInteger();
    }
    if (contexto.config) {
        brevanto::TConfig& g = *contexto.config;
        c.temIntegracaoRendiva = g.TemIntegracaoRendiva();
        c.prazoValidadeOrc = g.PrazoValidadeOrc();
        c.permiteFzDAV = g.PermiteFzDAV();
        c.permiteFzPreVendas = g.PermiteFzPreVendas();
        c.cfoVendaDentroEstado = g.CFOVendaDentroEstado();
        c.tipoFretePadrao = g.TipoFretePadrao();
    }
    if (contexto.conexao) {
        brevanto::TConnection& k = *contexto.conexao;
        const rtl::Variant cnpj =
            db::ReadValue(k.Database(), k.Transaction(), "select acgc from cademp where acodemp = :acodemp",
                          {{"acodemp", brevanto::ambiente::EmpresaAtual()}});
        // A null answer leaves the default in place, for the CNPJ as for the quotation conditions
        // below.
        if (!cnpj.IsNull()) c.cnpjEmpresa = cnpj.AsString();
        const rtl::Variant cond =
            db::ReadValue(k.Database(), k.Transaction(), "select cond_pgto_default_orcamento from tabparam");
        if (!cond.IsNull()) c.condicoesOrcamento = cond.AsString();
    }
    return c;
}

// Windows opened through this object share the one set of surroundings returned here by reference.
// The flag is set after Completar returns, so if that throws the next call tries again and skips
// whatever is already filled.
TAmbienteJanelaPedido& TJanelasPedidoPrograma::Ambiente() {
    if (!completado_) {
        Completar(ambiente_, contexto_, *this);
        completado_ = true;
    }
    return ambiente_;
}

TfrmPedido* TJanelasPedidoPrograma::AbrirNovo(const std::string& tipo, bool garantia) {
    TAmbienteJanelaPedido& a = Ambiente();
    // The editor surroundings are made anew and moved into the chosen factory, so no two documents
    // share them.
    TAmbienteEditorPedido e = a.criarAmbienteEditor();
    const std::int32_t estacao = a.config.estacaoId;
    std::unique_ptr<TEditorPedido> editor;
    // The warranty flag reaches V, P and T; for O and S it has no effect. An unknown type throws
    // before any window exists.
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

TfrmPedido* TJanelasPedidoPrograma::Abrir(std::int32_t id, bool somenteLeitura) {
    TAmbienteJanelaPedido& a = Ambiente();
    // Opening needs the database for the type query just below, whereas AbrirNovo makes no such
    // test.
    if (!a.conexao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    const rtl::Variant v = db::ReadValue(a.conexao->Database(), a.conexao->Transaction(),
                                         "select tipo from roderad where id = :id", {{"id", id}});
    // The type read decides which opener runs, so a null answer stops here, before a WMS checking
    // object is created.
    if (v.IsNull()) throw core::ERecNotFoundError("Não foi possível encontrar o pedido");
    const std::string tipo = v.AsString();
    TAmbienteAbertura abertura = Abertura(a);
    // The window's WMS goods checking lives as long as the window.
    std::shared_ptr<TConferenciaWmsPedido> conferencia = a.criarConferenciaWms ? a.criarConferenciaWms() : nullptr;
    // The opening gets a plain pointer while the shared pointer above keeps the object alive; it
    // is null when the surroundings have no WMS checking.
    abertura.conferenciaWms = conferencia.get();
    TPedidoAberto aberto;
    // Types other than P, O, S and T go to the DAV opener, where AbrirNovo would reject an unknown
    // one. Read-only mode is passed on for pre-sales and DAVs and ignored for the rest.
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
    // An opening that yields no editor shows no window and returns null, which the caller has to
    // test for.
    if (!aberto.editor) return nullptr;
    // Read before the editor is moved into the window; afterwards aberto.editor is null and
    // dereferencing it would fail.
    const bool usaConferenciaWms = aberto.editor->Parametros().usaConferenciaWms;
    // The window takes the payment-method list read by the opening.
    auto* janela = new TfrmPedido(a, std::move(aberto.editor), aberto.titulo, nullptr, &aberto.formasPgto,
                                  aberto.indiceFormaPgto, aberto.painelParcelas);  // deletes itself on close
    // Closing the window releases the WMS lock the opening took.
    if (conferencia)
        janela->aoFecharPedido = [conferencia, id, usaConferenciaWms] {
            conferencia->AoFecharPedido(id, usaConferenciaWms);
        };
    // Shown last, when the closing function is already in place, so even a window closed at once
    // runs it.
    return Exibir(a, janela);
}

}  // namespace roderad
