/*
 * Drives TBematechEcf against fake vendor libraries and checks the exact bytes it sends, the
 * errors it raises and the questions it asks. The fixture points the loader at the libraries,
 * writes a valid bemafi32.ini and resets the fakes; Criar binds the driver, and Aberto also opens
 * the port so that ST3 is read. A typical test then scripts an answer, calls the driver and
 * compares the recorded calls. Scripts must be set before the driver call they are meant for.
 * Expected texts sent to the printer are in code page 1252, whereas the driver receives UTF-8.
 */
#include "ecf/uBematechEcfImpl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "EcfTestSupport.h"
#include "rtl/CodePage.h"
#include "rtl/IniFile.h"
#include "support/ui/ScriptedDialogService.h"

namespace ecf {
namespace {

using test::TLogCaptura;
using test::TPastaTemporaria;
using test::TStandIn;
using ui::test::ScriptedDialogs;

const std::string kLibs = RODERAD_ECF_LIBS_DIR;

// The folders are process-wide settings, so they are set before anything is loaded and put back in
// TearDown.
class Bematech : public ::testing::Test {
protected:
    void SetUp() override {
        devices::SetPastaBibliotecas(kLibs);
        // With [MFD] Impressora at 1 the driver binds without its correction warning, so most
        // tests need no scripted dialog.
        pasta.Escrever("bemafi32.ini", "[Sistema]\r\nPorta=COM1\r\n[MFD]\r\nImpressora=1\r\n");
        SetPastaImpressoraFiscal(pasta.caminho);
        st = std::make_unique<TStandIn>("bemafi32.dll");
        // The library may still be loaded from an earlier test, with its scripts and call log; the
        // reset clears them.
        st->Reiniciar();
        assinatura = std::make_unique<TStandIn>("sign_bema.dll");
        assinatura->Reiniciar();
    }
    void TearDown() override {
        // The driver goes first, while the libraries it calls are still held by the two control
        // objects.
        ecf.reset();
        st.reset();
        assinatura.reset();
        SetPastaImpressoraFiscal("");
        devices::SetPastaBibliotecas(kLibs);
    }
    // The new driver is built before the assignment destroys the old one, so two would overlap for
    // a moment. Tests that need a fresh binding call ecf.reset() first.
    TBematechEcf& Criar() {
        ecf = std::make_unique<TBematechEcf>(nullptr, log.logger);
        return *ecf;
    }
    // Opens the port, so the extended status (ST3) is read, and clears the log.
    TBematechEcf& Aberto() {
        Criar().AbrirPortaSerial("COM1");
        EXPECT_TRUE(ecf->GetRetornoEstendido());
        st->LimparChamadas();
        log.L().clear();
        return *ecf;
    }
    TPastaTemporaria pasta;
    TLogCaptura log;
    std::unique_ptr<TStandIn> st, assinatura;
    std::unique_ptr<TBematechEcf> ecf;
};

// A folder holding copies of the libraries, so nothing else keeps them loaded.
struct TPastaLibs : TPastaTemporaria {
    // The files are copied under their .so names, although the driver asks for them by .dll names.
    // A test leaves a name out to simulate a missing library.
    explicit TPastaLibs(std::initializer_list<const char*> nomes) {
        for (const char* n : nomes) std::filesystem::copy_file(kLibs + "/" + n, caminho + "/" + n);
    }
};

TEST_F(Bematech, VersaoComparadaNumeroANumero) {
    struct Caso {
        int v[4];
        bool aceita;
    } casos[] = {{{6, 1, 1, 6}, true},  {{6, 1, 1, 5}, false}, {{6, 1, 0, 9}, false},
                 {{6, 0, 9, 9}, false}, {{6, 2, 0, 0}, true},  {{7, 0, 0, 0}, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.v[0] << "." << c.v[1] << "." << c.v[2] << "." << c.v[3]);
        // The version is set before Criar because the constructor is what checks it.
        st->Versao(c.v[0], c.v[1], c.v[2], c.v[3]);
        if (c.aceita) {
            EXPECT_NO_THROW(Criar());
            EXPECT_EQ(TBematechEcf::Instancias(), 1);
            ecf.reset();
        } else {
            try {
                Criar();
                ADD_FAILURE() << "accepted";
            } catch (const core::EValidationError& e) {
                EXPECT_STREQ(e.what(), "A versão da BEMAFI32.DLL não é suportada. Versão mínima suportada: 6.1.1.6");
            }
        }
        // Holds for both branches: an accepted driver was reset, and a refused constructor must
        // not leave itself counted.
        EXPECT_EQ(TBematechEcf::Instancias(), 0);
    }
}

// A key that is 0 or absent is set to 1 with a warning, while 2 is accepted as it stands.
// Correcting the file must leave the other sections alone, and the next binding must stay silent.
TEST_F(Bematech, ChaveImpressoraCorrigidaUmaVezComAviso) {
    const std::string aviso =
        "A chave [MFD]\\Impressora do arquivo bemafi32.ini não está configurada corretamente. O valor será "
        "corrigido automaticamente";
    struct Caso {
        const char* ini;
        bool avisa;
    } casos[] = {{"[Sistema]\r\nPorta=COM2\r\n[MFD]\r\nImpressora=0\r\nOutra=x\r\n", true},
                 {"[Sistema]\r\nPorta=COM2\r\n", true},
                 {"[MFD]\r\nImpressora=2\r\n", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ini);
        pasta.Escrever("bemafi32.ini", c.ini);
        {
            ScriptedDialogs dialogs;
            if (c.avisa) dialogs.ExpectWarning(aviso);
            Criar();
            // Dropping the driver undoes the binding, so the Criar further down checks the file
            // again instead of sharing the existing binding.
            ecf.reset();
        }
        rtl::TIniFile ini(pasta.caminho + "/bemafi32.ini");
        EXPECT_EQ(ini.ReadString("MFD", "Impressora", ""), c.avisa ? "1" : "2");
        if (c.avisa) {
            // Porta was COM2 in both corrected files, so losing it would mean the file was
            // rewritten rather than edited.
            EXPECT_EQ(ini.ReadString("Sistema", "Porta", ""), "COM2");
        }
        {
            ScriptedDialogs semAviso;  // the second binding finds the key right
            Criar();
            ecf.reset();
        }
    }
}

// A missing settings file is an error and is not created. The message carries the full path, and
// the failed constructor leaves the count at 0.
TEST_F(Bematech, SemArquivoIni) {
    std::filesystem::remove(pasta.caminho + "/bemafi32.ini");
    try {
        Criar();
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Arquivo " + pasta.caminho + "/bemafi32.ini não encontrado");
    }
    EXPECT_EQ(TBematechEcf::Instancias(), 0);
}

// Uses a second folder whose library lacks one function. The message must name that function, and
// the failed binding must give the library back. Texts are compared byte for byte: "Impossivel"
// has no accent here, unlike the message for a library that cannot be loaded.
TEST_F(Bematech, FuncaoAusenteFalhaExatamenteNelaESoltaABiblioteca) {
    devices::SetPastaBibliotecas(kLibs + "-falta");
    try {
        Criar();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossivel carregar função Bematech_FI_ImprimeConfiguracoesImpressora");
    }
    EXPECT_EQ(TBematechEcf::Instancias(), 0);
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("bemafi32.dll"), 0);
}

// sign_bema.so is left out of the folder. The failure of this companion must also release
// bemafi32, otherwise it would stay in use with no driver alive.
TEST_F(Bematech, BibliotecaCompanheiraAusente) {
    TPastaLibs libs{"bemafi32.so", "bemamfd2.so"};
    devices::SetPastaBibliotecas(libs.caminho);
    try {
        Criar();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossível carregar DLL: sign_bema.dll");
    }
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("bemafi32.dll"), 0);
}

