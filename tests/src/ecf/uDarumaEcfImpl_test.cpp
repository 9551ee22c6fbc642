#include "ecf/uDarumaEcfImpl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "EcfTestSupport.h"
#include "rtl/DateTime.h"
#include "support/ui/ScriptedDialogService.h"

namespace ecf {
namespace {

using test::TLogCaptura;
using test::TPastaTemporaria;
using test::TStandIn;
using ui::test::ScriptedDialogs;

const std::string kLibs = RODERAD_ECF_LIBS_DIR;

class Daruma : public ::testing::Test {
protected:
    void SetUp() override {
        devices::SetPastaBibliotecas(kLibs);
        SetPastaImpressoraFiscal(pasta.caminho);
        st = std::make_unique<TStandIn>("DarumaFramework.dll");
        st->Reiniciar();
        // The driver asks the library for its report folder under this key. The trailing slash is
        // given here; NomesDeArquivo also covers the folder without it.
        st->Definir("reg:START\\LocalArquivosRelatorios", relatorios.caminho + "/");
    }
    void TearDown() override {
        ecf.reset();
        st.reset();
        SetPastaImpressoraFiscal("");
        // The library folder is process-wide and FuncaoAusenteRecusaAConstrucao points it
        // elsewhere, so it is put back for the next test.
        devices::SetPastaBibliotecas(kLibs);
    }
    // Returns a driver with TratarErro untouched. Calls and log lines from the construction are
    // dropped, so size checks such as the four settings in PortaESettingsDaBiblioteca count just
    // what the test itself caused.
    TDarumaEcf& Criar() {
        ecf = std::make_unique<TDarumaEcf>(nullptr, log.logger);
        st->LimparChamadas();
        log.L().clear();
        return *ecf;
    }
    std::vector<std::string> Nomes() {
        std::vector<std::string> out;
        for (auto& c : st->Chamadas()) out.push_back(c.nome);
        return out;
    }
    TPastaTemporaria pasta, relatorios;
    TLogCaptura log;
    std::unique_ptr<TStandIn> st;
    std::unique_ptr<TDarumaEcf> ecf;
};

// Destroying one instance must not take the library away from the other: b still answers and
// prints after a is gone, and the count goes 2, 1, 0.
TEST_F(Daruma, DuasInstanciasCompartilhamABiblioteca) {
    auto a = std::make_unique<TDarumaEcf>();
    auto b = std::make_unique<TDarumaEcf>();
    EXPECT_EQ(TDarumaEcf::Instancias(), 2);
    a.reset();
    EXPECT_EQ(TDarumaEcf::Instancias(), 1);
    std::string nome;
    b->ObterFabricante(nome);
    EXPECT_EQ(nome, "Daruma");
    EXPECT_EQ(b->ObterCodigoMarca(), 13);
    b->LeituraX(false);
    b.reset();
    EXPECT_EQ(TDarumaEcf::Instancias(), 0);
}

// The constructor throws as soon as a function cannot be found, and the message names that
// function.
TEST_F(Daruma, FuncaoAusenteRecusaAConstrucao) {
    devices::SetPastaBibliotecas(kLibs + "-falta");
    try {
        TDarumaEcf e;
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossivel carregar função rCodigoModeloFiscal_ECF_Daruma");
    }
    // A destructor does not run for an object whose constructor threw, so the failed construction
    // itself must leave the instance count and the library's user count at zero.
    EXPECT_EQ(TDarumaEcf::Instancias(), 0);
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("DarumaFramework.dll"), 0);
}

// The framework lists the driver under its class name, while the driver reports the shorter
// "Daruma" about itself. Both texts are pinned because callers can look it up by either.
TEST_F(Daruma, RegistradaNoFramework) {
    RegistrarDaruma();
    std::shared_ptr<TCustomECF> d;
    for (const auto& c : GetEcfFramework().Drivers())
        if (c.Nome == "TDarumaEcf") d = c.Criar();
    ASSERT_NE(d, nullptr);
    std::string nome;
    d->ObterNomeDriver(nome);
    EXPECT_EQ(nome, "Daruma");
}

// Return codes, status of the last command and printer-on answers without
// TratarErro: which call the driver makes and what it raises.
TEST_F(Daruma, RetornoSemTratarErro) {
    struct Caso {
        const char* nome;
        // retorno is what the call itself returns; erro and aviso are what the status of the last
        // command reports afterwards.
        int retorno, erro, aviso;
        int ligada;            // answer of rVerificarImpressoraLigada (1 on)
        const char* mensagem;  // nullptr: passes
    } casos[] = {
        {"sucesso", 1, 0, 0, 1, nullptr},
        {"zero", 0, 0, 0, 1, nullptr},
        {"menos um le o status", -1, 0, 0, 1, nullptr},
        {"menos doze le o status", -12, 0, 0, 1, nullptr},
        {"erro do ultimo comando", 1, 78, 0, 1, "Erro interpretado 78"},
        {"erro com codigo -1", -1, 5, 0, 1, "Erro 5"},
        {"desligada", 1, 0, 0, -6, "Impressora Desligada"},
        {"outro codigo", -2, 0, 0, 1, "Retorno interpretado -2"},
        {"outro codigo nao le status", -6, 9, 0, -6, "Retorno -6"},
    };
    // The blanks around these two texts must be trimmed from the message. Codes 5 and -6 get no
    // text, so their rows expect the fallbacks "Erro 5" and "Retorno -6".
    st->Definir("erro:78", "  Erro interpretado 78  ");
    st->Definir("retorno:-2", "Retorno interpretado -2 ");
    Criar();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        st->LimparChamadas();
        st->Roteirizar("iCFCancelar_ECF_Daruma", c.retorno, 6, c.erro, c.aviso);
        // The row with -6 in both places shows which answer wins: its message is "Retorno -6", not
        // "Impressora Desligada" and not "Erro 9".
        if (c.ligada != 1) st->Roteirizar("rVerificarImpressoraLigada_ECF_Daruma", c.ligada);
        if (!c.mensagem) {
            EXPECT_NO_THROW(ecf->CancelarCupom());
            continue;
        }
        try {
            ecf->CancelarCupom();
            ADD_FAILURE() << "passed";
        } catch (const EECFError& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
            EXPECT_EQ(e.Codigo(), c.retorno);  // the call's code, not the printer's
        }
        // The status is read after a return of zero or more, and after -1 and -12. Other negative
        // codes already are the error, so -2 and -6 go straight to the message.
        bool leuStatus = !st->De("rStatusUltimoCmdInt_ECF_Daruma").empty();
        EXPECT_EQ(leuStatus, c.retorno >= 0 || c.retorno == -1 || c.retorno == -12);
        // A refused command is never sent again without the user's answer.
        EXPECT_EQ(st->De("iCFCancelar_ECF_Daruma").size(), 1u);
    }
}

