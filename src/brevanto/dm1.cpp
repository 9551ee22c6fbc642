/*
 * Runs the program's start-up inside the Tdm1 constructor and undoes it in the destructor. Other
 * units plug in beforehand: they register steps, services, the password check and the image
 * factory maker, which are kept in function-level statics here. LerLocalizacaoDados has to run
 * before a Tdm1 is made, because dm1Create builds the database name from the globals it fills. As
 * the sequence advances, criouConexao_, criouConfig_ and executados_ record what was made, and
 * DataModuleDestroy reads them so that a sequence cut short frees just its own part.
 */
#include "dm1.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "db/Firebird.h"
#include "db/Run.h"
#include "dmConnection.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uPermissoes.h"
#include "ov_api/uUtils.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "uConfig.h"
#include "uConstantes.h"
#include "uConsultaFactory.h"
#include "uConsultas.h"
#include "uInventarioMensal.h"
#include "uLocalConfig.h"
#include "uLogSistema.h"
#include "uObjetosGlobais.h"
#include "uSplash.h"
#include "uVersaoBD.h"

namespace brevanto {

std::string CaminhoBancoDadosCeps;
std::string ServidorBancoDadosCeps;
std::int32_t MonAttachmentId = 0;
std::string UFEmpresaInicializacao;
double AliquotaICMSVendaUF = 0;
std::shared_ptr<IProductImagesServicesFactory> ProductImagesServicesFactory;

namespace {

// Must match the number of TPassoInicializacao values and the size of Tdm1::executados_. Both
// arrays are indexed by the enum value, so a ninth step without a larger size would write past
// their ends.
constexpr int kPassos = 8;

struct TGancho {
    std::function<void(Tdm1&)> executar;
    std::function<void()> liberar;
};

// The table is a local static, built at the first call, so a unit may register its step from its
// own static initialisation whatever order the units start in. The reference returned lets callers
// replace the entry in place.
TGancho& Gancho(TPassoInicializacao passo) {
    static TGancho ganchos[kPassos];
    return ganchos[static_cast<int>(passo)];
}

TCriadorProductImagesServicesFactory& CriadorImagens() {
    static TCriadorProductImagesServicesFactory c;
    return c;
}

TServicosInicializacao& Servicos() {
    static TServicosInicializacao s;
    return s;
}

TVerificarSenhaUsuario& VerificadorSenha() {
    static TVerificarSenhaUsuario v;
    return v;
}

void MostrarExcecao(const std::exception& e) {
    if (Servicos().MostrarExcecao) return Servicos().MostrarExcecao(e);
    std::fprintf(stderr, "%s: %s\n", core::ExceptionClassName(e).c_str(), e.what());
}

void MostrarMensagemErro(const std::string& texto, const std::string& titulo) {
    if (Servicos().MostrarMensagemErro) return Servicos().MostrarMensagemErro(texto, titulo);
    std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
}

void MostrarErro(const std::string& texto) {
    if (Servicos().MostrarErro) return Servicos().MostrarErro(texto);
    std::fprintf(stderr, "Erro: %s\n", texto.c_str());
}

const char* const kMensagemPecasDesconto =
    "Atenção! a partir da versão 8.1.45.11, as configurações de desconto por peças \r\nserão no banco ao invés do "
    "config.ini, portanto essa configuração deve ser\r\nfeita manualmente por um técnico.\r\nEntre em contato com a "
    "Ostravel";

// The program file's name without folder and extension.
std::string NomeProgramaSemExtensao(const std::string& arquivo) {
    // Only the last extension goes: "/opt/app/prog.v2.exe" gives "prog.v2".
    return std::filesystem::path(arquivo).stem().string();
}

}  // namespace

// dm1Create asks for this function once, after the parameters are loaded, so installing it after
// Tdm1 is built has no effect on that run.
void SetCriadorProductImagesServicesFactory(TCriadorProductImagesServicesFactory criador) {
    CriadorImagens() = std::move(criador);
}

// Both functions are replaced together. DataModuleDestroy looks up `liberar` when it frees, so
// replacing a step that already ran also changes the function that will free its object.
void RegistrarPassoInicializacao(TPassoInicializacao passo, std::function<void(Tdm1&)> executar,
                                 std::function<void()> liberar) {
    Gancho(passo) = TGancho{std::move(executar), std::move(liberar)};
}

// A step registered with an empty `executar` counts as not registered.
bool PassoRegistrado(TPassoInicializacao passo) { return static_cast<bool>(Gancho(passo).executar); }

// Call it after Tdm1 is destroyed. If a step ran and its entry is cleared first, the destructor
// finds no `liberar` and its object is not freed.
void RemoverPassosInicializacao() {
    for (int i = 0; i < kPassos; ++i) Gancho(static_cast<TPassoInicializacao>(i)) = TGancho{};
}

// The whole set is replaced: a member left empty in the new set drops the service installed before
// it.
void SetServicosInicializacao(TServicosInicializacao servicos) { Servicos() = std::move(servicos); }

void SetVerificadorSenhaUsuario(TVerificarSenhaUsuario verificador) { VerificadorSenha() = std::move(verificador); }

// ======================= LerLocalizacaoDados =======================

bool LerLocalizacaoDados() { return LerLocalizacaoDados(core::GetExeDir()); }

bool LerLocalizacaoDados(const std::string& pastaPrograma) {
    const std::string arquivo = core::IncludeBackslash(pastaPrograma) + "bv_config.ini";
    if (!std::filesystem::exists(arquivo))
        throw rtl::Exception("Arquivo de configurações (bv_config.ini) não encontrado");
    // Set after the existence test, so a missing file leaves the earlier path in place.
    ArquivoConfigLocal = arquivo;

    rtl::TIniFile ini(arquivo);
    rtl::TStringList valores;
    ini.ReadSectionValues("Data Location", valores);
    // The write goes to the file and not to valores, which was filled before it.
    if (valores.IndexOfName("brevanto") < 0) ini.WriteString("Data Location", "brevanto", "");
    std::string servidor = valores.Values("servername");
    // A name made only of blanks counts as empty too.
    if (rtl::Trim(servidor).empty()) {
        ini.WriteString("Data Location", "servername", "localhost");
        // This run uses the value written back, so the first start works too.
        servidor = "localhost";
    }
    CaminhoBancoDadosCeps = valores.Values("brevanto_ceps");
    const std::string servidorCeps = valores.Values("servernameceps");
    // The parentheses matter because + binds tighter than ?:, and without them only servidorCeps
    // would get the colon. With "servername" as srv1 and no "servernameceps", the result is
    // "srv1:".
    ServidorBancoDadosCeps = (rtl::Trim(servidorCeps).empty() ? servidor : servidorCeps) + ":";
    ServidorBancoDados = servidor + ":";
    CaminhoBancoDados = valores.Values("brevanto");
    return true;
}

// ======================= Tdm1 =======================

Tdm1::Tdm1() {
    // Nothing may escape from here. C++ does not run the destructor of an object whose constructor
    // threw, so the connection, parameters and steps already made would not go through
    // DataModuleDestroy.
    try {
        dm1Create();
    } catch (const std::exception& e) {
        ApplicationEvents1Exception(e);
    } catch (...) {
        // The handler takes a std::exception, so anything thrown of another type is wrapped in one
        // with a general message.
        ApplicationEvents1Exception(rtl::Exception("Erro desconhecido na inicialização do sistema"));
    }
}

Tdm1::~Tdm1() { DataModuleDestroy(); }

// This only records the request and passes it on. Control returns to the caller, so code that must
// stop has to return or throw by itself.
void Tdm1::TerminarAplicacao() {
    terminar_ = true;
    if (Servicos().TerminarAplicacao) Servicos().TerminarAplicacao();
}

// The cursor is restored before the EAbort test, so a silent abort also ends a busy cursor.
void Tdm1::ApplicationEvents1Exception(const std::exception& e) {
    if (Servicos().RestaurarCursor) Servicos().RestaurarCursor();
    if (dynamic_cast<const rtl::EAbort*>(&e)) return;
    core::GetLogger()->Error(e.what());
    MostrarExcecao(e);
}

void Tdm1::AplicarPermissoesUsuario(const core::TPermissoes* permissoes) {
    // The option is written in both cases, so a user without the permission turns off what an
    // earlier user had turned on.
    OpcoesPesquisaClientes()->SetBoolean("ExibirFone", core::HasPermission(permissoes, "VER_FONECEL_CLI"));
}

// The outputs are cleared first, and the name is handed out only with an accepted password. With
// no verifier installed every password is refused, with the same message as a wrong one.
void Tdm1::qvPwdDlgValidate(const std::string& usuario, const std::string& senha, bool& valido,
                            std::string& nomeRetornado) {
    nomeRetornado.clear();
    valido = false;
    std::string nome;
    if (VerificadorSenha()) valido = VerificadorSenha()(BancoDoPrograma(), TransacaoDoPrograma(), usuario, senha, nome);
    if (valido) nomeRetornado = nome;
    if (!valido)
        MostrarErro(
            "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente novamente");
}

// Read from Connection at each call, so the answer turns null once DataModuleDestroy has reset it.
// Don't keep the pointer beyond that.
db::Database* Tdm1::BancoDoPrograma() const { return Connection ? &Connection->Database() : nullptr; }

db::Transaction* Tdm1::TransacaoDoPrograma() const { return Connection ? &Connection->Transaction() : nullptr; }

void Tdm1::VerificarHoraEstacao(rtl::TDateTime servidor, rtl::TDateTime local) {
    // Only whole minutes count: clocks 40 seconds apart give 0 and pass, while 90 seconds give 1
    // and raise the error.
    if (rtl::MinutesBetween(local, servidor) != 0)
        throw core::EValidationError(rtl::Format(
            "A data/hora da estação não coincide com a do servidor (Servidor: %s, Local: %s).\r\nCorrija a data/hora "
            "do sistema e tente novamente",
            rtl::DateTimeToStr(servidor), rtl::DateTimeToStr(local)));
}

// The mark is set before the step runs, so a step that throws halfway still has its `liberar`
// called at destruction. That function must therefore cope with an object that was not completely
// made.
void Tdm1::ExecutarPasso(TPassoInicializacao passo) {
    TGancho& g = Gancho(passo);
    if (!g.executar) return;
    executados_[static_cast<int>(passo)] = true;
    g.executar(*this);
}

void CarimbarUsuarioNaExecucao(TConnection& conexao, const std::string& nomeUsuario, std::int32_t codUsuario,
                               const std::string& codEmpresa) {
    if (!conexao.Conectado()) return;
    try {
        // With nowait, a row locked by another transaction gives an error at once instead of
        // holding up the logon. The error ends in the catch below.
        ExecutarEmSessao(conexao, "read_committed\r\nrec_version\r\nnowait", [&](IConnectionSession& sessao) {
            db::Run(sessao.Database(), sessao.Transaction(),
                    "update mon_attachments set\r\n mon_username = :mon_username,\r\n cod_empresa = "
                    ":cod_empresa,\r\n cod_usuario = :cod_usuario\r\nwhere \r\n mon_attachment_id = "
                    ":mon_attachment_id",
                    {{"mon_username", nomeUsuario},
                     {"cod_empresa", codEmpresa},
                     {"cod_usuario", std::to_string(codUsuario)},
                     {"mon_attachment_id", MonAttachmentId}});
        });
    } catch (const std::exception& e) {
        core::GetLogger()->Error(e.what());
    }
}

// Writes the row that CarimbarUsuarioNaExecucao and DataModuleDestroy later update through
// MonAttachmentId. It uses a session of its own, so its commit is separate from the program's
// default transaction.
void Tdm1::RegistrarExecucao() {
    TEscopoSessao sessao(Connection->CriarSessao("read_committed\r\nrec_version\r\nnowait"));
    try {
        {
            std::shared_ptr<IConsulta> q = sessao->CriarConsulta();
            // A generator works outside transaction control, so two programs starting together get
            // different numbers. A failed insert just leaves a gap.
            q->SQL().SetText("select gen_id(gen_mon_attachments_id, 1) from rdb$database");
            q->Open();
            MonAttachmentId = q->Fields()[0].AsInteger();
            q->Close();
        }
        const std::string programa = ArquivoPrograma();
        std::shared_ptr<IConsulta> q = sessao->CriarConsulta();
        // The time, connection number and database user are filled in by the server, so they don't
        // depend on the station's clock or settings.
        q->SQL().SetText(
            "insert into mon_attachments\r\n"
            "(mon_attachment_id, mon_attachment_timestamp, mon_remote_address, mon_remote_process, "
            "mon_remote_process_version, mon_remote_pid, mon_username, cod_empresa, cod_usuario, conexao, "
            "estacao_id, usuario_bd)\r\n"
            "values\r\n"
            "(:mon_attachment_id, current_timestamp, :mon_remote_address, :mon_remote_process, "
            ":mon_remote_process_version, :mon_remote_pid, :mon_username, NULL, NULL, current_connection, "
            ":estacao_id, current_user)");
        q->ParamByName("mon_attachment_id").SetValue(rtl::Variant(MonAttachmentId));
        q->ParamByName("mon_remote_address").SetValue(rtl::Variant(core::GetLocalComputerName()));
        q->ParamByName("mon_remote_process").SetValue(rtl::Variant(programa));
        q->ParamByName("mon_remote_process_version")
            .SetValue(rtl::Variant(NomeProgramaSemExtensao(programa) + "_" + VersaoProgramaTexto()));
        q->ParamByName("mon_remote_pid").SetValue(rtl::Variant(static_cast<int>(::getpid())));
        // Nobody has logged on yet. The user name, company and user code stay null until
        // CarimbarUsuarioNaExecucao fills them.
        q->ParamByName("mon_username").SetValue(rtl::Variant::Null());
        // The station whose order windows take locks on this attachment.
        q->ParamByName("estacao_id").SetValue(rtl::Variant(LocalConfig().EstacaoID()));
        q->Execute();
        {
            // The attachment remembers its running-program row, so triggers that
            // stamp rows with it (store-credit entries) find it on this connection.
            std::shared_ptr<IConsulta> ctx = sessao->CriarConsulta();
            // USER_SESSION variables belong to the connection and not to the transaction, so the
            // value outlives the commit below. The select is run for this effect and its result is
            // not read.
            ctx->SQL().SetText(
                "select rdb$set_context('USER_SESSION', 'MON_ATTACHMENT_ID', :mon_attachment_id) "
                "from rdb$database");
            ctx->ParamByName("mon_attachment_id").SetValue(rtl::Variant(MonAttachmentId));
            ctx->Open();
            ctx->Close();
        }
        sessao.Commit();
    } catch (const rtl::Exception& e) {
        // The error is dealt with here and not raised again, so dm1Create goes on to its next step
        // with terminar_ set.
        core::GetLogger()->LogException(e);
        MostrarExcecao(e);
        TerminarAplicacao();
    }
}

void Tdm1::dm1Create() {
    auto logger = core::GetLogger();
    {
        std::shared_ptr<core::IBundle> dados = core::TBundle::Create();
        dados->SetString("VERSAO", VersaoProgramaTexto());
        dados->SetString("LOCAL", ArquivoPrograma());
        logger->Info("Inicialização do sistema iniciada", dados);
    }

    // Connect.
    SetSplashStatus("Conectando ao Banco de Dados... Aguarde.");
    // The server part already ends in a colon: "localhost:" and "/dados/base.fdb" give
    // "localhost:/dados/base.fdb".
    const std::string nomeBanco = ServidorBancoDados + CaminhoBancoDados;
    logger->DebugFmt("Inicialização: Conectando ao banco de dados \"%s\"", {nomeBanco});
    {
        TLocalConfig& cfg = LocalConfig();
        auto conexao = std::make_unique<TConnection>(cfg.UsuarioBancoDados(), cfg.SenhaBancoDados());
        // The mutex covers only the change of the global pointer. The object is built before it
        // and connected after it, so other threads taking this mutex don't wait for the server,
        // but may find a Connection that is not connected yet.
        std::lock_guard<std::mutex> g(TravaConexaoGlobal());
        Connection = std::move(conexao);
        // Set before Conectar, so a failed connection attempt still has its object freed by the
        // destructor.
        criouConexao_ = true;
    }
    Connection->SetDatabaseName(nomeBanco);
    Connection->Transaction().SetParams(db::Transaction::SplitParams(LocalConfig().TransactionParams()));
    Connection->Conectar();

    // The run's row.
    RegistrarExecucao();

    // The station's clock against the server's.
    {
        std::shared_ptr<IConsulta> q = ConsultaFactory()->CriarConsulta();
        q->SQL().SetText("select current_timestamp from rdb$database");
        q->Open();
        const rtl::TDateTime servidor = q->Fields()[0].AsDateTime();
        q->Close();
        // The local time is taken after the answer arrives, so the time spent on the reply counts
        // as part of the difference.
        VerificarHoraEstacao(servidor, rtl::Now());
    }

    // The quote validity.
    {
        std::shared_ptr<IConsulta> q = ConsultaFactory()->CriarConsulta();
        q->SQL().SetText("select prazo_validade_orc from tabparam");
        q->Open();
        // Starts as null so that an empty table is treated like an unset value. No row, a null and
        // 0 all end in the error below, while 15 passes. The null test comes first, so AsInteger
        // is not asked to convert a null.
        rtl::Variant prazo = rtl::Variant::Null();
        if (!q->IsEmpty()) {
            q->First();
            prazo = q->Fields()[0].Value();
        }
        q->Close();
        if (rtl::VarIsNullOrEmpty(prazo) || prazo.AsInteger() == 0)
            throw core::EValidationError(
                "O prazo de validade padrão do orçamento ainda não foi configurado. Por favor, acesse as "
                "configurações do sistema na aba Vendas, configure o prazo de validade do orçamento e tente novamente");
    }

    // The company parameters.
    SetSplashStatus("Configurando os parametros do sistema...");
    logger->Debug("Inicialização: Configurando os parametros do sistema");
    Config = std::make_unique<TConfig>(BancoDoPrograma(), TransacaoDoPrograma());
    // Set before Carregar, so parameters that fail to load are still freed.
    criouConfig_ = true;
    Config->Carregar();
    // Has to follow Carregar, which loads the parameters that supply the end point and key.
    if (CriadorImagens()) ProductImagesServicesFactory = CriadorImagens()(Config->EndPointWms(), Config->ApiKeyWms());

    // The database's version and the per-sector preparation.
    SetSplashStatus("Checando versão do Banco de Dados...");
    const bool permiteDiferente = LocalConfig().PermiteVersaoDiferente();
    logger->Debug(std::string("Inicialização: Verificando versão do banco de dados. PermiteVersaoDiferente = ") +
                  (permiteDiferente ? "True" : "False"));
    {
        TBVDatabaseManager gerente(*Connection);
        gerente.VerificarVersao(permiteDiferente);
        // Needs the loaded parameters and comes after the version check, so a version error stops
        // the sequence before this long preparation begins.
        if (Config->PermiteEmissaoRomaneio()) {
            SetSplashStatus("Preparando o Banco de Dados. Isso pode demorar vários minutos...");
            gerente.PrepararControlePorSetor();
        }
    }

    SetSplashVersion(VersaoProgramaTexto());

    // The process-wide business objects.
    if (PassoRegistrado(TPassoInicializacao::Empresas)) {
        // ExecutarPasso ignores an absent step by itself. The outer test keeps the splash and the
        // log from announcing work that won't happen.
        SetSplashStatus("Ajustando parametros da Empresa...");
        logger->Debug("Inicialização: Criando objeto de acesso à Empresa");
        ExecutarPasso(TPassoInicializacao::Empresas);
    }
    if (PassoRegistrado(TPassoInicializacao::Usuarios)) {
        SetSplashStatus("Configurando Usuário...");
        logger->Debug("Inicialização: Criando Usuario");
        ExecutarPasso(TPassoInicializacao::Usuarios);
    }
    if (PassoRegistrado(TPassoInicializacao::CEPS) || PassoRegistrado(TPassoInicializacao::Clientes) ||
        PassoRegistrado(TPassoInicializacao::Produtos) || PassoRegistrado(TPassoInicializacao::Contas)) {
        logger->Debug("Inicialização: inicializando outros objetos globais");
        SetSplashStatus("Configurando outros aspectos do sistema...Aguarde.");
        // One registered step of the four is enough to get here, and ExecutarPasso skips the
        // others.
        ExecutarPasso(TPassoInicializacao::CEPS);
        ExecutarPasso(TPassoInicializacao::Clientes);
        ExecutarPasso(TPassoInicializacao::Produtos);
        ExecutarPasso(TPassoInicializacao::Contas);
    }

    // The company's state and its sale ICMS rate.
    if (executados_[static_cast<int>(TPassoInicializacao::Empresas)]) {
        UFEmpresaInicializacao = UFEmpresaAtual();
        std::shared_ptr<IConsulta> qryRegioes = ConsultaFactory()->CriarConsulta();
        qryRegioes->SQL().SetText("SELECT * FROM REGIOES");
        qryRegioes->Open();
        qryRegioes->First();
        // Stops at the first region whose AUF equals the company's state exactly. If none does,
        // AliquotaICMSVendaUF keeps the value it had, 0 at program start.
        while (!qryRegioes->Eof()) {
            if (qryRegioes->FieldByName("AUF").AsString() == UFEmpresaInicializacao) {
                AliquotaICMSVendaUF = qryRegioes->FieldByName("NICMSVENDA").AsFloat();
                break;
            }
            qryRegioes->Next();
        }
        qryRegioes->Close();
    }

    // The station.
    if (PassoRegistrado(TPassoInicializacao::ValidarEstacao) || PassoRegistrado(TPassoInicializacao::SetorProdutos)) {
        logger->Debug("Inicialização: Configurando o setor...");
        // The station is checked first. If the check throws, the sector is not set and the
        // sequence ends.
        ExecutarPasso(TPassoInicializacao::ValidarEstacao);
        ExecutarPasso(TPassoInicializacao::SetorProdutos);
    }

    // Discount by pieces moved into the database.
    if (Config->QtdePecasParaDesconto() == -1) {
        // Only -1 leads here; 0 passes as a normal setting. TerminarAplicacao returns, so the
        // remaining steps still run and TerminacaoSolicitada is what tells the caller to stop.
        logger->Fatal(kMensagemPecasDesconto);
        MostrarMensagemErro(kMensagemPecasDesconto, "Aviso");
        TerminarAplicacao();
    }

    // The month-end inventory, on a worker of its own.
    SetSplashStatus("Verificando inventário automático...");
    // The task needs a company code, so a database with no company yet only logs the delay. The
    // unique_ptr hands ownership of the task to the runner.
    if (!CodigoEmpresaAtual().empty())
        core::BackgroundTaskRunner()->Run(std::unique_ptr<core::TCustomTask>(CriarTarefaGeracaoInventario()));
    else
        logger->Debug("Inicialização: inventário automático aguardando o cadastro de empresas");

    logger->Info("Inicialização concluída com sucesso");
    InicializacaoConcluida = true;
}

// Works backwards through what the constructor made: the exit stamp needs the live connection and
// so comes first, and the connection itself goes last. The flags make each part optional, so this
// also serves after a failed start.
void Tdm1::DataModuleDestroy() {
    // The flag limits the stamp to a connection made by this object, and Conectado leaves out one
    // that failed to open.
    if (Connection && criouConexao_ && Connection->Conectado()) {
        try {
            ExecutarEmSessao(*Connection, "read_committed\r\nrec_version\r\nnowait", [](IConnectionSession& sessao) {
                std::shared_ptr<IConsulta> q = sessao.CriarConsulta();
                q->SQL().SetText(
                    "update mon_attachments set\r\n"
                    " mon_detachment_timestamp = current_timestamp\r\n"
                    "where \r\n"
                    " mon_attachment_id = :mon_attachment_id");
                q->ParamByName("mon_attachment_id").SetValue(rtl::Variant(MonAttachmentId));
                q->Execute();
            });
        } catch (const rtl::Exception& e) {
            // Only logged, so that a failed stamp doesn't keep the objects below from being freed.
            core::GetLogger()->LogException(e);
        }
    }

    // The process-wide objects, in this order.
    auto liberar = [this](TPassoInicializacao passo) {
        const int i = static_cast<int>(passo);
        if (!executados_[i]) return;
        // Cleared before the call, so the same step is not freed twice.
        executados_[i] = false;
        if (Gancho(passo).liberar) Gancho(passo).liberar();
    };
    liberar(TPassoInicializacao::Contas);
    liberar(TPassoInicializacao::Produtos);
    liberar(TPassoInicializacao::Clientes);
    liberar(TPassoInicializacao::CEPS);
    liberar(TPassoInicializacao::Usuarios);
    if (criouConfig_) {
        Config.reset();
        // Made from the end point and key in Config, so it is dropped together with it.
        ProductImagesServicesFactory.reset();
        criouConfig_ = false;
    }
    liberar(TPassoInicializacao::Empresas);

    if (criouConexao_) {
        // Done while Connection still exists, and before taking the std::mutex, which one thread
        // cannot lock twice.
        LiberarSysEventLogger();
        std::lock_guard<std::mutex> g(TravaConexaoGlobal());
        if (Connection) {
            try {
                // A failed disconnection is logged, and the object is still destroyed below. The
                // mutex is held throughout, so a thread that takes it sees either the whole
                // connection or a null pointer.
                Connection->Desconectar();
            } catch (const rtl::Exception& e) {
                core::GetLogger()->LogException(e);
            }
            Connection.reset();
        }
        criouConexao_ = false;
    }
}

}  // namespace brevanto
