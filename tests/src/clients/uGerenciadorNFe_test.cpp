// The electronic-invoice status manager over the stand-in component: service status, contingency and reports.
#include "clients/uGerenciadorNFe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clients/raw_ping.h"
#include "clients/uNFe_Controlador.h"
#include "clients/uXmlDocumento.h"
#include "net/NetErrors.h"
#include "nfecore/NfeCore.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/EtapaExterna.h"
#include "rtl/MainThread.h"
#include "support/net/TelaDaEspera.h"
#include "support/ui/ScriptedDialogService.h"

namespace nfe {
namespace {

namespace fs = std::filesystem;

nfecore::IControleFake& Fake() { return *nfecore_controle(); }

std::string RetStatus(const std::string& cStat, const std::string& dhRetorno = "") {
    return "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
           "<verAplic>SVRS202401</verAplic><cStat>" +
           cStat + "</cStat><xMotivo>Motivo " + cStat +
           "</xMotivo><cUF>23</cUF><dhRecbto>2024-05-10T09:59:58-03:00</dhRecbto><tMed>1</tMed>" +
           (dhRetorno.empty() ? "" : "<dhRetorno>" + dhRetorno + "</dhRetorno>") +
           "<xObs>Sem observações</xObs></retConsStatServ>";
}

class PingerGravado final : public IPinger {
public:
    bool Ping(const std::string& endereco, int timeoutMs) override {
        enderecos.push_back(endereco);
        tempo = timeoutMs;
        return resposta;
    }
    std::vector<std::string> enderecos;
    int tempo = 0;
    bool resposta = true;
};

class GerenciadorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fake().Reiniciar();
        schemas_ = fs::temp_directory_path() / ("nfe-ger-" + std::to_string(::getpid()));
        fs::create_directories(schemas_);
        rtl::SetClock([] { return rtl::EncodeDateTime(2024, 5, 10, 10, 0, 0, 0); });
    }
    void TearDown() override {
        rtl::SetClock({});
        fs::remove_all(schemas_);
    }
    TAmbienteGerenciadorNFe Ambiente() {
        TAmbienteGerenciadorNFe a;
        a.AtualizarParametros = [this] { ++atualizacoes_; };
        a.ModoEmissao = [this] { return modo_; };
        a.CriarControlador = [this] {
            brevanto::TParametrosControladorNFe p;
            p.Ambiente = 2;
            p.NumSerieCertificado = "1A";
            p.UFAutorizador = "CE";
            p.UFEmpresa = "CE";
            p.PastaSchemas = schemas_.string();
            return std::static_pointer_cast<brevanto::INFeControlador400>(
                std::make_shared<TNFe_Controlador400>(p, NFECORE_CAMINHO));
        };
        return a;
    }

    fs::path schemas_;
    int modo_ = 0;
    int atualizacoes_ = 0;
    ui::test::ScriptedDialogs dialogs_;
};

TEST_F(GerenciadorTest, ServiceCountsAsUpFor107And113Only) {
    TGerenciadorNFe g(Ambiente());
    for (const char* c : {"107", "113", "108", "109", "105"}) {
        SCOPED_TRACE(c);
        Fake().Responder("StatusServico", RetStatus(c));
        std::shared_ptr<TXmlDocumento> r;
        EXPECT_EQ(g.ConsultarStatus(r), std::string(c) == "107" || std::string(c) == "113");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Texto("cStat"), c);
    }
    EXPECT_EQ(atualizacoes_, 5);
}