// A warning is shown when three conditions meet: its number is above 1, the driver is enabled and
// TEF mode is off. Each of the four silent rows breaks one of them.
TEST_F(Daruma, AvisoSoHabilitadoForaDoTEFEAcimaDeUm) {
    st->Definir("aviso:2", "Pouco papel");
    struct Caso {
        int aviso;
        bool habilitado, tef, mostra;
    } casos[] = {{1, true, false, false},
                 {2, true, false, true},
                 {2, false, false, false},
                 {2, true, true, false},
                 {0, true, false, false}};
    Criar();
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.aviso << c.habilitado << c.tef);
        ecf->SetHabilitado(c.habilitado);
        if (c.tef) ecf->EntrarModoTEF();
        st->Roteirizar("iRGFechar_ECF_Daruma", 1, 6, 0, c.aviso);
        {
            // Each row gets its own dialog script, so an expected message cannot be used up by
            // another row. In the silent rows the script stays empty.
            ScriptedDialogs dialogs;
            if (c.mostra)
                dialogs.ExpectMessage(ui::MsgIcon::Warning, "Aviso ECF",
                                      "Atenção! Foi retornado este aviso da Impressora Fiscal ao tentar Fechar o "
                                      "Relatório Gerencial: \"Pouco papel\"");
            ecf->FecharRelatorioGerencial();
        }
        // TEF mode is left again so that the last row really starts outside it.
        if (c.tef) ecf->SairModoTEF();
    }
}