TEST_F(Bematech, BibliotecaGravavelPorOutrosRecusada) {
    TPastaLibs libs{"bemafi32.so", "bemamfd2.so", "sign_bema.so"};
    // Mode 0777 lets other users write to the file. The loader must refuse it with the same
    // message as for a missing file, and the main library must be released again.
    chmod((libs.caminho + "/sign_bema.so").c_str(), 0777);
    devices::SetPastaBibliotecas(libs.caminho);
    try {
        Criar();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossível carregar DLL: sign_bema.dll");
    }
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("bemafi32.dll"), 0);
}

// The binding is counted per process: the first driver loads, later ones share it and the last one
// unloads. Two drivers therefore show as one user of the library.
TEST_F(Bematech, InstanciasCompartilhamOVinculoEAUltimaDescarrega) {
    TPastaLibs libs{"bemafi32.so", "bemamfd2.so", "sign_bema.so"};
    devices::SetPastaBibliotecas(libs.caminho);
    auto a = std::make_unique<TBematechEcf>(nullptr, log.logger);
    // A second object neither reads the settings file nor loads anything again.
    std::filesystem::remove(pasta.caminho + "/bemafi32.ini");
    auto b = std::make_unique<TBematechEcf>(nullptr, log.logger);
    EXPECT_EQ(TBematechEcf::Instancias(), 2);
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("bemafi32.dll"), 1);
    a.reset();
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("bemafi32.dll"), 1);
    std::string coo;
    // Calls through the surviving driver after the first is gone; this would fail if destroying a
    // had already unloaded the library.
    b->ObterCOO(coo);
    b.reset();
    EXPECT_EQ(TBematechEcf::Instancias(), 0);
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("bemafi32.dll"), 0);
    EXPECT_EQ(devices::TBibliotecaCompartilhada::Usuarios("sign_bema.dll"), 0);
}