TEST_F(GerenciadorTest, ContingencyTable) {
    const std::string normalMasContingencia =
        "ATENÇÃO! O WebService da sefaz está operando normalmente, \rmas o sistema está em modo de contingência.\r"
        "Retorne ao modo de operação normal.";
    const std::string pedeContingencia =
        "ATENÇÃO! O WebService da sefaz não está operando. \rA emissão de notas fiscais eletrônicas durante esse "
        "período deve ser feita em modo de contingência";
    const std::string pedeFSDA =
        "ATENÇÃO! O WebService da sefaz não está operando. \rTente retornar ao modo de operação normal e se isso não "
        "resolver entre em modo de contingência FS-DA";
    struct Caso {
        const char* cStat;
        int modo;
        std::string mensagem;  // empty: nothing raised
    } casos[] = {
        {"107", 0, ""},
        {"107", 5, ""},
        {"113", 6, ""},
        {"107", 2, normalMasContingencia},
        {"108", 0, pedeContingencia},
        {"108", 5, pedeFSDA},
        {"109", 6, pedeFSDA},
        {"108", 3, ""},
    };
    TGerenciadorNFe g(Ambiente());
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cStat) + " mode " + std::to_string(c.modo));
        modo_ = c.modo;
        Fake().Responder("StatusServico", RetStatus(c.cStat));
        if (c.mensagem.empty()) {
            EXPECT_NO_THROW(g.VerificarContingencia());
            continue;
        }
        try {
            g.VerificarContingencia();
            ADD_FAILURE() << "nothing raised";
        } catch (const core::EValidationError& e) {
            EXPECT_EQ(e.what(), c.mensagem);
        }
    }
}

TEST_F(GerenciadorTest, ReportOfAnUpService) {
    TGerenciadorNFe g(Ambiente());
    const std::string comeco =
        "A verificação do status dos WebServices da SEFAZ retornou o seguinte:\r\nDescrição: Motivo 107\r\n"
        "Versão: 4.00\r\nAmbiente: 2\r\nVersão Aplic.: SVRS202401\r\nUF Resposta: CE - CEARÁ\r\n"
        "Data/Hora Envio.: 10/05/2024 10:00:00 (Hora local)\r\n"
        "Data/Hora Rec.: 10/05/2024 09:59:58 (Hora Servidor SEFAZ)\r\n";
    const std::string fim = "Tempo Resposta: 1s\r\nObservação: Sem observações";
    std::string relatorio;
    Fake().Responder("StatusServico", RetStatus("107"));
    EXPECT_TRUE(g.StatusServico(relatorio));
    EXPECT_EQ(relatorio, comeco + fim);
    Fake().Responder("StatusServico", RetStatus("107", "2024-05-10T11:30:00-03:00"));
    EXPECT_TRUE(g.StatusServico(relatorio));
    EXPECT_EQ(relatorio, comeco + "Data/Hora Ret.:10/05/2024 11:30:00 (Hora Servidor SEFAZ)\r\n" + fim);
}

TEST_F(GerenciadorTest, ReportOfADownServiceAndOfAFailedComponent) {
    TGerenciadorNFe g(Ambiente());
    std::string relatorio;
    Fake().Responder("StatusServico", RetStatus("108"));
    EXPECT_FALSE(g.StatusServico(relatorio));
    EXPECT_EQ(relatorio, "Motivo 108");

    Fake().Falhar("StatusServico", "Certificado digital não encontrado");
    dialogs_.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(),
                           "Certificado digital não encontrado\r\nVerifique se o Certificado Digital é válido.");
    EXPECT_FALSE(g.StatusServico(relatorio));
    EXPECT_EQ(relatorio, "Não foi possível contatar o serviço remoto. Verifique sua conexão com a internet.");
}

TEST_F(GerenciadorTest, OtherFailuresPassToTheCaller) {
    auto a = Ambiente();
    a.CriarControlador = []() -> std::shared_ptr<brevanto::INFeControlador400> {
        throw core::EValidationError("A pasta de armazenamento dos XMLs é inválida");
    };
    TGerenciadorNFe g(a);
    std::shared_ptr<TXmlDocumento> r;
    EXPECT_THROW(g.ConsultarStatus(r), core::EValidationError);
}

TEST_F(GerenciadorTest, VerificarServidorPingsTheResolvedAddress) {
    auto pinger = std::make_shared<PingerGravado>();
    auto a = Ambiente();
    a.pinger = pinger;
    TGerenciadorNFe g(a);
    EXPECT_TRUE(g.VerificarServidor("127.0.0.1"));
    EXPECT_EQ(pinger->tempo, 5000);
    // The name's lookup takes its time out of the five seconds.
    EXPECT_TRUE(g.VerificarServidor("localhost"));
    EXPECT_EQ(pinger->enderecos, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
    EXPECT_GT(pinger->tempo, 0);
    EXPECT_LE(pinger->tempo, 5000);

    pinger->resposta = false;
    try {
        g.VerificarServidor("127.0.0.2");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Não foi possível criar o Serviço de Autorização de Crédido porque o servidor 127.0.0.2 está "
                     "inacessível");
    }
    // A name that does not resolve is unreachable: no echo goes anywhere.
    pinger->resposta = true;
    pinger->enderecos.clear();
    EXPECT_THROW(g.VerificarServidor("servidor-que-nao-existe.invalid"), rtl::Exception);
    EXPECT_TRUE(pinger->enderecos.empty());
}