// With TratarErro on, a failed command leaves TEF mode, asks the user, and on Yes sends the same
// command again with the same arguments. Error 30 is scripted for one call, so the second attempt
// goes through.
TEST_F(Daruma, ErroComTratarErroSaiDoTEFEPerguntaSimRepete) {
    Criar();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    st->Definir("erro:30", "Papel acabou");
    st->Roteirizar("iCCDImprimirTexto_ECF_Daruma", 1, 6, 30, 0);
    // Drops the keyboard lock sent by EntrarModoTEF, so the single call counted below is the
    // release with "0".
    st->LimparChamadas();
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Erro ECF",
                          "Ocorreu um erro ao tentar Imprimir Comprovante Não-Fiscal Vinculado:\r\nPapel acabou\r\n"
                          "Deseja tentar novamente?",
                          ui::mrYes);
    ecf->ImprimirComprovanteVinculado("linha");
    auto envios = st->De("iCCDImprimirTexto_ECF_Daruma");
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_EQ(envios[0].args, envios[1].args);
    EXPECT_FALSE(ecf->GetModoTEF());
    auto trava = st->De("eTEF_TravarTeclado_ECF_Daruma");
    ASSERT_EQ(trava.size(), 1u);
    EXPECT_EQ(trava[0].args, std::vector<std::string>{"0"});
}

// A printer that is off is treated apart from a command error: the question has its own text and
// TEF mode stays on. Here the first query says on (1) and the status query returns -6, which is
// enough for the printer to count as off.
TEST_F(Daruma, DesligadaComTratarErroNaoSaiDoTEF) {
    Criar();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    st->Roteirizar("rVerificarImpressoraLigada_ECF_Daruma", 1);
    st->Roteirizar("rStatusImpressora_ECF_Daruma", -6);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Erro ECF",
                          "A impressora fiscal está desligada. Deseja tentar novamente?", ui::mrNo);
    // No raises EAbort rather than EECFError, and the drawer command is not sent a second time.
    EXPECT_THROW(ecf->AbrirGaveta(), rtl::EAbort);
    EXPECT_TRUE(ecf->GetModoTEF());
    EXPECT_EQ(st->De("eAbrirGaveta_ECF_Daruma").size(), 1u);
}

// A negative code such as -3 takes its text from the return-code table, not from the last
// command's error. The question is asked as for an error, but TEF mode is kept, unlike in the
// error 30 case.
TEST_F(Daruma, OutroCodigoComTratarErroNaoReaproveitaNao) {
    Criar();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    st->Definir("retorno:-3", "Porta fechada");
    st->Roteirizar("eAbrirGaveta_ECF_Daruma", -3);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Erro ECF",
                          "Ocorreu um erro ao tentar Abrir Gaveta:\r\nPorta fechada\r\nDeseja tentar novamente?",
                          ui::mrNo);
    EXPECT_THROW(ecf->AbrirGaveta(), rtl::EAbort);
    EXPECT_TRUE(ecf->GetModoTEF());
}

// Readings do not offer a retry: even with TratarErro on, the error is raised at once without a
// question. It still leaves TEF mode, and Codigo is the call's return 0, not the printer's error
// 12.
TEST_F(Daruma, VerificarErroNasLeiturasSemRepeticao) {
    Criar();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    st->Definir("erro:12", "Falha de leitura");
    st->Roteirizar("rLerAliquotas_ECF_Daruma", 0, 6, 12, 0);
    ScriptedDialogs dialogs;  // no dialog at all
    TDoubleArray aliquotas{1.5};
    try {
        ecf->ObterAliquotas(aliquotas);
        FAIL();
    } catch (const EECFError& e) {
        EXPECT_STREQ(e.what(), "Falha de leitura");
        EXPECT_EQ(e.Codigo(), 0);
    }
    EXPECT_FALSE(ecf->GetModoTEF());
    EXPECT_EQ(st->De("rLerAliquotas_ECF_Daruma").size(), 1u);
}

// Each field is a letter and a rate in hundredths, so T1800 gives 18.0. Txx00 is skipped without
// an error, and the values are appended, so the 1.5 already in the array stays first.
TEST_F(Daruma, AliquotasIgnoramCampoIlegivel) {
    st->Definir("aliquotas", "T1800;Txx00;S0500;T0700");
    Criar();
    TDoubleArray aliquotas{1.5};
    ecf->ObterAliquotas(aliquotas);
    EXPECT_EQ(aliquotas, (TDoubleArray{1.5, 18.0, 5.0, 7.0}));
}

