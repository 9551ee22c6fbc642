#include "ecf/uElginEcfImpl.h"

#include <gtest/gtest.h>

#include "EcfTestSupport.h"
#include "rtl/IniFile.h"
#include "support/ui/ScriptedDialogService.h"

namespace ecf {
namespace {

using test::TLogCaptura;
using test::TPastaTemporaria;
using test::TStandIn;
using ui::test::ScriptedDialogs;

const std::string kLibs = RODERAD_ECF_LIBS_DIR;

// Records the order of lock and release calls and blocks nothing, so a test can compare the exact
// sequence.
class TBloqueioContado final : public IInputLock {
public:
    std::vector<std::string> eventos;
    void Bloquear() override { eventos.push_back("bloquear"); }
    void Liberar() override { eventos.push_back("liberar"); }
};

class Elgin : public ::testing::Test {
protected:
    void SetUp() override {
        devices::SetPastaBibliotecas(kLibs);
        SetPastaImpressoraFiscal(pasta.caminho);
        st = std::make_unique<TStandIn>("Elgin.dll");
        st->Reiniciar();
        st->Definir("pasta", pasta.caminho);
    }
    void TearDown() override {
        ecf.reset();
        st.reset();
        SetPastaImpressoraFiscal("");
        devices::SetPastaBibliotecas(kLibs);
    }
    // Constructed with the port open (extended status read) and a clean log.
    TElginEcf& Aberto() {
        ecf = std::make_unique<TElginEcf>(nullptr, log.logger, bloqueio);
        ecf->AbrirPortaSerial("COM1");
        EXPECT_TRUE(ecf->GetRetornoEstendido());
        st->LimparChamadas();
        return *ecf;
    }
    TPastaTemporaria pasta;
    TLogCaptura log;
    std::shared_ptr<TBloqueioContado> bloqueio = std::make_shared<TBloqueioContado>();
    std::unique_ptr<TStandIn> st;
    std::unique_ptr<TElginEcf> ecf;
};

TEST_F(Elgin, DuasInstanciasEFuncaoAusente) {
    {
        TElginEcf a, b;
        EXPECT_EQ(TElginEcf::Instancias(), 2);
    }
    EXPECT_EQ(TElginEcf::Instancias(), 0);
    devices::SetPastaBibliotecas(kLibs + "-falta");
    try {
        TElginEcf e;
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossivel carregar função Elgin_ImprimeConfiguracoesImpressora");
    }
    // The constructor threw, so no destructor ran for that object; the count is right only if the
    // failed construction leaves it unchanged.
    EXPECT_EQ(TElginEcf::Instancias(), 0);
}

// Return codes and status bytes without TratarErro.
TEST_F(Elgin, CodigosEStatus) {
    // A null mensagem means the call must pass. ST2 is read by bits: 1 (bit 0) passes, 2 (bit 1)
    // is an error. Only the ST3 errors carry their number in Codigo(); the others give 0.
    struct Caso {
        const char* nome;
        int retorno, ack, st1, st2, st3;
        const char* mensagem;
        int codigo;
    } casos[] = {
        {"sucesso", 1, 6, 0, 0, 0, nullptr, 0},
        {"menos um passa", -1, 6, 0, 0, 0, nullptr, 0},
        {"zero", 0, 6, 0, 0, 0, "Erro de Comunicação com a ECF", 0},
        {"-50", -50, 6, 0, 0, 0, "Número de série inválido", 0},
        {"-24", -24, 6, 0, 0, 0, "Forma de pagamento não programada", 0},
        {"-6 passa", -6, 6, 0, 0, 0, nullptr, 0},
        {"NAK", 1, 21, 0, 0, 0, "A Impressora retornou NAK.", 0},
        {"ST2 bit 0 passa", 1, 6, 0, 1, 0, nullptr, 0},
        {"ST2 bit 1", 1, 6, 0, 2, 0, "CNPJ/IE não programados", 0},
        {"ST1 fim de papel", 1, 6, 128, 0, 0, "128: Fim de Papel", 0},
        {"ST3 85", 1, 6, 0, 0, 85, "Venda com valor nulo", 85},
        {"ST3 300", 1, 6, 0, 0, 300, "Erro desconhecido (Elgin): 300", 300},
    };
    Aberto();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        st->Roteirizar("Elgin_CancelaCupom", c.retorno, c.ack, c.st1, c.st2, c.st3);
        if (!c.mensagem) {
            EXPECT_NO_THROW(ecf->CancelarCupom());
            continue;
        }
        try {
            ecf->CancelarCupom();
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "passed";
        } catch (const EECFError& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
            EXPECT_EQ(e.Codigo(), c.codigo);
        }
    }
}

TEST_F(Elgin, TextoDaBibliotecaPrimeiro) {
    Aberto();
    st->Definir("erro_codigo", "7");
    // The text wins over the return code: 0 alone would give the communication error with code 0.
    // Its outer blanks are trimmed.
    st->Definir("erro_texto", "  Tampa aberta  ");
    st->Roteirizar("Elgin_CancelaCupom", 0);  // the return code would say otherwise
    try {
        ecf->CancelarCupom();
        FAIL();
    } catch (const EECFError& e) {
        EXPECT_STREQ(e.what(), "Tampa aberta");
        EXPECT_EQ(e.Codigo(), 7);
    }
}

TEST_F(Elgin, ErroComTratarErroLiberaAEntradaAntesDaPergunta) {
    Aberto();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    // The script covers one call. It fails with ST3 85, the yes repeats it and the repeat
    // succeeds, hence two logged calls and one dialog.
    st->Roteirizar("Elgin_AcionaGaveta", 1, 6, 0, 0, 85);
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(
            ui::MsgIcon::Error, "Erro ECF",
            "Ocorreu um erro ao tentar Abrir Gaveta:\r\nVenda com valor nulo\r\nDeseja tentar novamente?", ui::mrYes);
        ecf->AbrirGaveta();
    }
    EXPECT_EQ(st->De("Elgin_AcionaGaveta").size(), 2u);
    EXPECT_FALSE(ecf->GetModoTEF());
    // The test never leaves TEF mode itself: the error path releases the lock, and the repeat does
    // not take it again.
    EXPECT_EQ(bloqueio->eventos, (std::vector<std::string>{"bloquear", "liberar"}));
    st->Roteirizar("Elgin_AcionaGaveta", 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, "Erro ECF", "Abrir Gaveta", ui::mrNo);
    EXPECT_THROW(ecf->AbrirGaveta(), rtl::EAbort);
}

