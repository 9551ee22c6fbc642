// The layering check (scripts/check-layers) on small trees made for each
// case: which units it finds including each other across the whole tree, and
// which order units read the business layer's process-wide objects, and
// which functions write an order's status without asking the gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/PastaTemporaria.h"
#include "support/ShellOutput.h"

namespace {

// A tree with the folders the order program's rules read (empty) and the
// files of one case.
class Arvore {
public:
    // Keys are paths relative to the tree's root and values are whole file contents. The folders
    // come first, so a case about includes alone still gives the check the layout it reads.
    explicit Arvore(const std::map<std::string, std::string>& arquivos) {
        for (const char* pasta : {"pedido", "impressoras", "relatorios", "documentos", "janela", "principal"})
            std::filesystem::create_directories(pasta_.Caminho() / "src/roderad" / pasta);
        std::filesystem::create_directories(pasta_.Caminho() / "src/brevanto/impressao");
        pasta_.Escrever(arquivos);
    }

    // What the check writes about the tree.
    std::string Verificar() const {
        // The script comes from the source tree and gets the made tree as its argument, so the
        // real sources are not what it examines. Standard error is joined to the output, which
        // lets the test see a Python traceback. Only the text comes back, not the exit status, so
        // a case must judge by the messages.
        return testsupport::ShellOutput(std::string(RODERAD_PYTHON) + " " + RODERAD_FONTES + "/scripts/check-layers " +
                                        pasta_.Caminho().string() + " 2>&1");
    }

private:
    // Owned by the tree object, so Verificar has files to read only while that object lives.
    testsupport::PastaTemporaria pasta_;
};

// Two libraries: lib/a spells its headers "a/<name>.h" from its own folder
// (headers in lib/a/a/), src/b spells them "bee/<name>.h" (INCLUDE_AS).
const std::map<std::string, std::string> kBibliotecas = {
    {"lib/a/CMakeLists.txt", "ov_add_library(ov_a SOURCES a/X.cpp)\n"},
    {"src/b/CMakeLists.txt", "ov_add_library(ov_b\n  SOURCES Y.cpp\n  INCLUDE_AS bee PUBLIC_LIBS ov_a)\n"},
};

// One row of the table: the files to write, the lines the check must print and the texts it must
// not print. A row with an empty relata proves only an absence, so it relies on the script having
// run to its end.
struct Caso {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest requires.
    const char* nome;
    std::map<std::string, std::string> arquivos;
    // Ends of output lines, without the line break, which the test adds. The unit names of a
    // circle are listed in full and in the order expected in the message.
    std::vector<std::string> relata;
    // Fragments that may appear nowhere in the output. A short one covers more: "F writes" rules
    // out a report on F whatever its line number.
    std::vector<std::string> naoRelata;
};

// Carries no state; it only lets each row of kCasos run as a test of its own, with its own tree.
class CheckLayersTest : public ::testing::TestWithParam<Caso> {};

// Runs for every row, not just those about includes: the rows on process-wide objects, number
// validators and status writes differ only in their files and expected texts.
TEST_P(CheckLayersTest, NamesTheUnitsThatIncludeEachOther) {
    const Caso& caso = GetParam();
    std::map<std::string, std::string> arquivos = kBibliotecas;
    // insert keeps a key that is already there, so a case adds files to the two libraries but
    // cannot replace their CMakeLists.txt.
    arquivos.insert(caso.arquivos.begin(), caso.arquivos.end());
    // The temporary tree lives until the end of this statement, long enough for the script to read
    // it, and the returned text does not depend on it.
    const std::string saida = Arvore(arquivos).Verificar();
    // The added line break ties the match to the end of the line: a circle reported as "lib/a/a/X,
    // src/b/Y, src/b/Z" would not satisfy a case that expects only the first two.
    for (const std::string& linha : caso.relata) EXPECT_NE(saida.find(linha + "\n"), std::string::npos) << saida;
    for (const std::string& texto : caso.naoRelata) EXPECT_EQ(saida.find(texto), std::string::npos) << saida;
    // A script that crashed would print none of the unwanted texts, and the rows that expect only
    // silence would pass without this check.
    EXPECT_EQ(saida.find("Traceback"), std::string::npos) << saida;
}

const Caso kCasos[] = {
    Caso{"ThroughTheIncludeRootsOfTwoLibraries",
         {{"lib/a/a/X.h", ""},
          {"lib/a/a/X.cpp", "#include \"a/X.h\"\n#include \"bee/Y.h\"\n"},
          {"src/b/Y.h", ""},
          {"src/b/Y.cpp", "#include \"Y.h\"\n#include <a/X.h>\n"}},
         {"units that include each other: lib/a/a/X, src/b/Y"},
         {}},
    Caso{"ThroughAThirdUnit",
         {{"src/b/A.h", "#include \"B.h\"\n"},
          {"src/b/B.h", ""},
          {"src/b/B.cpp", "#include \"B.h\"\n#include \"C.h\"\n"},
          {"src/b/C.h", ""},
          {"src/b/C.cpp", "#include \"bee/A.h\"\n"}},
         {"units that include each other: src/b/A, src/b/B, src/b/C"},
         {}},
    Caso{"OneWayIsNoCircle",
         {{"lib/a/a/X.h", ""},
          {"lib/a/a/X.cpp", "#include \"a/X.h\"\n"},
          {"src/b/Y.h", "#include \"a/X.h\"\n"},
          {"src/b/Y.cpp", "#include \"Y.h\"\n#include \"a/X.h\"\n"}},
         {},
         {"units that include each other"}},
    Caso{"APrivateHeaderIsPartOfItsUnit",
         {{"lib/a/a/X.h", ""},
          {"lib/a/a/X_p.h", "#include \"a/X.h\"\n"},
          {"lib/a/a/X.cpp", "#include \"a/X.h\"\n#include \"a/X_p.h\"\n"},
          {"lib/a/a/XParte.cpp", "#include \"a/X.h\"\n#include \"a/X_p.h\"\n"}},
         {},
         {"units that include each other"}},
    Caso{"IncludesOutsideTheTreeAreLeftOut",
         {{"src/b/Y.h", "#include <vector>\n#include \"Z.h\"\n"}, {"src/b/Y.cpp", "#include \"Y.h\"\n"}},
         {},
         {"units that include each other"}},
    Caso{"AnOrderUnitReadingTheProcessWideObjects",
         {{"src/roderad/documentos/uX.cpp",
           "int F() { return brevanto::Config ? brevanto::Config->Cod() : brevanto::Usuarios->Cod(); }\n"}},
         {"src/roderad/documentos/uX.cpp: reads the process-wide brevanto::Config: take it from the context the "
          "caller hands in (TContextoPrograma)",
          "src/roderad/documentos/uX.cpp: reads the process-wide brevanto::Usuarios: take it from the context the "
          "caller hands in (TContextoPrograma)"},
         {}},
    Caso{"TheContextsObjectsAndCommentsAreNoRead",
         {{"src/roderad/documentos/uX.cpp",
           "// once read from brevanto::Config\nvoid F(brevanto::TConfig* config, brevanto::TConnection& c);\n"}},
         {},
         {"reads the process-wide"}},
    Caso{"ANumberValidatorOutsideTheOneRule",
         {{"src/b/Caixas.cpp",
           "void F(QLineEdit* e) {\n"
           "    e->setValidator(new QRegularExpressionValidator(QRegularExpression(\"[0-9]{0,9}\"), e));\n"
           "    e->setValidator(new QIntValidator(0, 99, e));\n"
           "    AplicarFiltro(e, TFiltroTecla::Percentual);\n"
           "}\n"}},
         {"src/b/Caixas.cpp:2: a number validator or key filter outside the one rule "
          "(QRegularExpressionValidator(QRegularExpression(\"[0-9]{0,9}\"): use ui::SomenteNumeros, or ui::CaixaCodigo "
          "for a code",
          "src/b/Caixas.cpp:3: a number validator or key filter outside the one rule (QIntValidator): use "
          "ui::SomenteNumeros, or ui::CaixaCodigo for a code",
          "src/b/Caixas.cpp:4: a number validator or key filter outside the one rule (TFiltroTecla::Percentual): use "
          "ui::SomenteNumeros, or ui::CaixaCodigo for a code"},
         {}},
    Caso{"TextValidatorsAndTheRulesOwnAreNoNumberValidators",
         {{"src/b/Caixas.cpp",
           "// a QIntValidator was here\n"
           "void F(QLineEdit* e) {\n"
           "    e->setValidator(new QRegularExpressionValidator(QRegularExpression(\"[-./0-9A-Za-z]*\"), e));\n"
           "}\n"},
          {"lib/platform/ui/ui/LimiteCaixa.cpp", "class TValidadorNumero final : public QIntValidator {};\n"}},
         {},
         {"outside the one rule"}},
    Caso{
        "AStatusWriteThatDoesNotAskTheGate",
        {{"src/b/Z.cpp", "void F() {\n    Run(\"update pedidos \"\n        \"set status = 'C' where id = :id\");\n}\n"},
         {"src/b/W.cpp", "void G(TRoderad& pedido) { pedido.SetStatus(\"A\"); }\n"}},
        {"src/b/Z.cpp:2: F writes an order's status without asking the gate (uPortaoPedido's ExigirEtapa in the "
         "same function)",
         "src/b/W.cpp:1: G writes an order's status without asking the gate (uPortaoPedido's ExigirEtapa in the "
         "same function)"},
        {}},
    Caso{"AStatusWriteThatAsksTheGate",
         {{"src/b/Z.cpp",
           "void F() {\n    ExigirEtapa(TEtapaPedido::Cancelar, id, banco, tx);\n    Run(\"update roderad r set "
           "r.status = 'C' where id = :id\");\n}\n"},
          {"src/b/U.cpp",
           "void TX::G(int id, const Params& p = {}) {\n    auto gravar = [&] { Run(\"update pedidos set modify = 1, "
           "status = 'C' where id = :id\"); };\n    ExigirEtapa(TEtapaPedido::Cancelar, id, banco, tx);\n"
           "    gravar();\n}\n"},
          {"src/b/V.cpp", "void H() { Run(\"update pedidos set limpresso = 'T' where status = 'P'\"); }\n"}},
         {},
         {"without asking the gate", "outside any function"}},
    // A unit that asks the gate in one function and writes the status in
    // others: each of those is named, with its line.
    Caso{"AStatusWriteInAFunctionOfAUnitThatAsksTheGateElsewhere",
         {{"src/b/Z.cpp",
           "void F(int id) {\n"
           "    ExigirEtapa(TEtapaPedido::Cancelar, id, banco, tx);\n"
           "    Run(\"update roderad set modify = 1 where id = :id\");\n"
           "}\n"
           "\n"
           "void G(int id) {\n"
           "    Run(\"update pedidos p set p.modify = p.modify + 1, \"\n"
           "        \"p.status = 'C' where id = :id\");\n"
           "}\n"
           "void H(TRoderad& pedido) { if (id) { pedido.SetStatus(\"A\"); } }\n"
           "void TBaseRoderad::Trocar() { ConsultarEtapa(TEtapaPedido::Cancelar, 1, b, t); TrocarStatus(\"A\", "
           "\"C\"); }\n"
           "const char* kSql = \"update roderad set status = 'B' where id = :id\";\n"}},
         {"src/b/Z.cpp:7: G writes an order's status without asking the gate (uPortaoPedido's ExigirEtapa in the "
          "same function)",
          "src/b/Z.cpp:10: H writes an order's status without asking the gate (uPortaoPedido's ExigirEtapa in the "
          "same function)",
          "src/b/Z.cpp:11: TBaseRoderad::Trocar writes an order's status without asking the gate (uPortaoPedido's "
          "ExigirEtapa in the same function)",
          "src/b/Z.cpp:12: an order's status written outside any function: write it in the step, which asks the "
          "gate (uPortaoPedido's ExigirEtapa)"},
         {"F writes"}},
    // The row's own status setter writes without the gate by name; one named
    // there that no longer writes is reported.
    Caso{"TheNamedSettersOfTheRowsStatus",
         {{"src/brevanto/dmBaseRoderad.cpp",
           "void TBaseRoderad::AlterarStatus(const std::string& s) {\n    qryDados.Edit();\n    SetStatus(s);\n}\n"}},
         {"src/brevanto/dmBaseRoderad.cpp: TBaseRoderad::TrocarStatus writes no order's status: take it out of "
          "ESCRITAS_SEM_PORTA"},
         {"AlterarStatus"}},
};

// The generator names each test after its row instead of its index, so a failure reads
// Casos/CheckLayersTest.NamesTheUnitsThatIncludeEachOther/OneWayIsNoCircle and stays the same when
// rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Casos, CheckLayersTest, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& caso) { return std::string(caso.param.nome); });

}  // namespace
