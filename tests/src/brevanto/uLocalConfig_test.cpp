/*
 * Checks how TLocalConfig turns "Section.Key" names into values of an INI file: the registered
 * defaults, the typed reads and writes, the printer sections and the single shared instance. Most
 * tests write a small file, build a TLocalConfig on it and compare either the value read or the
 * exact bytes left on disk. Each test works in a temporary directory of its own. The last test
 * also changes the global path and instance, so it has to release and restore them in order.
 */
#include "brevanto/uLocalConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ov_api/uUtils.h"
#include "rtl/Exceptions.h"

using brevanto::TLocalConfig;

namespace {

class TempDir {
public:
    TempDir() {
        // mkdtemp writes the real name over the X characters, so it needs a writable array; path_
        // takes its own copy because tmpl is gone after the constructor.
        char tmpl[] = "/tmp/localconfig_test_XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The framework builds a new fixture for each test, so each starts in an empty directory with no
// bv_config.ini. The file appears only when Escrever or a write through TLocalConfig makes it,
// which lets Existe tell whether a mere read had a side effect.
class LocalConfigTest : public ::testing::Test {
protected:
    std::string Arquivo() const { return dir_.File("bv_config.ini"); }

    // Replaces the whole content. Binary mode, here and in Ler, keeps the CR LF pairs as they are,
    // so tests can compare the complete file byte for byte, with its order, spelling and line
    // ends.
    void Escrever(const std::string& text) const {
        std::ofstream out(Arquivo(), std::ios::binary);
        out << text;
    }

    std::string Ler() const {
        std::ifstream in(Arquivo(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool Existe() const { return std::filesystem::exists(Arquivo()); }

    TempDir dir_;
};

// ---- registered defaults --------------------------------------------------------

TEST_F(LocalConfigTest, RegistersTheFiftyEightDefaultsInOrder) {
    TLocalConfig cfg(Arquivo());
    auto& p = *cfg.Padroes();
    // Stops the test on a wrong count, since the KeyAt calls below rely on 58 entries with indexes
    // 0 to 57.
    ASSERT_EQ(p.Count(), 58);
    EXPECT_EQ(p.KeyAt(0), "Dispositivos.AbrirGaveta");
    EXPECT_EQ(p.KeyAt(15), "Transaction.Params");
    EXPECT_EQ(p.KeyAt(40), "log.log_level");
    EXPECT_EQ(p.KeyAt(57), "Dispositivos.VenderItemCom3DecimaisQtde");

    int booleans = 0;
    for (int i = 0; i < p.Count(); ++i) {
        // Booleans stand in this list as the texts True and False, unlike in the file, where they
        // are written as 0 and 1; 29 of the 58 entries are of that kind.
        const std::string v = p.GetString(p.KeyAt(i));
        booleans += (v == "True" || v == "False") ? 1 : 0;
    }
    EXPECT_EQ(booleans, 29);
    EXPECT_EQ(p.GetString("Miscelaneas.DiretorioBalanco"), core::GetExeDir());
    EXPECT_EQ(p.GetString("NFe.PastaUNIDANFE"), "c:\\unidanfe\\");
    EXPECT_EQ(p.GetInteger("log.log_level"), 0);
    EXPECT_FALSE(Existe()) << "constructing reads nothing into a new file";
}

// ---- fixed settings: defaults when the file is missing ----------------------------

struct DefaultCase {
    // read turns its setting into text, so one table can hold booleans, numbers and strings. It
    // takes a const TLocalConfig, so the getters used here have to be const.
    const char* name;
    std::function<std::string(const TLocalConfig&)> read;
    std::string expected;
};

std::string B(bool b) { return b ? "true" : "false"; }
std::string I(int i) { return std::to_string(i); }
// The stream's default format drops trailing zeros and uses a dot, so 1.25 gives "1.25" even where
// the file holds 1,25.
std::string F(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

TEST_F(LocalConfigTest, FixedSettingsGiveTheirDefaultsWhenTheFileIsMissing) {
    // In the row for log.log_level the caller's own fallback, "INFO", is expected although the
    // registered default for that name reads as 0: ReadString falls back to the value passed to
    // it, not to the registered list.
    const std::vector<DefaultCase> cases = {
        {"AgrupaProdAuto", [](auto& c) { return B(c.AgrupaProdAuto()); }, "true"},
        {"BancoPadrao", [](auto& c) { return c.BancoPadrao(); }, ""},
        {"CodBarrasBalancaPSO", [](auto& c) { return B(c.CodBarrasBalancaPSO()); }, "true"},
        {"EntregaDomicilio", [](auto& c) { return B(c.EntregaDomicilio()); }, "true"},
        {"EtiquetaCPUBotton", [](auto& c) { return F(c.EtiquetaCPUBotton()); }, "0.3"},
        {"EtiquetaCPULeft", [](auto& c) { return F(c.EtiquetaCPULeft()); }, "0.3"},
        {"EtiquetaCPURight", [](auto& c) { return F(c.EtiquetaCPURight()); }, "0.3"},
        {"EtiquetaCPUTop", [](auto& c) { return F(c.EtiquetaCPUTop()); }, "0.3"},
        {"ImpPedFinalizar", [](auto& c) { return I(c.ImpPedFinalizar()); }, "0"},
        {"ImpPedSalvar", [](auto& c) { return I(c.ImpPedSalvar()); }, "-1"},
        {"InformarNumPedAoConcluir", [](auto& c) { return B(c.InformarNumPedAoConcluir()); }, "true"},
        {"EstacaoID", [](auto& c) { return I(c.EstacaoID()); }, "1"},
        {"PrecosDigitos", [](auto& c) { return I(c.PrecosDigitos()); }, "2"},
        {"UsarCodBarras", [](auto& c) { return B(c.UsarCodBarras()); }, "true"},
        {"NumSerieCert", [](auto& c) { return c.NumSerieCert(); }, ""},
        {"PastaSchemas", [](auto& c) { return c.PastaSchemas(); }, "C:\\schemas"},
        {"CertificadoCurrentUser", [](auto& c) { return I(c.CertificadoCurrentUser()); }, "2"},
        {"CalcularJurosComposto", [](auto& c) { return B(c.CalcularJurosComposto()); }, "false"},
        {"PermiteVersaoDiferente", [](auto& c) { return B(c.PermiteVersaoDiferente()); }, "false"},
        {"TransactionParams", [](auto& c) { return c.TransactionParams(); },
         "read_committed,no_rec_version,wait,lock_timeout=3"},
        {"VenderItemCom3DecimaisQtde", [](auto& c) { return B(c.VenderItemCom3DecimaisQtde()); }, "false"},
        {"VisualizarRomaneioSeparacao", [](auto& c) { return B(c.VisualizarRomaneioSeparacao()); }, "false"},
        {"IndiceCampoPesquisaProduto", [](auto& c) { return I(c.IndiceCampoPesquisaProduto()); }, "1"},
        {"ImprimirRomaneioAoFinalizar", [](auto& c) { return I(c.ImprimirRomaneioAoFinalizar()); }, "-1"},
        {"AvisarItemRepetidoNoPedido", [](auto& c) { return B(c.AvisarItemRepetidoNoPedido()); }, "false"},
        {"ValidarIE", [](auto& c) { return B(c.ValidarIE()); }, "true"},
        {"ManterCursorNoUltItemPed", [](auto& c) { return B(c.ManterCursorNoUltItemPed()); }, "false"},
        {"EnviarOrcamentoRendiva", [](auto& c) { return I(c.EnviarOrcamentoRendiva()); }, "0"},
        {"ForcarImpressaoRomSepCompleta", [](auto& c) { return B(c.ForcarImpressaoRomSepCompleta()); }, "false"},
        {"TipoPreVisualizacaoImagensProduto", [](auto& c) { return I(c.TipoPreVisualizacaoImagensProduto()); }, "0"},
        {"UsuarioBancoDados", [](auto& c) { return c.UsuarioBancoDados(); }, "BREVANTO"},
        {"SenhaBancoDados", [](auto& c) { return c.SenhaBancoDados(); }, "k7vp2nR#&"},
        {"UsuarioBancoRemoto", [](auto& c) { return c.UsuarioBancoRemoto(); }, "sysdba"},
        {"SenhaBancoRemoto", [](auto& c) { return c.SenhaBancoRemoto(); }, "quillbore"},
        {"log.log_level", [](auto& c) { return c.ReadString("log.log_level", "INFO"); }, "INFO"},
        {"Nota DeltaX", [](auto& c) { return I(c.NotaConfig().DeltaX()); }, "2"},
        {"Nota DeltaY", [](auto& c) { return I(c.NotaConfig().DeltaY()); }, "-2"},
    };
    TLocalConfig cfg(Arquivo());
    for (const auto& c : cases) EXPECT_EQ(c.read(cfg), c.expected) << c.name;
    EXPECT_FALSE(Existe());
}

// ---- fixed settings: values in the file ----------------------------------------------

struct FileCase {
    const char* name;
    const char* ini;
    std::function<std::string(const TLocalConfig&)> read;
    std::string expected;
};

TEST_F(LocalConfigTest, FixedSettingsReadTheFile) {
    // An unusable value falls back to the setting's default: AgrupaProdAuto=abc gives true only
    // because its default is true, and Digitos=dois gives 2. Empty counts as unusable for numbers
    // and booleans, but for text it is a value of its own, so Params= reads as "" and not as the
    // default. Etiqueta_CPU_Top=1,25 gives 1.25, while the same number with a dot does not parse
    // and gives 0.3. Hexadecimal is accepted: 0x1F is 31.
    const std::vector<FileCase> cases = {
        // booleans: read as integers, non-zero is true; empty or not a number gives the default
        {"bool 0", "[Miscelaneas]\r\nAgrupaProdAuto=0\r\n", [](auto& c) { return B(c.AgrupaProdAuto()); }, "false"},
        {"bool 1", "[Miscelaneas]\r\nAgrupaProdAuto=1\r\n", [](auto& c) { return B(c.AgrupaProdAuto()); }, "true"},
        {"bool 7", "[Miscelaneas]\r\nAgrupaProdAuto=7\r\n", [](auto& c) { return B(c.AgrupaProdAuto()); }, "true"},
        {"bool empty", "[Miscelaneas]\r\nAgrupaProdAuto=\r\n", [](auto& c) { return B(c.AgrupaProdAuto()); }, "true"},
        {"bool text", "[Miscelaneas]\r\nAgrupaProdAuto=abc\r\n", [](auto& c) { return B(c.AgrupaProdAuto()); }, "true"},
        {"bool explicit default", "[Miscelaneas]\r\nManterCursorNoUltItemPed=1\r\n",
         [](auto& c) { return B(c.ManterCursorNoUltItemPed()); }, "true"},
        // names without regard to case
        {"section case", "[miscelaneas]\r\nagrupaprodauto=0\r\n", [](auto& c) { return B(c.AgrupaProdAuto()); },
         "false"},
        {"direct section case", "[ESTACAO]\r\nid=12\r\n", [](auto& c) { return I(c.EstacaoID()); }, "12"},
        // integers: decimal, hexadecimal, bad text
        {"int", "[Miscelaneas]\r\nImp_Ped_Salvar=1\r\n", [](auto& c) { return I(c.ImpPedSalvar()); }, "1"},
        {"int hex", "[Estacao]\r\nID=0x1F\r\n", [](auto& c) { return I(c.EstacaoID()); }, "31"},
        {"int negative", "[Separacao]\r\nImprimirRomaneioAoFinalizar=-5\r\n",
         [](auto& c) { return I(c.ImprimirRomaneioAoFinalizar()); }, "-5"},
        {"int bad", "[Precos]\r\nDigitos=dois\r\n", [](auto& c) { return I(c.PrecosDigitos()); }, "2"},
        {"int empty", "[Precos]\r\nDigitos=\r\n", [](auto& c) { return I(c.PrecosDigitos()); }, "2"},
        // floats use ","
        {"float comma", "[Miscelaneas]\r\nEtiqueta_CPU_Top=1,25\r\n", [](auto& c) { return F(c.EtiquetaCPUTop()); },
         "1.25"},
        {"float dot", "[Miscelaneas]\r\nEtiqueta_CPU_Top=1.25\r\n", [](auto& c) { return F(c.EtiquetaCPUTop()); },
         "0.3"},
        {"float bad", "[Miscelaneas]\r\nEtiqueta_CPU_Left=x\r\n", [](auto& c) { return F(c.EtiquetaCPULeft()); },
         "0.3"},
        // texts: present and empty stays empty
        {"text", "[Transaction]\r\nParams=concurrency,wait\r\n", [](auto& c) { return c.TransactionParams(); },
         "concurrency,wait"},
        {"text empty", "[Transaction]\r\nParams=\r\n", [](auto& c) { return c.TransactionParams(); }, ""},
        {"text named empty", "[log]\r\nlog_level=\r\n", [](auto& c) { return c.ReadString("log.log_level", "INFO"); },
         ""},
        // the scale-barcode switch
        {"PSO lower case", "[Dispositivos]\r\nCodBarrasBalanca=pso\r\n",
         [](auto& c) { return B(c.CodBarrasBalancaPSO()); }, "true"},
        {"PSP", "[Dispositivos]\r\nCodBarrasBalanca=PSP\r\n", [](auto& c) { return B(c.CodBarrasBalancaPSO()); },
         "false"},
        {"certificate store", "[NFe]\r\nCertificadoCurrentUser=1\r\n",
         [](auto& c) { return I(c.CertificadoCurrentUser()); }, "1"},
        // a name with two dots: the key is made of the second and third pieces
        {"two dots", "[Data Location]\r\nfazer.bck=9\r\n",
         [](auto& c) { return I(c.ReadInteger("Data Location.fazer.bck", 0)); }, "9"},
        // logins
        {"db user", "[Data Location]\r\nuser_name=LOJA\r\npassword=segredo\r\n",
         [](auto& c) { return c.UsuarioBancoDados() + "/" + c.SenhaBancoDados(); }, "LOJA/segredo"},
        {"remote login", "[servidor_remoto]\r\nuser_name=remoto\r\npassword=x#y\r\n",
         [](auto& c) { return c.UsuarioBancoRemoto() + "/" + c.SenhaBancoRemoto(); }, "remoto/x#y"},
        // the "Nota Fiscal" offsets, read at construction
        {"nota", "[Nota Fiscal]\r\nDeltaX=5\r\nDeltaY=0x10\r\n",
         [](auto& c) { return I(c.NotaConfig().DeltaX()) + "," + I(c.NotaConfig().DeltaY()); }, "5,16"},
    };
    for (const auto& c : cases) {
        Escrever(c.ini);
        // Built only after the file is written: the Nota Fiscal offsets are read in the
        // constructor, so an object made earlier would still hold the defaults 2 and -2 in the
        // last case.
        TLocalConfig cfg(Arquivo());
        EXPECT_EQ(c.read(cfg), c.expected) << c.name;
    }
}

TEST_F(LocalConfigTest, EveryReadGoesToTheFile) {
    // The object is built while no file exists, yet the value written afterwards is seen:
    // EstacaoID goes from 1 to 4. A TLocalConfig therefore must not cache such settings, and code
    // that keeps one need not rebuild it to see an edit.
    TLocalConfig cfg(Arquivo());
    EXPECT_EQ(cfg.EstacaoID(), 1);
    Escrever("[Estacao]\r\nID=4\r\n");
    EXPECT_EQ(cfg.EstacaoID(), 4);
}

// ---- malformed names --------------------------------------------------------------

TEST_F(LocalConfigTest, MalformedNamesAreRefusedBeforeTheFileIsTouched) {
    TLocalConfig cfg(Arquivo());
    // A name needs a section and a key, and no empty piece. These cover a missing dot, an empty
    // first or last piece, the empty name, a lone dot and an empty middle piece; Data
    // Location.fazer.bck, with three filled pieces, is valid.
    const std::vector<std::string> nomes = {"Dispositivos", ".Modelo", "Dispositivos.", "", ".", "a..b"};
    // Reads and writes are held to the same rule: six calls with six names make 36 expected
    // refusals.
    const std::vector<std::pair<const char*, std::function<void(TLocalConfig&, const std::string&)>>> ops = {
        {"ReadBool", [](auto& c, auto& n) { c.ReadBool(n, false); }},
        {"ReadInteger", [](auto& c, auto& n) { c.ReadInteger(n, 0); }},
        {"ReadString", [](auto& c, auto& n) { c.ReadString(n, ""); }},
        {"WriteBool", [](auto& c, auto& n) { c.WriteBool(n, true); }},
        {"WriteInteger", [](auto& c, auto& n) { c.WriteInteger(n, 1); }},
        {"WriteString", [](auto& c, auto& n) { c.WriteString(n, "x"); }},
    };
    for (const auto& nome : nomes) {
        for (const auto& [opName, op] : ops) {
            try {
                op(cfg, nome);
                ADD_FAILURE() << opName << " accepted \"" << nome << "\"";
            } catch (const brevanto::EAssertionFailed& e) {
                // rfind with start 0 can match only at the beginning, so a result of 0 means the
                // message starts with this text. The line number that follows is left out of the
                // comparison, as it moves with edits to the source.
                EXPECT_EQ(std::string(e.Message()).rfind("Nome da propriedade inválido (uLocalConfig.cpp, line ", 0),
                          0u)
                    << e.Message();
                EXPECT_STREQ(e.ClassName(), "EAssertionFailed");
            }
        }
    }
    EXPECT_FALSE(Existe()) << "a refused write must not create the file";
}

TEST_F(LocalConfigTest, UnregisteredNamesFailForNumbersAndGiveEmptyText) {
    Escrever("[Miscelaneas]\r\nNaoRegistrado=1\r\nBancoPadrao=341\r\n");
    TLocalConfig cfg(Arquivo());
    // The registered default is needed as a number here; an unregistered name has none, so both
    // calls throw even though the file holds a usable 1.
    EXPECT_THROW(cfg.GetBool("Miscelaneas.NaoRegistrado"), rtl::EConvertError);
    EXPECT_THROW(cfg.GetInteger("Miscelaneas.NaoRegistrado"), rtl::EConvertError);
    // The registered default is looked up before the name is split.
    EXPECT_THROW(cfg.GetBool("Dispositivos"), rtl::EConvertError);
    // Text needs no conversion, so a missing default does no harm: the file's value is returned
    // when there is one, and an empty string when there is not.
    EXPECT_EQ(cfg.GetString("Miscelaneas.NaoRegistrado"), "1");
    EXPECT_EQ(cfg.GetString("Miscelaneas.Ausente"), "");
    EXPECT_EQ(cfg.BancoPadrao(), "341");
}

// ---- writes ---------------------------------------------------------------------------

TEST_F(LocalConfigTest, WritesCreateTheFileAndRoundTrip) {
    TLocalConfig cfg(Arquivo());
    cfg.WriteBool("Miscelaneas.AgrupaProdAuto", false);
    EXPECT_TRUE(Existe());
    cfg.WriteBool("Miscelaneas.EntregaDomicilio", true);
    cfg.WriteInteger("Estacao.ID", -7);
    cfg.WriteString("Transaction.Params", "read_committed");
    cfg.WriteString("Miscelaneas.BancoPadrao", "");
    // Stored as 1,5, with the comma the float reader expects; with a dot it would read back as the
    // default 0.3.
    cfg.SetEtiquetaCPULeft(1.5);
    cfg.SetIndiceCampoPesquisaProduto(3);

    // Sections stand in the order of their first write, and so do the keys inside each section.
    // Etiqueta_CPU_Left and IndiceCampoPesquisaProduto were written last, after Estacao and
    // Transaction, yet join the existing Miscelaneas block. Booleans become 0 or 1, and an empty
    // text still gets its line.
    EXPECT_EQ(Ler(),
              "[Miscelaneas]\r\nAgrupaProdAuto=0\r\nEntregaDomicilio=1\r\nBancoPadrao=\r\nEtiqueta_CPU_Left=1,5\r\n"
              "IndiceCampoPesquisaProduto=3\r\n"
              "[Estacao]\r\nID=-7\r\n"
              "[Transaction]\r\nParams=read_committed\r\n");

    EXPECT_FALSE(cfg.AgrupaProdAuto());
    EXPECT_TRUE(cfg.EntregaDomicilio());
    EXPECT_EQ(cfg.EstacaoID(), -7);
    EXPECT_EQ(cfg.TransactionParams(), "read_committed");
    // The key is present with nothing after the equals sign, so the fallback "padrao" is not used.
    EXPECT_EQ(cfg.ReadString("Miscelaneas.BancoPadrao", "padrao"), "");
    EXPECT_DOUBLE_EQ(cfg.EtiquetaCPULeft(), 1.5);
    EXPECT_EQ(cfg.IndiceCampoPesquisaProduto(), 3);
}

TEST_F(LocalConfigTest, WritesKeepTheSpellingOfExistingSectionsAndKeys) {
    Escrever("; comment\r\n[MISCELANEAS]\r\nagrupaprodauto=1\r\nOutra=x\r\n");
    TLocalConfig cfg(Arquivo());
    // Section and key are matched without regard to case and only the value is replaced, so the
    // comment line, the other key and the spelling on disk stay as they were.
    cfg.WriteBool("Miscelaneas.AgrupaProdAuto", false);
    EXPECT_EQ(Ler(), "; comment\r\n[MISCELANEAS]\r\nagrupaprodauto=0\r\nOutra=x\r\n");
}

// ---- printer settings -------------------------------------------------------------------

struct FullPrinterCase {
    // get returns a reference, not a copy, so the setters called on it act on the settings that
    // belong to cfg.
    const char* section;
    std::function<brevanto::TCustomImpressoraBobinaConfig&(TLocalConfig&)> get;
};

TEST_F(LocalConfigTest, ReceiptPrinterSettingsUseTheirSections) {
    const std::vector<FullPrinterCase> cases = {
        {"ImpressoraOrcamento", [](auto& c) -> auto& {return c.ImpressoraOrcamentoConfig();
}
}  // namespace
, {"ImpressoraRoderad", [](auto& c) -> auto& {return c.ImpressoraDAVConfig();
}
}
, {"ImpressoraPreVenda", [](auto& c) -> auto& {return c.ImpressoraPreVendaConfig();
}
}
, {"ImpressoraRomaneioSep", [](auto& c) -> auto& {return c.ImpressoraRomaneioSepConfig();
}
}
, {"ImpressoraComprovanteCredito", [](auto& c) -> auto& {return c.ImpressoraComprovanteCreditoConfig();
}
}
, {"ImpressoraCarne", [](auto& c) -> auto& {return c.ImpressoraCarneConfig();
}
}
, {"ImpressoraServiceOS", [](auto& c) -> auto& {return c.ImpressoraServiceOSConfig();
}
}
, {"ImpressoraServiceOrcamento", [](auto& c) -> auto& {return c.ImpressoraServiceOrcamentosConfig();
}
}
, {"ImpressoraServiceOSTecnicaBobina", [](auto& c) -> auto& {return c.ImpressoraServiceOSTecnicaBobinaConfig();
}
}
, {"ImpressoraPedidoCompra", [](auto& c) -> auto& {return c.ImpressoraPedidoCompraConfig();
}
}
,
}
;
for (const auto& c : cases) {
    // Without this, the section written in the turn before would still be in the file, and the
    // exact comparison at the end of the loop would fail.
    std::filesystem::remove(Arquivo());
    TLocalConfig cfg(Arquivo());
    auto& p = c.get(cfg);
    EXPECT_EQ(p.Secao(), c.section);
    // defaults
    EXPECT_EQ(p.Velocidade(), "9600") << c.section;
    EXPECT_EQ(p.NomeImpPadrao(), "") << c.section;
    EXPECT_EQ(p.TipoComunicacao(), 0) << c.section;
    EXPECT_EQ(p.Modelo(), 0) << c.section;
    EXPECT_EQ(p.Porta(), "") << c.section;
    EXPECT_TRUE(p.AtivarGuilhotina()) << c.section;
    EXPECT_TRUE(p.PreVisualizar()) << c.section;
    EXPECT_EQ(p.QtdeLinhasAvancar(), 5) << c.section;
    EXPECT_EQ(p.QtdeVias(), 1) << c.section;
    // setters write the same keys the getters read
    p.SetVelocidade("115200");
    p.SetNomeImpPadrao("Bobina 1");
    p.SetTipoComunicacao(2);
    p.SetModelo(-1);
    p.SetPorta("/dev/ttyS0");
    p.SetAtivarGuilhotina(false);
    p.SetPreVisualizar(false);
    p.SetQtdeLinhasAvancar(8);
    p.SetQtdeVias(2);
    EXPECT_EQ(p.Velocidade(), "115200") << c.section;
    EXPECT_EQ(p.NomeImpPadrao(), "Bobina 1") << c.section;
    EXPECT_EQ(p.TipoComunicacao(), 2) << c.section;
    EXPECT_EQ(p.Modelo(), -1) << c.section;
    EXPECT_EQ(p.Porta(), "/dev/ttyS0") << c.section;
    EXPECT_FALSE(p.AtivarGuilhotina()) << c.section;
    EXPECT_FALSE(p.PreVisualizar()) << c.section;
    EXPECT_EQ(p.QtdeLinhasAvancar(), 8) << c.section;
    EXPECT_EQ(p.QtdeVias(), 2) << c.section;
    // everything in one section of that name, with the documented keys
    const std::string expected = std::string("[") + c.section +
                                 "]\r\nVelocidade=115200\r\nNome_Imp_Padrao=Bobina 1\r\nTipo_Comunicacao=2\r\n"
                                 "Modelo=-1\r\nPorta=/dev/ttyS0\r\nAtivarGuilhotina=0\r\nPreVisualizar=0\r\n"
                                 "QtdeLinhasAvancar=8\r\nQtdeVias=2\r\n";
    EXPECT_EQ(Ler(), expected) << c.section;
}
}

TEST_F(LocalConfigTest, ServiceOrderModelIsReadFromTheSectionWhateverItsSpelling) {
    Escrever("[ImpressoraServiceOs]\r\nModelo=3\r\n");
    TLocalConfig cfg(Arquivo());
    // The getter's section is ImpressoraServiceOS but the file spells it ImpressoraServiceOs; the
    // read and the writes below must settle on that block and not open a second one.
    EXPECT_EQ(cfg.ImpressoraServiceOSConfig().Modelo(), 3);
    cfg.ImpressoraServiceOSConfig().SetModelo(2);
    // QtdeVias is not in the file yet, so it is added at the end of the section, while Modelo
    // keeps its place and changes from 3 to 2.
    cfg.ImpressoraServiceOSConfig().SetQtdeVias(4);
    EXPECT_EQ(Ler(), "[ImpressoraServiceOs]\r\nModelo=2\r\nQtdeVias=4\r\n");
}

// Typed to TCustomImpressoraConfig, through which the loop below uses just the printer name and
// the preview switch.
struct ShortPrinterCase {
    const char* section;
    std::function<brevanto::TCustomImpressoraConfig&(TLocalConfig&)> get;
};

TEST_F(LocalConfigTest, PagePrinterSettingsUseTheirSections) {
    const std::vector<ShortPrinterCase> cases = {
        {"ImpressoraRelatorios", [](auto& c) -> auto& {return c.ImpressoraRelatoriosConfig();
}
}
, {"ImpressoraBoletos", [](auto& c) -> auto& {return c.ImpressoraBloquetosConfig();
}
}
, {"ImpressoraEtiquetaCodBarra", [](auto& c) -> auto& {return c.ImpressoraEtiquetaCodBarraConfig();
}
}
, {"ImpressoraComandas", [](auto& c) -> auto& {return c.ImpressoraComandasConfig();
}
}
, {"ImpressoraOrcamentoPdfEmail", [](auto& c) -> auto& {return c.ImpressoraOrcamentoPdfEmailConfig();
}
}
, {"ImpressoraRoderadPdfEmail", [](auto& c) -> auto& {return c.ImpressoraDAVPdfEmailConfig();
}
}
, {"ImpressoraPreVendaPdfEmail", [](auto& c) -> auto& {return c.ImpressoraPreVendaPdfEmailConfig();
}
}
, {"ImpressoraServiceOSPdfEmail", [](auto& c) -> auto& {return c.ImpressoraServiceOSPdfEmailConfig();
}
}
, {"ImpressoraServiceOrcamentoPdfEmail", [](auto& c) -> auto& {return c.ImpressoraServiceOrcamentosPdfEmailConfig();
}
}
,
}
;
for (const auto& c : cases) {
    // Each section starts without a file, so its defaults show and the final text holds these two
    // keys alone.
    std::filesystem::remove(Arquivo());
    TLocalConfig cfg(Arquivo());
    auto& p = c.get(cfg);
    EXPECT_EQ(p.NomeImpPadrao(), "") << c.section;
    EXPECT_TRUE(p.PreVisualizar()) << c.section;
    p.SetNomeImpPadrao("Laser");
    p.SetPreVisualizar(false);
    EXPECT_EQ(p.NomeImpPadrao(), "Laser") << c.section;
    EXPECT_FALSE(p.PreVisualizar()) << c.section;
    EXPECT_EQ(Ler(), std::string("[") + c.section + "]\r\nNome_Imp_Padrao=Laser\r\nPreVisualizar=0\r\n");
}
}

TEST_F(LocalConfigTest, PickingListPrinterFallsBackToTheGeneralPrinterName) {
    Escrever("[Impressoras]\r\nRomaneioSeparacao=Expedicao\r\n");
    TLocalConfig cfg(Arquivo());
    EXPECT_EQ(cfg.ImpressoraRomaneioSepConfig().NomeImpPadrao(), "Expedicao");
    EXPECT_EQ(cfg.ImpressoraDAVConfig().NomeImpPadrao(), "") << "only the picking list falls back";
    // Storing an empty name creates the key in the printer's own section. From then on the key's
    // presence, not its content, decides against the fallback, so Expedicao is no longer returned.
    cfg.ImpressoraRomaneioSepConfig().SetNomeImpPadrao("");
    EXPECT_EQ(cfg.ImpressoraRomaneioSepConfig().NomeImpPadrao(), "") << "a present empty name stays empty";
}

// ---- the single instance --------------------------------------------------------------

TEST_F(LocalConfigTest, LocalConfigIsMadeOnceOnTheConfiguredFile) {
    // The path is a global that outlives this test, so it is saved here and put back at the end.
    const std::string anterior = brevanto::ArquivoConfigLocal;
    // An instance made earlier would be kept with its old path, so it is released before the path
    // is changed.
    brevanto::LiberarLocalConfig();
    Escrever("[Estacao]\r\nID=9\r\n");
    brevanto::ArquivoConfigLocal = Arquivo();
    auto& a = brevanto::LocalConfig();
    EXPECT_EQ(a.Arquivo(), Arquivo());
    EXPECT_EQ(a.EstacaoID(), 9);
    brevanto::ArquivoConfigLocal = dir_.File("outro.ini");
    EXPECT_EQ(&brevanto::LocalConfig(), &a) << "never replaced while it lives";
    // From here on the reference a must not be used: its instance has been released, and the next
    // LocalConfig call makes a new one from the path set above.
    brevanto::LiberarLocalConfig();
    EXPECT_EQ(brevanto::LocalConfig().Arquivo(), dir_.File("outro.ini"));
    // Released once more, so that the next caller gets an instance on the restored path and not
    // one in the temporary directory, which is deleted with the fixture.
    brevanto::LiberarLocalConfig();
    brevanto::ArquivoConfigLocal = anterior;
}

}  // namespace