// Checks how return codes map to messages. Codes outside the table, such as -7 and 2, pass without
// error, just like the success code 1.
TEST_F(Bematech, CodigosDeRetorno) {
    Criar();
    struct Caso {
        int codigo;
        const char* mensagem;
    } casos[] = {{0, "Erro de Comunicação com a ECF"},
                 {-1, "Erro de Execução na Função"},
                 {-2, "Parâmetro Inválido"},
                 {-3, "Alíquota não programada"},
                 {-4, "O arquivo de inicialização BemaFI32.ini não foi encontrado"},
                 {-5, "Erro ao Abrir a Porta de Comunicação"},
                 {-6, "Impressora desligada ou desconectada"},
                 {-19, "Parâmetro diferentes"},
                 {-24, "Forma de pagamento não programada."},
                 {1, nullptr},
                 {-7, nullptr},
                 {2, nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // A null message marks a code that must not throw.
        if (!c.mensagem) {
            EXPECT_NO_THROW(ecf->VerificarCodigoRetorno(c.codigo));
            continue;
        }
        try {
            ecf->VerificarCodigoRetorno(c.codigo);
            ADD_FAILURE();
        } catch (const EECFError& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
            // Codigo stays 0 for errors found in the return code; a nonzero value comes from ST3,
            // as the status test shows.
            EXPECT_EQ(e.Codigo(), 0);
        }
    }
}

// Checks the order in which an answer is judged: return code, ACK, ST1, ST2, then ST3. The first
// error found is the one reported, so ST1 4 hides ST2 255, and ST2 4 hides ST3 85. Of several bits
// the highest one with a message wins: 160 is 128 + 32 and gives the paper message of bit 7,
// though the text shows the full 160. An ACK that is neither 6 nor 21 leaves the status bytes
// unjudged.
TEST_F(Bematech, StatusDaImpressora) {
    Aberto();
    struct Caso {
        const char* nome;
        int retorno, ack, st1, st2, st3;
        const char* mensagem;
        int codigo;
    } casos[] = {
        {"ok", 1, 6, 0, 0, 0, nullptr, 0},
        {"nak", 1, 21, 0, 0, 0, "A Impressora retornou NAK.", 0},
        {"codigo antes do status", -6, 21, 0, 0, 0, "Impressora desligada ou desconectada", 0},
        {"st1 bit 6", 1, 6, 64, 0, 0, nullptr, 0},
        {"st1 bit 1", 1, 6, 2, 0, 0, nullptr, 0},
        {"st1 bits 7 e 5", 1, 6, 160, 0, 0, "160: Fim de Papel", 0},
        {"st1 bit 5", 1, 6, 32, 0, 0, "32: Erro no relógio da impressora", 0},
        {"st1 bit 0", 1, 6, 1, 0, 0, "1: Nº de Parâmetros Inválidos", 0},
        {"st1 antes de st2", 1, 6, 4, 255, 0, "4: Comando Inexistente", 0},
        {"st2 bit 7", 1, 6, 0, 128, 0, "Tipo de parâmetro do método inválido", 0},
        {"st2 bit 0", 1, 6, 0, 1, 0, "Comando não Executado", 0},
        {"st2 antes de st3", 1, 6, 0, 4, 85, "Cancelamento não permitido", 0},
        {"st3 85", 1, 6, 0, 0, 85, "Venda com valor nulo", 85},
        {"st3 165", 1, 6, 0, 0, 165, "Descrição do primeiro item do Bilhete de passagem diferente de \"TARIFA\"", 165},
        {"st3 218", 1, 6, 0, 0, 218, "Cancelamento de acréscimo/desconto não permitido", 218},
        {"st3 300", 1, 6, 0, 0, 300, "Erro desconhecido (Bematech): 300", 300},
        {"outro ack", 1, 0, 255, 255, 0, nullptr, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared in each round, so that the number of status reads at the end belongs to this
        // case alone.
        st->LimparChamadas();
        st->Roteirizar("Bematech_FI_AcionaGaveta", c.retorno, c.ack, c.st1, c.st2, c.st3);
        try {
            ecf->AbrirGaveta();
            // Reached when nothing was thrown, so it fails for a case that expected a message.
            EXPECT_EQ(c.mensagem, nullptr) << "no error";
        } catch (const EECFError& e) {
            ASSERT_NE(c.mensagem, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.mensagem);
            // Codigo is the ST3 number for extended errors, even for one without a text of its own
            // such as 300, and 0 for the others.
            EXPECT_EQ(e.Codigo(), c.codigo);
        }
        // The return code is checked first: a failing code reads no status.
        EXPECT_EQ(st->De("Bematech_FI_RetornoImpressoraMFD").size(), c.retorno == 1 ? 1u : 0u);
    }
}

// The table is addressed by position, code minus one, so a gap or a swapped row would give wrong
// messages. For example t[114] is code 115, the error a repeated cancellation gets further down.
TEST_F(Bematech, TabelaEstendidaTemCodigosEmOrdem) {
    const TBematechErrRec* t = TabelaErrosBematech();
    for (int i = 0; i < QuantidadeErrosBematech; ++i) EXPECT_EQ(t[i].Codigo, i + 1);
    EXPECT_STREQ(t[0].Mensagem, "Comando inválido");
    EXPECT_STREQ(t[114].Mensagem, "Item não existe ou já cancelado");
}

// ST3 is scripted as 85, which is an error once the extended status is on. Here it must go
// unnoticed, since the driver reads the status through the function that has no ST3.
TEST_F(Bematech, SemRetornoEstendidoST3NaoELido) {
    Criar();  // port not opened: status through RetornoImpressora
    st->Roteirizar("Bematech_FI_AcionaGaveta", 1, 6, 0, 0, 85);
    EXPECT_NO_THROW(ecf->AbrirGaveta());
    EXPECT_EQ(st->De("Bematech_FI_RetornoImpressora").size(), 1u);
}

// Takes one receipt from opening to closing and checks how each argument is padded, cut and
// converted. The limits count characters, not UTF-8 bytes, so accented letters do not shorten a
// text.
TEST_F(Bematech, CupomCompletoComArgumentosByteAByte) {
    Aberto();
    class Consumidor final : public IConsumidor {
    public:
        std::string GetDocumento() const override { return "123.456.789-09"; }
        // Longer than the 30 characters sent: the expected name stops after "Jú".
        std::string GetNome() const override { return "José da Conceição Gonçalves Júnior Filho"; }
        std::string GetEndereco() const override { return "Rua Ávila, 10"; }
    };
    std::string coo;
    ecf->AbrirCupom(std::make_shared<Consumidor>(), coo);
    EXPECT_EQ(coo, "000001");
    // The short code is padded on the left to 13 characters and the description on the right to
    // 29, nine letters plus 20 blanks. A quantity of 1.5 goes as "1,500" with "F", and the price
    // with two decimals.
    ecf->VenderItem("123", "Maçã fuji", 0, 1, 1.5, "KG", Currency::FromDouble(10.0), 0, Currency{}, true);
    // The 17-digit code keeps its last 13 digits, so "1234" is lost at the front, while the
    // description is cut at the end after 29 characters. The rate code "02" goes out as "S02", and
    // discount type 1 as "%".
    ecf->VenderItemAliquota("12345678901234567", "Descrição longa demais para caber aqui", 4, "02", 2, "UN",
                            Currency::FromDouble(0.5), 1, Currency::FromDouble(10), false);
    // 1.239 is truncated to "1,23", not rounded.
    ecf->TotalizarCupom(0, Currency::FromDouble(1.239));
    // The second text is not passed on; the library receives the form and the value.
    ecf->EfetuarPagamento("Dinheiro", "troco", Currency::FromDouble(20.0));
    // Tags are recognised in either case and become printer control bytes, while an unsupported
    // tag such as <s> is removed and its content kept. In the expected value the literal is split
    // after \x1b because a following E or F would be read as part of the hex number.
    ecf->FecharCupom("<B>Obrigado</b> <e>volte</E>sempre <c>x</c><s>!</s>");

    auto abre = st->De("Bematech_FI_AbreCupomMFD");
    ASSERT_EQ(abre.size(), 1u);
    EXPECT_EQ(abre[0].args[0], "123.456.789-09");
    EXPECT_EQ(abre[0].args[1], rtl::Utf8ToCp1252("José da Conceição Gonçalves Jú"));
    EXPECT_EQ(abre[0].args[2], "Rua \xC1vila, 10");

    auto vendas = st->De("Bematech_FI_VendeItem");
    ASSERT_EQ(vendas.size(), 2u);
    EXPECT_EQ(vendas[0].args,
              (std::vector<std::string>{"          123", rtl::Utf8ToCp1252("Maçã fuji") + std::string(20, ' '), "01",
                                        "F", "1,500", "2", "10,00", "$", "0,00"}));
    EXPECT_EQ(vendas[1].args[0], "5678901234567");
    EXPECT_EQ(vendas[1].args[1], "Descri\xE7\xE3o longa demais para c");
    EXPECT_EQ(vendas[1].args[2], "S02");
    EXPECT_EQ(vendas[1].args[4], "2,000");
    EXPECT_EQ(vendas[1].args[6], "0,50");
    EXPECT_EQ(vendas[1].args[7], "%");
    EXPECT_EQ(vendas[1].args[8], "10,00");

    EXPECT_EQ(st->De("Bematech_FI_IniciaFechamentoCupom")[0].args, (std::vector<std::string>{"D", "$", "1,23"}));
    EXPECT_EQ(st->De("Bematech_FI_EfetuaFormaPagamento")[0].args, (std::vector<std::string>{"Dinheiro", "20,00"}));
    // "</e>" goes as ESC "W" and the digit '0', so the text after it is kept.
    EXPECT_EQ(st->De("Bematech_FI_TerminaFechamentoCupom")[0].args[0],
              std::string("\x1b"
                          "EObrigado\x1b"
                          "F \x1bW\x01volte\x1bW0sempre \x1b\x0fx\x12!"));
    // The item counter starts over once the receipt is closed.
    EXPECT_EQ(ecf->GetUltimoItem(), 0);
}

// Tries a zero, a negative and a value one centavo above the upper limit. The check must come
// before the vendor call, so that a refused item leaves no trace at the printer.
TEST_F(Bematech, ValorUnitarioForaDaFaixaNadaEnvia) {
    Aberto();
    for (double v : {0.0, -1.0, 100000.0}) {
        SCOPED_TRACE(v);
        try {
            ecf->VenderItem("1", "X", 0, 1, 1, "UN", Currency::FromDouble(v), 0, Currency{});
            ADD_FAILURE();
        } catch (const core::EArgumentoInvalido& e) {
            EXPECT_STREQ(e.what(), "Valor unitário fora da faixa 0,01 .. 99.999,99");
        }
    }
    EXPECT_TRUE(st->De("Bematech_FI_VendeItem").empty());
}

// The driver keeps no note of cancelled items. A second cancellation sends item 2 again, and the
// refusal comes from the printer as ST3 115.
TEST_F(Bematech, CancelamentoRepetidoRecusadoPelaImpressora) {
    Aberto();
    std::string coo;
    ecf->AbrirCupom(nullptr, coo);
    ecf->VenderItem("1", "A", 0, 1, 1, "UN", Currency::FromInt(1), 0, Currency{});
    ecf->VenderItem("2", "B", 0, 1, 1, "UN", Currency::FromInt(2), 0, Currency{});
    ecf->CancelarUltimoItem();
    try {
        ecf->CancelarUltimoItem();
        FAIL();
    } catch (const EECFError& e) {
        EXPECT_STREQ(e.what(), "Item não existe ou já cancelado");
        EXPECT_EQ(e.Codigo(), 115);
    }
    auto cancelados = st->De("Bematech_FI_CancelaItemGenerico");
    ASSERT_EQ(cancelados.size(), 2u);
    EXPECT_EQ(cancelados[0].args[0], "2");
    EXPECT_EQ(cancelados[1].args[0], "2");
    // Cancelling does not lower the counter, because the printer goes on numbering from the last
    // item sold.
    EXPECT_EQ(ecf->GetUltimoItem(), 2);
}

// With error handling on, a failure asks the user and a Yes repeats the failed command alone. The
// driver leaves TEF mode before asking, once, and the repeat then runs outside that mode.
TEST_F(Bematech, RepetirRefazSoOComandoQueFalhouComArgumentosNovos) {
    Aberto();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    std::string coo;
    ecf->AbrirCupom(nullptr, coo);
    // The scripted failure serves a single call, so the repeat succeeds. Clearing the call log on
    // the next line does not remove the script.
    st->Roteirizar("Bematech_FI_VendeItem", 1, 6, 0, 0, 85);
    st->LimparChamadas();
    log.L().clear();
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Erro ECF",
                          "Ocorreu um erro ao tentar Vender Item:\r\nVenda com valor nulo\r\nDeseja tentar novamente?",
                          ui::mrYes);
    ecf->VenderItem("7", "Pão", 0, 3, 1, "UN", Currency::FromDouble(2.5), 0, Currency{});
    auto vendas = st->De("Bematech_FI_VendeItem");
    ASSERT_EQ(vendas.size(), 2u);
    // The repeat must build its arguments again from the original values; buffers already altered
    // by the first call would show up as a difference here.
    EXPECT_EQ(vendas[0].args, vendas[1].args);
    EXPECT_EQ(st->De("Bematech_FI_FinalizaModoTEF").size(), 1u);
    EXPECT_FALSE(ecf->GetModoTEF());
    // Two attempts were sent but one item was sold, so the counter moves by one, after the
    // success.
    EXPECT_EQ(ecf->GetUltimoItem(), 1);
    // The exit from TEF mode is logged between the start of the sale and its success, which fixes
    // the order of the steps.
    EXPECT_EQ(log.L(), (std::vector<std::string>{"[ECF] Vendendo item", "[ECF] Saindo do modo TEF...",
                                                 "[ECF] Saída do modo TEF efetuada com sucesso",
                                                 "[ECF] Item vendido com sucesso"}));
    // Nothing the library accepted went again.
    EXPECT_EQ(st->De("Bematech_FI_AbreCupomMFD").size(), 0u);
}

// Answering No ends the operation with EAbort rather than EECFError, as the user has already seen
// the message. The item is not counted and no second call is made.
TEST_F(Bematech, NaoTerminaEmSilencio) {
    Aberto();
    ecf->SetTratarErro(true);
    std::string coo;
    ecf->AbrirCupom(nullptr, coo);
    st->Roteirizar("Bematech_FI_VendeItem", -6);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Erro ECF",
                          "Ocorreu um erro ao tentar Vender Item:\r\nImpressora desligada ou desconectada\r\n"
                          "Deseja tentar novamente?",
                          ui::mrNo);
    EXPECT_THROW(ecf->VenderItem("7", "X", 0, 3, 1, "UN", Currency::FromInt(1), 0, Currency{}), rtl::EAbort);
    EXPECT_EQ(ecf->GetUltimoItem(), 0);
    EXPECT_EQ(st->De("Bematech_FI_VendeItem").size(), 1u);
}