TEST_F(Elgin, ComprovanteNoTEFUmaChamadaSemRepeticao) {
    Aberto();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    st->Roteirizar("Elgin_UsaComprovanteNaoFiscalVinculado", 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, "Erro ECF", "Imprimir Comprovante Não-Fiscal Vinculado",
                                    ui::mrYes);
    // Unlike AbrirGaveta, a yes here neither repeats the call nor throws; the method returns after
    // the single attempt.
    ecf->ImprimirComprovanteVinculado("linha");
    EXPECT_EQ(st->De("Elgin_UsaComprovanteNaoFiscalVinculado").size(), 1u);
}

TEST_F(Elgin, ArgumentosByteAByte) {
    Aberto();
    // The contract hands the hook a false three-decimals flag: two decimals.
    ecf->VenderItem("42", "Café", 4, 2, 2.5, "KG", Currency::FromDouble(3.456), 1, Currency::FromDouble(5), true);
    auto v = st->De("Elgin_VendeItem");
    ASSERT_EQ(v.size(), 1u);
    // The code is padded on the left, é goes out as the single byte E9 instead of two UTF-8 bytes,
    // and 3.456 is rounded to 3,46.
    EXPECT_EQ(v[0].args,
              (std::vector<std::string>{"           42", "Caf\xE9", "S02", "F", "2,500", "2", "3,46", "%", "5,00"}));
    ecf->FecharCupom("<B>Obrigado</b> <c>volte</C>");
    EXPECT_EQ(st->De("Elgin_TerminaFechamentoCupom").at(0).args.at(0), "Obrigado volte");
    ecf->ImprimirRelatorioGerencial("<gui>" + std::string(700, 'x'));
    // Tags are removed before the cut at 618 characters; cutting first would leave only 613 x's.
    EXPECT_EQ(st->De("Elgin_UsaRelatorioGerencialMFD").at(0).args.at(0), std::string(618, 'x'));
    ecf->AbrirComprovanteVinculado("Cartao", 1, 0, "123");
    EXPECT_EQ(st->De("Elgin_AbreComprovanteNaoFiscalVinculado").at(0).args,
              (std::vector<std::string>{"Cartao", "", ""}));
    ecf->AplicarDescontoAcrescimoItem(3, 0, Currency::FromDouble(1.5));
    ecf->AplicarDescontoAcrescimoItem(3, 9, Currency::FromDouble(1.5));
    auto d = st->De("Elgin_AcrescimoDescontoItemMFD");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].args, (std::vector<std::string>{"003", "D", "$", "00000150"}));
    // An unknown type such as 9 still reaches the library, with only the item number filled in.
    EXPECT_EQ(d[1].args, (std::vector<std::string>{"003", "", "", ""}));
}