// A pinger whose wait for the echo was ended by staff ("Cancelar") or by
// the time of its step.
template <class E>
class PingerInterrompido final : public IPinger {
public:
    bool Ping(const std::string& endereco, int) override {
        throw E("A espera pelo servidor " + endereco + " terminou");
    }
};

// The service's check ended by staff or by its step is a step not done, to
// be done again, not an unreachable server: the ICMP pinger in a step that
// already ended sends no echo and says so, and an echo's wait that "Cancelar"
// or the step's time ended says so too.
TEST_F(GerenciadorTest, VerificarServidorSaysAStepEndedByStaffOrByItsTimeWasNotDone) {
    struct Caso {
        const char* nome;
        std::shared_ptr<IPinger> pinger;
        bool cancelada;        // the step was cancelled before the check
        bool semTempo;         // the step's time ran out before the check
        const char* excecao;   // the class raised
        const char* mensagem;  // its message (empty: not checked)
    };
    const Caso casos[] = {
        {"the ICMP pinger in a cancelled step", PingerPadrao(), true, false, "EEsperaCancelada",
         "A espera pelo servidor 127.0.0.1 foi cancelada: a operação não foi concluída e pode ser feita novamente"},
        {"the ICMP pinger in a step out of time", PingerPadrao(), false, true, "ETempoEtapaEsgotado",
         "Tempo esgotado aguardando o servidor 127.0.0.1: a operação não foi concluída e pode ser feita novamente"},
        {"the echo's wait cancelled", std::make_shared<PingerInterrompido<net::EEsperaCancelada>>(), false, false,
         "EEsperaCancelada", ""},
        {"the echo's wait out of the step's time", std::make_shared<PingerInterrompido<net::ETempoEtapaEsgotado>>(),
         false, false, "ETempoEtapaEsgotado", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto a = Ambiente();
        a.pinger = caso.pinger;
        TGerenciadorNFe g(a);
        rtl::TEtapaExterna etapa(std::chrono::milliseconds(caso.semTempo ? 1 : 0));
        if (caso.cancelada) etapa.Cancelar();
        while (caso.semTempo && !etapa.Esgotada()) {
        }
        try {
            g.VerificarServidor("127.0.0.1");
            ADD_FAILURE() << "nothing was raised";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.ClassName(), caso.excecao) << e.what();
            if (*caso.mensagem) {
                EXPECT_STREQ(e.what(), caso.mensagem);
            }
        }
    }
}