// Error handling is off by default, so the first failure is thrown as EECFError. The dialog script
// expects nothing, which makes a question to the user a test failure.
TEST_F(Bematech, SemTratarErroLevantaNaPrimeiraFalha) {
    Aberto();
    st->Roteirizar("Bematech_FI_Sangria", 0);
    ScriptedDialogs semPerguntas;
    EXPECT_THROW(ecf->Sangria(Currency::FromInt(5), "obs"), EECFError);
    EXPECT_EQ(st->De("Bematech_FI_Sangria").size(), 1u);
}

// Builds the library's answer for the last Z reduction: 37 fields joined by commas, with "0" in
// those the test does not set. Amounts are in centavos without a separator, so "000000012345" is
// 123,45. Positions count from zero and must match those the driver reads.
std::string DadosRZ() {
    std::vector<std::string> itens(37, "0");
    itens[0] = "01";
    itens[1] = "0002";
    itens[2] = "0010";
    itens[3] = "000150";
    itens[5] = "000120";
    itens[15] = "000000012345";
    itens[17] = "500";
    itens[23] = "25";
    std::string aliquotas, valores;
    // Fields 35 and 16 hold 16 entries each without separators: rates of 4 digits and values of
    // 14. Entry 1 is 18% with 10,00 and entry 4 is 5% with 2,50; fixed widths are what lets the
    // driver split them.
    for (int i = 1; i <= 16; ++i) {
        aliquotas += i == 1 ? "1800" : i == 4 ? "0500" : "0000";
        char v[16];
        std::snprintf(v, sizeof v, "%014d", i == 1 ? 1000 : i == 4 ? 250 : 0);
        valores += v;
    }
    itens[16] = valores;
    itens[35] = aliquotas;
    itens[36] = "131226";
    std::string out;
    for (std::size_t i = 0; i < itens.size(); ++i) out += (i ? "," : "") + itens[i];
    return out;
}