TEST_F(Elgin, AliquotasECOOs) {
    // The leading 16 is not a rate. 1800 reads as 18.0, and xxxx becomes 0 but keeps its place, so
    // 0700 stays at index 3.
    st->Definir("info:Elgin_VerificaAliquotasICMS", "16,  1800,1200,xxxx,0700");
    st->Definir("coo_inicial", "      ");
    st->Definir("coo_final", "000321");
    Aberto();
    TDoubleArray a;
    ecf->ObterAliquotas(a);
    ASSERT_EQ(a.size(), 16u);
    EXPECT_DOUBLE_EQ(a[0], 18.0);
    EXPECT_DOUBLE_EQ(a[1], 12.0);
    EXPECT_DOUBLE_EQ(a[2], 0.0);
    EXPECT_DOUBLE_EQ(a[3], 7.0);
    EXPECT_DOUBLE_EQ(a[15], 0.0);
    std::string ini, fim;
    ecf->ObterCOOInicialFinal(ini, fim);
    EXPECT_EQ(ini, "000000");
    EXPECT_EQ(fim, "000321");
}

TEST_F(Elgin, FlagsFiscaisENomes) {
    st->Definir("flags", std::to_string(0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80));
    Aberto();
    // All eight input bits are on (255), yet the result is 1148: bits are translated to the
    // driver's own flags, not passed through.
    EXPECT_EQ(ecf->ObterFlagsFiscais(), 4 | 8 | 32 | 16 | 64 | 1024);
    std::string nome;
    ecf->ObterNomeArquivo(2, nome);
    EXPECT_EQ(nome, "C:\\download.txt");
    // nome still holds the previous path, so this also shows that an unknown kind clears it.
    ecf->ObterNomeArquivo(5, nome);
    EXPECT_EQ(nome, "");
    EXPECT_EQ(ecf->ObterCodigoMarca(), 14);
}

TEST_F(Elgin, ConfigurarPortaNoElginIni) {
    Aberto();
    // A missing elgin.ini is an error; the file is not created.
    EXPECT_THROW(ecf->ConfigurarPorta("COM2", "9600"), EFOpenError);
    pasta.Escrever("elgin.ini", "[Sistema]\r\nPorta=COM1\r\n");
    ecf->ConfigurarPorta("COM2", "9600");
    rtl::TIniFile ini(pasta.caminho + "/elgin.ini");
    EXPECT_EQ(ini.ReadString("Sistema", "BAUD", ""), "9600");
    EXPECT_EQ(ini.ReadString("Sistema", "Porta", ""), "COM2");
}

TEST_F(Elgin, ArquivoMFDPorDataComNomePadrao) {
    Aberto();
    // A blank name counts as none: the default path is written back through the parameter, and the
    // library receives that same path.
    std::string arquivo = "  ";
    ecf->GerarArquivoMFDData(arquivo, rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 5), "1", 0, 0);
    EXPECT_EQ(arquivo, pasta.caminho + "/ato_mfd_data.txt");
    EXPECT_EQ(st->De("Elgin_GeraRFDBinario").at(0).args,
              (std::vector<std::string>{"20240301", "20240305", "1", "0", arquivo}));
}

}  // namespace
}  // namespace ecf