// A name lookup set for the test (SetBuscaNome): it keeps the name until
// released, then answers what it was told; released at once, it answers
// at once. It records the names asked and the threads that asked them; at its
// end it releases the lookup under way and waits until that lookup's thread
// is done with everything it shares.
class TBuscaPresa {
public:
    explicit TBuscaPresa(bool presa = true) : estado_(std::make_shared<TEstado>()) {
        estado_->liberada = !presa;
        auto token = std::make_shared<int>(0);
        token_ = token;
        SetBuscaNome([e = estado_, token](const std::string& host, std::string& endereco) {
            (void)token;  // gone once the last copy of this lookup is
            std::unique_lock<std::mutex> trava(e->mutex);
            e->hosts.push_back(host);
            e->threads.push_back(std::this_thread::get_id());
            e->mudou.notify_all();
            e->mudou.wait(trava, [&e] { return e->liberada; });
            endereco = e->endereco;
            ++e->respondidas;
            e->mudou.notify_all();
            return e->achou;
        });
    }
    ~TBuscaPresa() {
        Liberar(false, "");
        SetBuscaNome({});
        while (!token_.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TBuscaPresa(const TBuscaPresa&) = delete;
    TBuscaPresa& operator=(const TBuscaPresa&) = delete;

    // The answer, given now to a lookup under way or at once to later ones.
    void Responder(bool achou, const std::string& endereco) {
        std::lock_guard<std::mutex> trava(estado_->mutex);
        estado_->achou = achou;
        estado_->endereco = endereco;
    }
    void Liberar(bool achou, const std::string& endereco) {
        std::lock_guard<std::mutex> trava(estado_->mutex);
        if (estado_->liberada) return;
        estado_->achou = achou;
        estado_->endereco = endereco;
        estado_->liberada = true;
        estado_->mudou.notify_all();
    }
    // Waits until as many lookups began.
    void AguardarInicio(std::size_t n) {
        std::unique_lock<std::mutex> trava(estado_->mutex);
        estado_->mudou.wait(trava, [this, n] { return estado_->hosts.size() >= n; });
    }
    // Waits until as many lookups answered.
    void AguardarResposta(int n) {
        std::unique_lock<std::mutex> trava(estado_->mutex);
        estado_->mudou.wait(trava, [this, n] { return estado_->respondidas >= n; });
    }
    bool Liberada() {
        std::lock_guard<std::mutex> trava(estado_->mutex);
        return estado_->liberada;
    }
    std::vector<std::string> Hosts() {
        std::lock_guard<std::mutex> trava(estado_->mutex);
        return estado_->hosts;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> trava(estado_->mutex);
        return estado_->threads;
    }

private:
    struct TEstado {
        std::mutex mutex;
        std::condition_variable mudou;
        bool liberada = false;
        bool achou = false;
        std::string endereco;
        std::vector<std::string> hosts;
        std::vector<std::thread::id> threads;
        int respondidas = 0;
    };
    std::shared_ptr<TEstado> estado_;
    std::weak_ptr<int> token_;
};

using TTelaDaBusca = net::test::TTelaDaEspera;

// The fiscal service's name is looked up off the screen's thread, and the
// screen waits for the answer as for the echo's: while the name server stays
// silent, "Cancelar" or the end of the step's time ends the check, which says
// the step was not done and sends no echo; the answer that comes later is
// lost harmlessly, and the check done again asks anew.
TEST_F(GerenciadorTest, VerificarServidorWaitsForTheNamesLookupAsAWaitOfTheStep) {
    struct Caso {
        const char* nome;
        bool cancelar;                    // "Cancelar" pressed while the lookup is silent
        std::chrono::milliseconds etapa;  // the step's time (zero: none)
        const char* excecao;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"Cancelar", true, std::chrono::milliseconds(0), "EEsperaCancelada",
         "A espera pelo servidor nfe.sefaz.invalid foi cancelada: a operação não foi concluída e pode ser feita "
         "novamente"},
        {"the step's time", false, std::chrono::milliseconds(300), "ETempoEtapaEsgotado",
         "Tempo esgotado aguardando o servidor nfe.sefaz.invalid: a operação não foi concluída e pode ser feita "
         "novamente"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto pinger = std::make_shared<PingerGravado>();
        auto a = Ambiente();
        a.pinger = pinger;
        TGerenciadorNFe g(a);
        TBuscaPresa busca;
        TTelaDaBusca tela;
        tela.cancelar = caso.cancelar;
        {
            rtl::TEtapaExterna etapa(caso.etapa);
            try {
                g.VerificarServidor("nfe.sefaz.invalid");
                ADD_FAILURE() << "nothing was raised";
            } catch (const rtl::Exception& e) {
                EXPECT_STREQ(e.ClassName(), caso.excecao) << e.what();
                EXPECT_STREQ(e.what(), caso.mensagem);
            }
            EXPECT_EQ(etapa.Cancelada(), caso.cancelar) << "Cancelar ends the step the lookup belongs to";
        }
        EXPECT_FALSE(busca.Liberada()) << "the wait ended only with the lookup";
        EXPECT_EQ(tela.inicios, std::vector<std::string>{"nfe.sefaz.invalid"}) << "the lookup offered no Cancelar";
        EXPECT_EQ(tela.fins, 1);
        EXPECT_TRUE(pinger->enderecos.empty()) << "an echo went out of a step not done";
        busca.AguardarInicio(1);
        EXPECT_EQ(busca.Hosts(), std::vector<std::string>{"nfe.sefaz.invalid"});
        EXPECT_NE(busca.Threads().at(0), std::this_thread::get_id()) << "the lookup held the screen's thread";

        // The late answer goes nowhere; done again, the check asks anew and
        // pings what this lookup answers.
        busca.Liberar(true, "127.0.0.9");
        busca.AguardarResposta(1);
        busca.Responder(true, "127.0.0.1");
        tela.cancelar = false;
        EXPECT_TRUE(g.VerificarServidor("nfe.sefaz.invalid"));
        EXPECT_EQ(pinger->enderecos, std::vector<std::string>{"127.0.0.1"});
        EXPECT_EQ(busca.Hosts().size(), 2u);
    }
}

// A name the lookup does not answer within the cap is unreachable, as one
// that does not resolve; an address written out starts no lookup and no wait.
TEST(RawPingTest, TheNamesLookupEndsAtItsCapAndAnAddressIsNotLookedUp) {
    struct Caso {
        const char* nome;
        const char* host;
        bool presa;    // the lookup stays silent
        bool achou;    // its answer
        bool resolve;  // ResolverEnderecoIP's answer
        const char* endereco;
        std::size_t buscas;  // lookups started
    };
    const Caso casos[] = {
        {"silent past the cap", "nfe.sefaz.invalid", true, true, false, "0.0.0.0", 1},
        {"does not resolve", "nfe.sefaz.invalid", false, false, false, "0.0.0.0", 1},
        {"resolves", "nfe.sefaz.invalid", false, true, true, "127.0.0.3", 1},
        {"an address", "127.0.0.2", false, true, true, "127.0.0.2", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TBuscaPresa busca(caso.presa);
        busca.Responder(caso.achou, "127.0.0.3");
        TTelaDaBusca tela;
        std::string endereco;
        EXPECT_EQ(ResolverEnderecoIP(caso.host, endereco, std::chrono::milliseconds(300)), caso.resolve);
        EXPECT_EQ(endereco, caso.endereco);
        if (caso.buscas) busca.AguardarInicio(caso.buscas);
        EXPECT_EQ(busca.Hosts().size(), caso.buscas);
        EXPECT_EQ(tela.inicios.size(), caso.buscas) << "a wait without a lookup, or a lookup without a wait";
    }
}

TEST(RawPingTest, ResolvesNamesToIPv4) {
    std::string endereco;
    EXPECT_TRUE(ResolverEnderecoIP("127.0.0.1", endereco));
    EXPECT_EQ(endereco, "127.0.0.1");
    EXPECT_FALSE(ResolverEnderecoIP("servidor-que-nao-existe.invalid", endereco));
    EXPECT_EQ(endereco, "0.0.0.0");
    EXPECT_FALSE(ResolverEnderecoIP("", endereco));
}

// The datagram echo works where the kernel lets this group open ICMP
// datagram sockets, and reports false (never raises) where it does not.
TEST(RawPingTest, EchoToTheLocalHostFollowsTheKernelSetting) {
    long baixo = 1, alto = 0;
    std::ifstream f("/proc/sys/net/ipv4/ping_group_range");
    f >> baixo >> alto;
    const long gid = static_cast<long>(getgid());
    const bool permitido = gid >= baixo && gid <= alto;
    EXPECT_EQ(PingerPadrao()->Ping("127.0.0.1", 2000), permitido);
    EXPECT_FALSE(PingerPadrao()->Ping("nao e endereco", 100));
}

// Where the kernel lets this group send echoes, the wait for the echo's
// answer is a wait of the step: it tells the screens the address it waits
// for, and "Cancelar" pressed as it begins ends it before the answer is taken.
TEST(RawPingTest, TheEchosWaitOffersCancelar) {
    long baixo = 1, alto = 0;
    std::ifstream f("/proc/sys/net/ipv4/ping_group_range");
    f >> baixo >> alto;
    const long gid = static_cast<long>(getgid());
    if (gid < baixo || gid > alto) GTEST_SKIP() << "this group may not send echoes (net.ipv4.ping_group_range)";
    std::vector<std::string> servicos;
    rtl::SetGanchosEsperaExterna({[&](rtl::TEtapaExterna& e, const std::string& servico) {
                                      servicos.push_back(servico);
                                      e.Cancelar();
                                  },
                                  {}});
    EXPECT_THROW(PingerPadrao()->Ping("127.0.0.1", 5000), net::EEsperaCancelada);
    rtl::SetGanchosEsperaExterna({});
    EXPECT_EQ(servicos, std::vector<std::string>{"127.0.0.1"});
}

}  // namespace
}  // namespace nfe