// Checks each value of the answer built by DadosRZ after conversion. The first and last COO are
// not part of that answer and are supplied separately.
TEST_F(Bematech, DadosDaUltimaReducao) {
    Aberto();
    st->Definir("dadosrz", DadosRZ());
    // Marks rate 4 as a service rate, which is why its totaliser is expected as S04 and not T04.
    st->Definir("iss", "04");
    st->Definir("cooinicial", "000100");
    st->Definir("coofinal", "000149");
    std::shared_ptr<IDadosUltimaRZ> d;
    ecf->ObterDadosUltimaRZ(d);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->GetIndicadorModo());
    EXPECT_EQ(d->GetCRO(), 2);
    EXPECT_EQ(d->GetCRZ(), 10);
    EXPECT_EQ(d->GetCOO(), 150);
    EXPECT_EQ(d->GetCCF(), 120);
    EXPECT_EQ(d->GetCOOInicial(), 100);
    EXPECT_EQ(d->GetCOOFinal(), 149);
    EXPECT_EQ(d->GetGT(), Currency::FromDouble(123.45));
    EXPECT_EQ(d->GetIsentoICMS(), Currency::FromInt(5));
    EXPECT_EQ(d->GetDescontoICMS(), Currency::FromDouble(0.25));
    // The answer holds the date as "131226", day, month and two-digit year.
    EXPECT_EQ(rtl::DateToStr(d->GetDataMovimento()), "13/12/2026");
    auto t = d->GetTotalizadores();
    // The 16 rates come first, at 0 to 15, followed by 12 fixed totalisers from F1 at 16 to Can-S
    // at 27.
    ASSERT_EQ(t->GetCount(), 28);
    EXPECT_EQ(t->Get(0)->GetCodigo(), "T01");
    EXPECT_DOUBLE_EQ(t->Get(0)->GetAliquota(), 18.0);
    EXPECT_EQ(t->Get(0)->GetValor(), Currency::FromInt(10));
    EXPECT_EQ(t->Get(3)->GetCodigo(), "S04");
    EXPECT_EQ(t->Get(3)->CodigoFormatado(), "04S0500");
    EXPECT_EQ(t->Get(16)->GetCodigo(), "F1");
    EXPECT_EQ(t->Get(27)->GetCodigo(), "Can-S");
    EXPECT_EQ(t->Localizar("I1")->GetValor(), Currency::FromInt(5));
    // Sum of every totaliser: 10 + 2,50 + 5 (I1) + 0,25 (DT).
    EXPECT_DOUBLE_EQ(d->GetVendaBrutaDiaria(), 17.75);
}

// Three fields instead of 37 must raise an error and not yield an object filled in part.
TEST_F(Bematech, DadosDaUltimaReducaoCurtosLevantam) {
    Aberto();
    st->Definir("dadosrz", "01,0002,0010");
    std::shared_ptr<IDadosUltimaRZ> d;
    EXPECT_THROW(ecf->ObterDadosUltimaRZ(d), rtl::Exception);
}

// Descriptions have a fixed width of 16 in both directions: "Dinheiro" gets eight blanks and the
// longer name is cut to "Cartão de crédit". The flag travels as "0" or "1".
TEST_F(Bematech, FormasDePagamentoProgramadasELidas) {
    Aberto();
    ecf->ProgramarFormasPagamento({{"Dinheiro", false}, {"Cartão de crédito parcelado", true}});
    auto p = st->De("Bematech_FI_ProgramaFormaPagamentoMFD");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].args, (std::vector<std::string>{"Dinheiro        ", "0"}));
    EXPECT_EQ(p[1].args, (std::vector<std::string>{rtl::Utf8ToCp1252("Cartão de crédit"), "1"}));
    // Formats one entry as the library returns it: 16 characters of name, two values of 14 digits
    // in centavos and one flag, 45 characters in all, which fits the buffer.
    auto entrada = [](const char* d, int a, int b, char v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%-16.16s%014d%014d%c", d, a, b, v);
        return std::string(buf);
    };
    st->Definir("formas", entrada("Dinheiro", 10000, 2500, '0') + "," + entrada("Cheque", 0, 1, '1'));
    std::shared_ptr<IMeiosPgto> meios;
    ecf->ObterMeiosPagamento(meios);
    ASSERT_EQ(meios->GetCount(), 2);
    // The padding is kept when reading, so a caller comparing names has to allow for the trailing
    // blanks.
    EXPECT_EQ(meios->Get(0)->GetDescricao(), "Dinheiro        ");
    EXPECT_EQ(meios->Get(0)->GetPrimeiroValor(), Currency::FromInt(100));
    EXPECT_EQ(meios->Get(0)->GetSegundoValor(), Currency::FromDouble(25.0));
    EXPECT_FALSE(meios->Get(0)->GetVinculado());
    EXPECT_TRUE(meios->Get(1)->GetVinculado());
}