// Checks the eight texts sent for one item. Rate type 0 sends the index in two digits (3 gives
// "03"), type 4 puts S before it (7 gives "S07"), types 1 to 3 send a fixed pair of letters, and
// an unknown type sends an empty text.
TEST_F(Daruma, VendaArgumentosByteAByte) {
    Criar();
    struct Caso {
        const char* nome;
        std::uint8_t tipoAliquota;
        int indice;
        std::uint8_t tipoDesconto;
        const char* aliquota;
        const char* desconto;
    } casos[] = {{"indice", 0, 3, 0, "03", "D$"}, {"NN", 1, 3, 1, "NN", "D%"}, {"II", 2, 3, 2, "II", "A$"},
                 {"FF", 3, 3, 3, "FF", "A%"},     {"ISS", 4, 7, 4, "S07", ""}, {"fora", 5, 7, 9, "", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        st->LimparChamadas();
        ecf->VenderItem("789", "Pão de queijo", c.tipoAliquota, c.indice, 1.5, "K", Currency::FromDouble(12.345),
                        c.tipoDesconto, Currency::FromDouble(0.5));
        auto v = st->De("iCFVender_ECF_Daruma");
        ASSERT_EQ(v.size(), 1u);
        ASSERT_EQ(v[0].args.size(), 8u);
        EXPECT_EQ(v[0].args[0], c.aliquota);
        EXPECT_EQ(v[0].args[1], "1,500");
        EXPECT_EQ(v[0].args[3], c.desconto);
        // The unit price is rounded, so 12.345 becomes "12,35"; discounts in TotalizarCupom are
        // cut instead.
        EXPECT_EQ(v[0].args[2], "12,35");
        EXPECT_EQ(v[0].args[4], "0,50");
        // The code is padded on the left to 14 characters, and the unit below on the right to 2.
        EXPECT_EQ(v[0].args[5], "           789");
        EXPECT_EQ(v[0].args[6], "K ");
        // Padding to 29 is counted after the conversion to code page 1252. There the name has 13
        // bytes and gets 16 blanks; counted in UTF-8 the ã would take two bytes and one blank
        // would be lost.
        EXPECT_EQ(v[0].args[7], std::string("P\xE3o de queijo") + std::string(16, ' '));
    }
}

// The price must be above zero and below 100000. Both limits are refused before the library is
// called, and 99999.99 is the highest price shown to pass.
TEST_F(Daruma, PrecoForaDaFaixaNadaEnvia) {
    Criar();
    for (double preco : {0.0, 100000.0}) {
        SCOPED_TRACE(preco);
        EXPECT_THROW(ecf->VenderItem("1", "X", 0, 1, 1, "UN", Currency::FromDouble(preco), 0, Currency{}),
                     core::EArgumentoInvalido);
    }
    EXPECT_TRUE(st->De("iCFVender_ECF_Daruma").empty());
    EXPECT_NO_THROW(ecf->VenderItem("1", "X", 0, 1, 1, "UN", Currency::FromDouble(99999.99), 0, Currency{}));
}

// Discount types 4 and 7 are dropped without an exception, and no totalling call is recorded for
// them.
TEST_F(Daruma, DescontoDeTipoDesconhecidoNadaEnvia) {
    Criar();
    ecf->TotalizarCupom(4, Currency::FromInt(1));
    ecf->IniciarFechamentoRecebimento(7, Currency::FromInt(1));
    EXPECT_TRUE(st->De("iCFTotalizarCupom_ECF_Daruma").empty());
    // The amount is cut to cents, not rounded: 2.519 goes out as "2,51".
    ecf->TotalizarCupom(1, Currency::FromDouble(2.519));
    auto t = st->De("iCFTotalizarCupom_ECF_Daruma");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].args, (std::vector<std::string>{"D%", "2,51"}));
}

// Settings are written in a fixed order. Opening a port first sets truncation and then the port,
// while ConfigurarPorta writes port and speed and does not repeat the truncation setting.
TEST_F(Daruma, PortaESettingsDaBiblioteca) {
    Criar();
    ecf->AbrirPortaSerial("COM3");
    ecf->ConfigurarPorta("COM4", "115200");
    auto r = st->De("regAlterarValor_Daruma");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].args, (std::vector<std::string>{"ECF/ArredondarTruncar", "T"}));
    EXPECT_EQ(r[1].args, (std::vector<std::string>{"ECF/PortaSerial", "COM3"}));
    EXPECT_EQ(r[2].args, (std::vector<std::string>{"ECF/PortaSerial", "COM4"}));
    EXPECT_EQ(r[3].args, (std::vector<std::string>{"ECF/Velocidade", "115200"}));
}