TEST_F(Bematech, TabelaDeModelos) {
    Aberto();
    struct Caso {
        const char* modelo;
        const char* codigo;
    } casos[] = {{"MP-20 FI II", "030502"}, {"  MP-4000 TH FI ", "antes"}, {"MP-2100 TH FI", "030901"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        st->Definir("modelo", c.modelo);
        // Set again in each round: a model without a code must leave the caller's string as it
        // was, and the marker makes that visible.
        std::string codigo = "antes";
        ecf->ObterCodigoNacional(codigo);
        EXPECT_EQ(codigo, c.codigo);
    }
}

// The printer's flag bits are translated one by one into the driver's own bits, which have other
// positions. For example 0x08 becomes 0x0010 while 0x04 becomes 0x0020. The value 0x50 combines
// two bits without a counterpart and gives 0.
TEST_F(Bematech, FlagsEStatus) {
    Aberto();
    struct Caso {
        int flags;
        std::uint16_t esperado;
    } casos[] = {{0x01, 0x0004}, {0x02, 0x0008}, {0x04, 0x0020}, {0x08, 0x0010},
                 {0x20, 0x0040}, {0x80, 0x0400}, {0x50, 0x0000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.flags);
        st->Definir("flags", std::to_string(c.flags));
        EXPECT_EQ(ecf->ObterFlagsFiscais(), c.esperado);
    }
    st->Definir("flags", "1");
    EXPECT_EQ(ecf->ObterDocumentoAberto(), 1);
    st->Definir("st1", "128");
    st->Definir("gaveta", "0");
    st->Definir("zpendente", "1");
    st->Definir("ligada", "2");
    // The status joins several queries with a bitwise or. Flag 1 accounts for 0x0004, and the
    // settings above bring the other four bits.
    EXPECT_EQ(ecf->ObterStatus(), 0x0004 | 0x0002 | 0x0080 | 0x0200 | 0x0800);
}

// The keys from the signature library must reach the vendor call in their places but must not show
// up in the log.
TEST_F(Bematech, ArquivosFiscaisComAsChavesSemRegistrarAsChaves) {
    Aberto();
    assinatura->Definir("chave1", "PUBLICA-SECRETA");
    assinatura->Definir("chave2", "PRIVADA-SECRETA");
    // A name made of blanks counts as empty: the driver picks a file in the fiscal folder and
    // writes the chosen path back to this variable.
    std::string arquivo = "  ";
    ecf->GerarEspelhoMFDCOO(arquivo, "000010", "000020", "003");
    EXPECT_EQ(arquivo, pasta.caminho + "/espelho_mfd.txt");
    auto e = st->De("Bematech_FI_EspelhoMFD");
    ASSERT_EQ(e.size(), 1u);
    // The COO range is marked "C" and the user "003" goes as "3". In the other function below the
    // range is marked "D" and "7" goes as "07", so the two pad differently.
    EXPECT_EQ(e[0].args,
              (std::vector<std::string>{arquivo, "000010", "000020", "C", "3", "PUBLICA-SECRETA", "PRIVADA-SECRETA"}));
    EXPECT_FALSE(pasta.Ler("espelho_mfd.txt").empty());
    std::string outro = pasta.caminho + "/ato.txt";
    ecf->GerarArquivoMFDData(outro, rtl::EncodeDate(2026, 12, 1), rtl::EncodeDate(2026, 12, 14), "7", 1, 2);
    auto a = st->De("Bematech_FI_ArquivoMFD");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].args, (std::vector<std::string>{outro, "01/12/2026", "14/12/2026", "D", "07", "1", "PUBLICA-SECRETA",
                                                   "PRIVADA-SECRETA", "2"}));
    // Runs over the captured lines at debug level too, so a key in a detailed message would also
    // be found.
    for (const auto& l : log.L()) EXPECT_EQ(l.find("SECRETA"), std::string::npos) << l;
}

// The keys are fetched before the file is generated, so when that fails the vendor function must
// not be called at all.
TEST_F(Bematech, FalhaDasChavesNadaGera) {
    Aberto();
    assinatura->Definir("falhar", "1");
    std::string arquivo;
    try {
        ecf->GerarEspelhoMFDData(arquivo, 1, 2, "1");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Erro ao obter chaves de assinatura");
    }
    EXPECT_TRUE(st->De("Bematech_FI_EspelhoMFD").empty());
}

TEST_F(Bematech, ConsultasELeiturasDeTexto) {
    Aberto();
    // 18 digits in centavos: 123456 at the end reads as 1.234,56.
    st->Definir("gt", "000000000000123456");
    EXPECT_EQ(ecf->ObterGT(), Currency::FromDouble(1234.56));
    EXPECT_EQ(log.L().back(), "[ECF] GT obtido com sucesso: \"1.234,56\"");
    // The library writes into a buffer supplied by the driver, so the recorded argument is the 18
    // blanks it was prepared with.
    EXPECT_EQ(st->De("Bematech_FI_GrandeTotal")[0].args[0], std::string(18, ' '));
    // Four digits come in and three go out, so "0012" gives "012".
    st->Definir("cro", "0012");
    std::string cro;
    ecf->ObterCRO(cro);
    EXPECT_EQ(cro, "012");
    st->Definir("data", "141226");
    st->Definir("hora", "103005");
    EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", ecf->ObterDataHora()), "14/12/2026 10:30:05");
    // A date that cannot be read yields 0 instead of an exception, so callers have to treat 0 as
    // no date.
    st->Definir("datarz", "xx");
    EXPECT_EQ(ecf->ObterDataHoraUltimaRZ(), 0);
    // The dot is removed from the version, leaving the digits.
    st->Definir("versaosb", "01.02");
    std::string versao;
    ecf->ObterVersaoSB(versao);
    EXPECT_EQ(versao, "0102");
    TDoubleArray aliquotas;
    ecf->ObterAliquotas(aliquotas);
    ASSERT_EQ(aliquotas.size(), 16u);
    EXPECT_DOUBLE_EQ(aliquotas[0], 18.0);
    EXPECT_DOUBLE_EQ(aliquotas[3], 5.0);
    EXPECT_DOUBLE_EQ(aliquotas[4], 0.0);
    std::string nome;
    ecf->ObterNomeArquivo(0, nome);
    EXPECT_EQ(nome, "C:\\retorno.txt");
    EXPECT_EQ(ecf->ObterCodigoMarca(), 4);
}