// Flags come from positions in the text of zeros and ones, together with the answer to index 57.
// The expected sum is 3999: ten flags against nine ones in the text, so the two do not map one to
// one.
TEST_F(Daruma, FlagsFiscaisPorPosicao) {
    st->Definir("binario", "110011111011000000");
    st->Definir("info:57", "3");
    Criar();
    std::uint16_t esperado = 1 | 1024 | 16 | 2048 | 256 | 128 | 512 | 2 | 4 | 8;
    EXPECT_EQ(ecf->ObterFlagsFiscais(), esperado);
}

// The answer holds the final number in its first six digits and the initial one in its last six,
// the reverse of the output parameters.
TEST_F(Daruma, COOInicialEFinal) {
    st->Definir("info:21", "000120000100");
    Criar();
    std::string ini, fim;
    ecf->ObterCOOInicialFinal(ini, fim);
    EXPECT_EQ(ini, "000100");
    EXPECT_EQ(fim, "000120");
}

// Builds the 44 fields, separated by semicolons, that the driver splits by position. Amounts are
// digits in cents, and fields not set here are "0".
std::string DadosRZ(const std::string& data) {
    std::vector<std::string> f(44, "0");
    f[0] = data;
    f[1] = "1000000";  // GT 10.000,00
    f[2] = "250000";   // 2.500,00
    f[3] = "1000";
    // Sixteen blocks of 14 digits, one amount per rate. Index 2 is the third block and holds
    // 123,45.
    f[9] = std::string(14 * 16, '0');
    f[9].replace(14 * 2, 14, "00000000012345");  // block 3
    f[10] = "100";
    f[11] = "200";
    // Sixteen blocks of 5 digits run parallel to the amounts: a leading 1 means T and 0 means S,
    // then the rate in hundredths. 11800 is T at 18%.
    f[26] = std::string(5 * 16, '0');
    f[26].replace(5 * 2, 5, "11800");  // block 3: T, 18%
    f[26].replace(5 * 4, 5, "00500");  // block 5: S, 5%
    f[27] = "2";
    f[28] = "15";
    f[30] = "321";
    f[43] = "7";
    std::string s;
    // The separator goes before each field but the first, so no empty field trails at the end.
    for (std::size_t i = 0; i < f.size(); ++i) s += (i ? ";" : "") + f[i];
    return s;
}

TEST_F(Daruma, DadosUltimaRZ) {
    st->Definir("dadosrz", DadosRZ("05032024"));
    st->Definir("info:21", "000120000100");
    st->Definir("info:8", "0000000001500");
    st->Definir("info:9", "0000000002500");
    Criar();
    std::shared_ptr<IDadosUltimaRZ> d;
    ecf->ObterDadosUltimaRZ(d);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetCRO(), 2);
    EXPECT_EQ(d->GetCRZ(), 15);
    EXPECT_EQ(d->GetCOO(), 321);
    EXPECT_EQ(d->GetCDC(), 7);
    EXPECT_EQ(d->GetCOOInicial(), 100);
    EXPECT_EQ(d->GetCOOFinal(), 120);
    EXPECT_EQ(d->GetGT(), Currency::FromInt(10000));
    // Gross daily sales are derived: the grand total 10.000,00 less 2.500,00 from the next field.
    EXPECT_DOUBLE_EQ(d->GetVendaBrutaDiaria(), 7500.0);
    // Fields 10 and 11 are added, 1,00 plus 2,00.
    EXPECT_EQ(d->GetSubstituicaoICMS(), Currency::FromInt(3));
    EXPECT_EQ(d->GetSangrias(), Currency::FromInt(15));
    EXPECT_EQ(d->GetSuprimentos(), Currency::FromInt(25));
    EXPECT_EQ(d->GetDataMovimento(), rtl::EncodeDate(2024, 3, 5));
    auto t = d->GetTotalizadores();
    // Two of the sixteen rate blocks are filled, and 18 fixed totals follow them. Blocks without a
    // rate are left out, but S05 is listed although its amount is zero.
    ASSERT_EQ(t->GetCount(), 2 + 18);
    // The number in the code is the block's position counted from one, so index 2 gives T03.
    EXPECT_EQ(t->Get(0)->GetCodigo(), "T03");
    EXPECT_DOUBLE_EQ(t->Get(0)->GetAliquota(), 18.0);
    EXPECT_EQ(t->Get(0)->GetValor(), Currency::FromDouble(123.45));
    EXPECT_EQ(t->Get(1)->GetCodigo(), "S05");
    EXPECT_EQ(t->Get(2)->GetCodigo(), "F1");
    EXPECT_EQ(t->Get(2)->GetValor(), Currency::FromInt(1));
    EXPECT_EQ(t->Get(19)->GetCodigo(), "Can-S");
}