// Needs no open port: the settings are written to the ini file, and the [MFD] key that was already
// there must survive.
TEST_F(Bematech, ConfigurarPortaGravaOIni) {
    Criar().ConfigurarPorta("COM3", "115200");
    rtl::TIniFile ini(pasta.caminho + "/bemafi32.ini");
    EXPECT_EQ(ini.ReadString("Sistema", "Porta", ""), "COM3");
    EXPECT_EQ(ini.ReadString("Sistema", "BaudRate", ""), "115200");
    EXPECT_EQ(ini.ReadString("MFD", "Impressora", ""), "1");
}

// The report index is sent with two digits. Unlike the receipt's closing message, formatting tags
// are removed here and not turned into control bytes, and a line end is added.
TEST_F(Bematech, RelatorioGerencialSemTagsECortado) {
    Aberto();
    ecf->AbrirRelatorioGerencial(3);
    EXPECT_EQ(st->De("Bematech_FI_AbreRelatorioGerencialMFD")[0].args[0], "03");
    ecf->ImprimirRelatorioGerencial("<b>Título</b> <E>grande</e>");
    EXPECT_EQ(st->De("Bematech_FI_UsaRelatorioGerencialMFD")[0].args[0], rtl::Utf8ToCp1252("Título grande\r\n"));
}

// Opening the port judges the return code by its own rules: -5 has a text slightly different from
// the general table, and 0, a communication error elsewhere, is accepted.
TEST_F(Bematech, AberturaDaPorta) {
    struct Caso {
        int retorno;
        const char* mensagem;
    } casos[] = {{-5, "Erro ao abrir a porta de comunicação"},
                 {-4, "O arquivo de inicialização BemaFI32.ini não foi encontrado"},
                 {0, nullptr}};
    Criar();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.retorno);
        st->Roteirizar("Bematech_FI_AbrePortaSerial", c.retorno);
        if (c.mensagem) {
            try {
                ecf->AbrirPortaSerial("COM1");
                ADD_FAILURE();
            } catch (const EECFError& e) {
                EXPECT_STREQ(e.what(), c.mensagem);
            }
        } else {
            EXPECT_NO_THROW(ecf->AbrirPortaSerial("COM1"));
        }
    }
    // The printer refuses the extended status: the driver switches it back.
    st->LimparChamadas();
    // The request to switch on the extended status, argument "1", is refused. The port must still
    // open, the driver sends "0" to switch back, and later status reads go without ST3.
    st->Roteirizar("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD", -1);
    ecf->AbrirPortaSerial("COM1");
    EXPECT_FALSE(ecf->GetRetornoEstendido());
    auto h = st->De("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].args[0], "1");
    EXPECT_EQ(h[1].args[0], "0");
}

// In TEF mode a failed line is not sent again, even though the user answers Yes. The failure also
// ends TEF mode, so the next line goes through the plain function.
TEST_F(Bematech, ComprovanteVinculadoEmModoTEFSemRepeticao) {
    Aberto();
    ecf->SetTratarErro(true);
    ecf->EntrarModoTEF();
    st->Roteirizar("Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF", 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessageContaining(ui::MsgIcon::Error, "Erro ECF", "Imprimir Comprovante Não-Fiscal Vinculado",
                                    ui::mrYes);
    ecf->ImprimirComprovanteVinculado("linha");
    EXPECT_EQ(st->De("Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF").size(), 1u);
    EXPECT_TRUE(st->De("Bematech_FI_UsaComprovanteNaoFiscalVinculado").empty());
    // Out of TEF mode the plain function runs in the retry loop.
    ecf->ImprimirComprovanteVinculado("outra");
    EXPECT_EQ(st->De("Bematech_FI_UsaComprovanteNaoFiscalVinculado").size(), 1u);
}

// A value that comes to less than one centavo blanks both the value and the COO, so the two are
// sent together or not at all. 12.349 is truncated to "12,34".
TEST_F(Bematech, ComprovanteVinculadoSemValorNaoEnviaValorNemCOO) {
    Aberto();
    ecf->AbrirComprovanteVinculado("Cartão", 3, 0.00001, "000123");
    ecf->AbrirComprovanteVinculado("Cartão", 3, 12.349, "000123");
    auto a = st->De("Bematech_FI_AbreComprovanteNaoFiscalVinculado");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].args, (std::vector<std::string>{"Cart\xE3o", "", ""}));
    EXPECT_EQ(a[1].args, (std::vector<std::string>{"Cart\xE3o", "12,34", "000123"}));
}