// A date of zeros cannot be decoded; the current day takes its place.
TEST_F(Daruma, DadosUltimaRZSemDataUsaHoje) {
    st->Definir("dadosrz", DadosRZ("00000000"));
    Criar();
    std::shared_ptr<IDadosUltimaRZ> d;
    ecf->ObterDadosUltimaRZ(d);
    EXPECT_EQ(d->GetDataMovimento(), rtl::Date());
}

TEST_F(Daruma, NomesDeArquivo) {
    Criar();
    struct Caso {
        std::uint8_t tipo;
        std::string nome;
    } casos[] = {{0, "leiturax.ser"}, {1, "retorno.txt"}, {3, "espelho_mfd.txt"}, {6, "ato_tdm_data.txt"}};
    for (const auto& c : casos) {
        std::string nome;
        ecf->ObterNomeArquivo(c.tipo, nome);
        EXPECT_EQ(nome, relatorios.caminho + "/" + c.nome);
    }
    // The old content shows that an unknown type empties the name instead of leaving it alone.
    std::string nome = "x";
    ecf->ObterNomeArquivo(7, nome);
    EXPECT_EQ(nome, "");
    // A folder without its delimiter gets one.
    st->Definir("reg:START\\LocalArquivosRelatorios", relatorios.caminho);
    ecf->ObterNomeArquivo(1, nome);
    EXPECT_EQ(nome, relatorios.caminho + "/retorno.txt");
}

// The library writes into its own folder and the driver moves the result to the printer folder,
// replacing the old file there. Dates are sent as day, month and two-digit year, and the user
// number goes first although the method takes it last.
TEST_F(Daruma, EspelhoPorDataTerminaNaPastaDaImpressora) {
    Criar();
    pasta.Escrever("espelho_mfd.txt", "antigo");
    std::string arquivo;
    ecf->GerarEspelhoMFDData(arquivo, rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 5), "1");
    EXPECT_EQ(arquivo, pasta.caminho + "/espelho_mfd.txt");
    EXPECT_EQ(pasta.Ler("espelho_mfd.txt"), "ESPELHO MFD 010324 050324\r\n");
    EXPECT_FALSE(std::filesystem::exists(relatorios.caminho + "/espelho_mfd.txt"));
    auto c = st->De("rGerarEspelhoMFD_ECF_Daruma");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].args, (std::vector<std::string>{"1", "010324", "050324"}));
    // By COO the file stays where the library wrote it.
    ecf->GerarEspelhoMFDCOO(arquivo, "10", "20", "1");
    EXPECT_EQ(arquivo, relatorios.caminho + "/espelho_mfd.txt");
    EXPECT_TRUE(std::filesystem::exists(arquivo));
}

// The library's folder on another file system: the file is copied, flushed and
// the source removed.
TEST_F(Daruma, MoverEntreSistemasDeArquivos) {
    struct stat a {
    }, b{};
    // A plain rename cannot cross file systems, so the copying path is reached only when the two
    // device numbers differ.
    if (stat("/dev/shm", &a) != 0 || stat(pasta.caminho.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a literal.
    char modelo[] = "/dev/shm/ecf-test-XXXXXX";
    std::string shm = mkdtemp(modelo);
    st->Definir("reg:START\\LocalArquivosRelatorios", shm + "/");
    Criar();
    std::string arquivo;
    ecf->GerarArquivoMFDCOO(arquivo, "1", "9", "1", 1);
    EXPECT_EQ(arquivo, pasta.caminho + "/ato_mfd_coo.bin");
    EXPECT_EQ(pasta.Ler("ato_mfd_coo.bin"), "MFD COO 1 9\r\n");
    EXPECT_FALSE(std::filesystem::exists(shm + "/daruma.mfd"));
    auto c = st->De("rGerarRelatorio_ECF_Daruma");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].args, (std::vector<std::string>{"MFD", "COO", "1", "9"}));
    std::filesystem::remove_all(shm);
}

// A failed move raises EOSError with the system's error code and a message holding both full
// paths, the source in the report folder and the target in the printer folder.
TEST_F(Daruma, MoverFalhaComAMensagemDoSistema) {
    Criar();
    try {
        ecf->MoverArquivoGerado("nada.txt", "alvo.txt");
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Codigo(), ENOENT);
        EXPECT_EQ(std::string(e.what()), "Ocorreu o seguinte erro tentando mover o arquivo \"" + relatorios.caminho +
                                             "/nada.txt\" para \"" + pasta.caminho +
                                             "/alvo.txt\": No such file or directory");
    }
    // The target must be a plain name inside the fiscal-printer folder.
    relatorios.Escrever("daruma.mf", "x");
    // A parent path, an absolute path, the parent itself and an empty name are each refused.
    for (const char* alvo : {"../fora.bin", "/tmp/fora.bin", "..", ""}) {
        SCOPED_TRACE(alvo);
        EXPECT_THROW(ecf->MoverArquivoGerado("daruma.mf", alvo), EOSError);
    }
    // The refused moves leave the source where it was.
    EXPECT_EQ(relatorios.Ler("daruma.mf"), "x");
}

// Entering and leaving send one keyboard call each, 1 to lock and 0 to release.
TEST_F(Daruma, TEFTravaEDestravaOTeclado) {
    Criar();
    ecf->EntrarModoTEF();
    EXPECT_TRUE(ecf->GetModoTEF());
    ecf->SairModoTEF();
    EXPECT_FALSE(ecf->GetModoTEF());
    auto t = st->De("eTEF_TravarTeclado_ECF_Daruma");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].args[0], "1");
    EXPECT_EQ(t[1].args[0], "0");
}

TEST_F(Daruma, LeiturasPorIndice) {
    st->Definir("info:80", "DARUMA AUTOMACAO    ");
    st->Definir("info:23", " 2 ");
    st->Definir("info:94", "1");
    st->Definir("info:1", "000000001234567");
    st->Definir("info:2", "000000000234567");
    st->Definir("info:56", "3");
    st->Definir("info:46", "0");
    st->Definir("info:113", "1");
    st->Definir("info:70", "05032024");
    // One answer serves two readings: the first 20 characters are the serial number and the 21st
    // is the additional letter.
    st->Definir("info:78", "DR0111BR000000123456X");
    Criar();
    std::string t;
    ecf->ObterMarca(t);
    EXPECT_EQ(t, "DARUMA AUTOMACAO");
    ecf->ObterCRO(t);
    EXPECT_EQ(t, "2");
    ecf->ObterNumeroUsuario(t);
    EXPECT_EQ(t, "001");
    ecf->ObterNumeroSerie(t);
    EXPECT_EQ(t, "DR0111BR000000123456");
    ecf->ObterMFAdicional(t);
    EXPECT_EQ(t, "X");
    EXPECT_EQ(ecf->ObterGT(), Currency::FromDouble(12345.67));
    // The difference between indices 1 and 2: 12.345,67 less 2.345,67.
    EXPECT_EQ(ecf->ObterVendaBruta(), Currency::FromInt(10000));
    EXPECT_EQ(ecf->ObterDocumentoAberto(), 3);
    EXPECT_FALSE(ecf->VerificarDocumentoCancelavel());
    EXPECT_TRUE(ecf->PossuiGuilhotina());
    EXPECT_EQ(ecf->ObterDataMovimento(), rtl::EncodeDate(2024, 3, 5));
    std::vector<std::string> indices;
    for (auto& c : st->De("rRetornarInformacao_ECF_Daruma")) indices.push_back(c.args.at(0));
    // The order pins which index serves which reading. 78 and 1 appear twice because values are
    // asked again and not kept between calls.
    EXPECT_EQ(indices,
              (std::vector<std::string>{"80", "23", "94", "78", "78", "1", "2", "1", "56", "46", "113", "70"}));
}

// The log line shows the texts as they are sent, with the code padded to 14 and the description to
// 29, so spacing changes in the driver show up here too.
TEST_F(Daruma, VendaRegistradaNoLog) {
    Criar();
    ecf->VenderItem("1", "X", 0, 2, 2, "UN", Currency::FromInt(3), 0, Currency{});
    bool achou = false;
    for (auto& l : log.L())
        achou = achou || l == "[DARUMA] Registrando item na ECF: COD=             1; DES=X" + std::string(28, ' ') +
                                  "; TT=02; QTD=2,000; UND=UN; VR=3,00; DV=0,00";
    EXPECT_TRUE(achou);
}

}  // namespace
}  // namespace ecf