// One table for operations whose interest lies in their arguments. Money is formatted differently
// by function: item discounts go as digits in centavos, 1.25 as "00000125", while others use a
// comma. Most shown here truncate, 10.129 to "10,12", but the cash withdrawal rounds 0.129 to
// "0,13". An unknown type sends blanks for an item discount and makes no call when totalling.
TEST_F(Bematech, ArgumentosDasOperacoes) {
    Aberto();
    using V = std::vector<std::string>;
    struct Caso {
        const char* nome;
        std::function<void(TBematechEcf&)> operacao;
        const char* funcao;  // nullptr: no vendor call
        V args;
    } casos[] = {
        {"desconto em valor", [](auto& e) { e.AplicarDescontoAcrescimoItem(3, 0, Currency::FromDouble(1.25)); },
         "Bematech_FI_AcrescimoDescontoItemMFD", V{"003", "D", "$", "00000125"}},
        {"desconto em percentual", [](auto& e) { e.AplicarDescontoAcrescimoItem(12, 1, Currency::FromDouble(5)); },
         "Bematech_FI_AcrescimoDescontoItemMFD", V{"012", "D", "%", "0500"}},
        {"acrescimo em valor", [](auto& e) { e.AplicarDescontoAcrescimoItem(1, 2, Currency::FromDouble(0.5)); },
         "Bematech_FI_AcrescimoDescontoItemMFD", V{"001", "A", "$", "00000050"}},
        {"tipo desconhecido", [](auto& e) { e.AplicarDescontoAcrescimoItem(1, 9, Currency::FromDouble(1)); },
         "Bematech_FI_AcrescimoDescontoItemMFD", V{"001", "", "", ""}},
        {"totalizar acrescimo %", [](auto& e) { e.TotalizarCupom(3, Currency::FromDouble(2.999)); },
         "Bematech_FI_IniciaFechamentoCupom", V{"A", "%", "2,99"}},
        {"totalizar tipo desconhecido", [](auto& e) { e.TotalizarCupom(7, Currency::FromDouble(1)); }, nullptr, V{}},
        {"fechamento recebimento desconto",
         [](auto& e) { e.IniciarFechamentoRecebimento(0, Currency::FromDouble(1.5)); },
         "Bematech_FI_IniciaFechamentoRecebimentoNaoFiscalMFD", V{"D", "$", "0", "1,50"}},
        {"fechamento recebimento acrescimo",
         [](auto& e) { e.IniciarFechamentoRecebimento(3, Currency::FromDouble(10)); },
         "Bematech_FI_IniciaFechamentoRecebimentoNaoFiscalMFD", V{"A", "%", "10,00", "0"}},
        {"suprimento", [](auto& e) { e.Suprimento("Dinheiro em espécie", Currency::FromDouble(1234.5)); },
         "Bematech_FI_Suprimento", V{"1234,50", rtl::Utf8ToCp1252("Dinheiro em espé")}},
        {"sangria", [](auto& e) { e.Sangria(Currency::FromDouble(0.129), "não enviada"); }, "Bematech_FI_Sangria",
         V{"0,13"}},
        {"pagamento truncado", [](auto& e) { e.EfetuarPagamento("Cheque", "x", Currency::FromDouble(10.129)); },
         "Bematech_FI_EfetuaFormaPagamento", V{"Cheque", "10,12"}},
        {"estorno de forma", [](auto& e) { e.EstornarFormaPagamento("A", "B", Currency::FromDouble(3.339)); },
         "Bematech_FI_EstornoFormasPagamento", V{"A", "B", "3,33"}},
        {"rz com relogio", [](auto& e) { e.ReducaoZAjusteRelogio(rtl::EncodeDateTime(2026, 12, 14, 23, 5, 9, 0)); },
         "Bematech_FI_ReducaoZ", V{"14/12/26", "23:05:09"}},
        {"rz", [](auto& e) { e.ReducaoZ(); }, "Bematech_FI_ReducaoZ", V{"", ""}},
        {"mf por data serial",
         [](auto& e) { e.LeituraMFData(rtl::EncodeDate(2026, 1, 2), rtl::EncodeDate(2026, 3, 4), true, true); },
         "Bematech_FI_LeituraMemoriaFiscalSerialDataMFD", V{"02/01/2026", "04/03/2026", "c"}},
        {"mf por reducao", [](auto& e) { e.LeituraMFReducao("0001", "0009", false, false); },
         "Bematech_FI_LeituraMemoriaFiscalReducaoMFD", V{"0001", "0009", "s"}},
        {"recebimento", [](auto& e) { e.EfetuarRecebimentoNaoFiscal(4, Currency::FromDouble(7.777)); },
         "Bematech_FI_EfetuaRecebimentoNaoFiscalMFD", V{"04", "7,77"}},
        {"abertura do dia", [](auto& e) { e.AberturaDoDia(Currency::FromDouble(50), "Dinheiro"); },
         "Bematech_FI_AberturaDoDia", V{"50,00", "Dinheiro"}},
        {"linhas entre cupons", [](auto& e) { e.ProgramarLinhasEntreCupons(5); }, "Bematech_FI_LinhasEntreCupons",
         V{"5"}},
        {"guilhotina", [](auto& e) { e.AcionarGuilhotina(); }, "Bematech_FI_AcionaGuilhotinaMFD", V{"0"}},
        {"download sb", [](auto& e) { e.DownloadSB("/tmp/ignorado"); }, "Bematech_FI_DownloadSB", V{"DOWNLOAD.SB"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        st->LimparChamadas();
        // Accepted whatever the simulated printer's state: only the arguments count here.
        if (c.funcao) st->Roteirizar(c.funcao, 1);
        c.operacao(*ecf);
        // The driver surrounds a command with status reads and a printer type query. These are
        // filtered out, the status functions by their common prefix, so that one call remains to
        // compare.
        std::vector<test::TChamada> feitas;
        for (auto& ch : st->Chamadas())
            if (ch.nome.rfind("Bematech_FI_Retorno", 0) != 0 && ch.nome != "Bematech_FI_VerificaTipoImpressora")
                feitas.push_back(ch);
        if (!c.funcao) {
            EXPECT_TRUE(feitas.empty());
            continue;
        }
        ASSERT_EQ(feitas.size(), 1u);
        EXPECT_EQ(feitas[0].nome, c.funcao);
        EXPECT_EQ(feitas[0].args, c.args);
    }
}

// Six blanks from the printer become "000000", so callers get digits in both cases. Each buffer is
// handed over as six blanks, the width of a COO.
TEST_F(Bematech, COOInicialEFinalVaziosViramZeros) {
    Aberto();
    st->Definir("cooinicial", "      ");
    st->Definir("coofinal", "000042");
    std::string ini, fim;
    ecf->ObterCOOInicialFinal(ini, fim);
    EXPECT_EQ(ini, "000000");
    EXPECT_EQ(fim, "000042");
    EXPECT_EQ(st->De("Bematech_FI_InicioFimCOOsMFD")[0].args, (std::vector<std::string>{"      ", "      "}));
}

}  // namespace
}  // namespace ecf
