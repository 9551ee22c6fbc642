// The English texts of the run-time and data layers, raised by the layers
// themselves, reach a box in Portuguese; every other text passes unchanged.
#include "ui/MensagensEquipe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/ClientDataSet.h"
#include "db/DatabaseError.h"
#include "db/Field.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"
#include "support/ui/PalavrasIngles.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DialogService.h"

namespace {

// Runs f and returns the text of the exception it raises, so each case tests the wording the layer
// really produces instead of a copy typed here. Only exceptions derived from std::exception are
// caught; another type would leave this helper and end the running test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        // The text is copied into the returned string before the handler ends, since the pointer
        // from what() need not outlive the exception.
        return e.what();
    }
    // Reached only when f returns normally. The failure is recorded without stopping, and the
    // caller gets an empty string.
    ADD_FAILURE() << "no error raised";
    return {};
}

// Builds a fresh in-memory dataset for a single case and hands ownership to the caller, so a state
// changed by one case (read-only, cancelled) cannot reach the next.
std::unique_ptr<db::TClientDataSet> Referencias() {
    auto ds = std::make_unique<db::TClientDataSet>("cdsRefComerciais");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("NOME_EMPRESA", db::ftString, 20);
    ds->AddField("LIMITE_CREDITO", db::ftBCD, 2);
    ds->AddField("CLIENTE_DESDE", db::ftDate);
    ds->AddField("ATIVO", db::ftBoolean);
    ds->CreateDataSet();
    // Labelled fields let the cases prove that a message names the label: 'Limite de Crédito', not
    // LIMITE_CREDITO. ID gets no label, and its messages are expected to show 'ID'.
    ds->FieldByName("LIMITE_CREDITO").SetDisplayLabel("Limite de Crédito");
    ds->FieldByName("NOME_EMPRESA").SetRequired(true);
    ds->FieldByName("NOME_EMPRESA").SetDisplayLabel("Nome");
    // Leaves a new record open and unposted, with the required NOME_EMPRESA still unfilled. The
    // field cases need the open record to get past the editing check, and the "required" case
    // needs the missing name.
    ds->Append();
    return ds;
}

// Each message as the layer raises it, and what staff read (empty: only that
// it holds no English word).
struct TCaso {
    const char* nome;
    std::function<std::string()> mensagem;
    const char* esperado;
};

TEST(MensagensEquipe, EveryEnglishTextOfTheLayersReachesABoxInPortuguese) {
    // Cases that call the layers catch a change of wording there; cases that return a literal
    // stand for texts that are not raised here, such as those of the database server, and must be
    // kept in step by hand.
    const TCaso casos[] = {
        {"float", [] { return Erro([] { rtl::StrToFloat("abc"); }); }, "'abc' não é um número válido"},
        {"integer", [] { return Erro([] { rtl::StrToInt("1,5"); }); }, "'1,5' não é um número inteiro válido"},
        {"boolean", [] { return Erro([] { rtl::StrToBool("talvez"); }); }, "'talvez' não é um valor válido (Sim/Não)"},
        {"date", [] { return Erro([] { rtl::StrToDate("31/02/2020"); }); }, "'31/02/2020' não é uma data válida"},
        {"time", [] { return Erro([] { rtl::StrToTime("25:00"); }); }, "'25:00' não é uma hora válida"},
        {"date and time", [] { return Erro([] { rtl::StrToDateTime("31/02/2020 10:00"); }); },
         "'31/02/2020 10:00' não é uma data e hora válida"},
        {"encode", [] { return Erro([] { rtl::EncodeDate(2020, 2, 31); }); }, "Data inválida"},
        {"variant text", [] { return Erro([] { rtl::Variant(std::string("12a")).AsInteger(); }); },
         "'12a' não é um número inteiro válido"},
        {"variant type", [] { return std::string("Could not convert variant of type (Date) into type (Boolean)"); },
         "O valor informado não é do tipo que o campo aceita"},
        {"money field",
         [] {
             auto ds = Referencias();
             return Erro([&] { ds->FieldByName("LIMITE_CREDITO").SetAsString("1.234,56x"); });
         },
         "'1.234,56x' não é um número válido para o campo 'Limite de Crédito'"},
        {"date field",
         [] {
             auto ds = Referencias();
             return Erro([&] { ds->FieldByName("CLIENTE_DESDE").SetAsString("31/02/2020"); });
         },
         ""},
        {"integer field",
         [] {
             auto ds = Referencias();
             return Erro([&] { ds->FieldByName("ID").SetAsString("abc"); });
         },
         "'abc' não é um número inteiro válido para o campo 'ID'"},
        {"boolean field",
         [] {
             auto ds = Referencias();
             return Erro([&] { ds->FieldByName("ATIVO").SetAsString("talvez"); });
         },
         ""},
        {"required",
         [] {
             auto ds = Referencias();
             // Posting with NOME_EMPRESA never assigned raises the required-field error, which
             // names the field by its label, 'Nome'.
             return Erro([&] { ds->Post(); });
         },
         "O campo 'Nome' deve ser preenchido"},
        {"read-only field",
         [] {
             auto ds = Referencias();
             // The record is still open for editing, so the refusal comes from the field's own
             // flag and not from the dataset's state.
             ds->FieldByName("ID").SetReadOnly(true);
             return Erro([&] { ds->FieldByName("ID").SetAsInteger(3); });
         },
         "O campo 'ID' não pode ser alterado"},
        {"not editing",
         [] {
             auto ds = Referencias();
             // Cancel gives up the appended record; the same assignment to ID then fails because
             // of the dataset's state.
             ds->Cancel();
             return Erro([&] { ds->FieldByName("ID").SetAsInteger(3); });
         },
         "O registro não está em edição"},
        {"unknown field",
         [] {
             auto ds = Referencias();
             return Erro([&] { ds->FieldByName("QRYANEXOS"); });
         },
         "Campo 'QRYANEXOS' não encontrado"},
        {"update failed", [] { return std::string(db::EUpdateFailed().what()); }, ""},
        {"changed by another user", [] { return std::string("Record not found or changed by another user"); }, ""},
        {"record not found", [] { return std::string("cdsPessoas: Record not found"); }, "Registro não encontrado"},
        {"string list",
         [] {
             return Erro([] {
                 // The list is empty, so index 3 is out of range.
                 rtl::TStringList l;
                 (void)l[3];
             });
         },
         ""},
        {"primary key",
         [] {
             // The Portuguese prefix before the colon has to survive while the server's part after
             // it is replaced; the constraint, table and key value are dropped.
             return std::string(
                 "Erro aplicando alterações: violation of PRIMARY or UNIQUE KEY constraint \"PK_CLIENTE\" on table "
                 "\"CLIENTE\"\nProblematic key value is (\"ACODCLIENTE\" = 10)");
         },
         "Erro aplicando alterações: Já existe um registro com o mesmo código ou com os mesmos dados que não podem se "
         "repetir; este registro não foi gravado"},
        {"truncation",
         [] {
             // Shares its first line with the division case below, so that line alone cannot
             // select the translation. Here the second line, about right truncation, decides.
             return std::string(
                 "arithmetic exception, numeric overflow, or string truncation\nstring right truncation\nexpected "
                 "length 20, actual 60");
         },
         "Um valor informado é maior do que o campo aceita; nada foi gravado"},
        {"division by zero",
         [] {
             // Same first line as the truncation case, but the divide by zero on the second line
             // must win over the "too long" sentence.
             return std::string(
                 "arithmetic exception, numeric overflow, or string truncation\nInteger divide by zero.  The code "
                 "attempted to divide an integer value by an integer divisor of zero.");
         },
         "Divisão por zero num cálculo; a operação não foi feita"},
        {"conflict",
         [] {
             return std::string(
                 "deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 1234");
         },
         "O registro está sendo alterado em outra estação ao mesmo tempo; tente novamente"},
        {"foreign key",
         [] {
             return std::string(
                 "violation of FOREIGN KEY constraint \"FK_X\" on table \"ITEMSPEDIDO\"\nForeign key reference "
                 "target does not exist");
         },
         ""},
        {"unknown table",
         [] {
             // Of the details, only the table name is carried into the sentence; the error code
             // and the position are left out.
             return std::string(
                 "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nTABELA_QUE_NAO_EXISTE\nAt line 1, column "
                 "15");
         },
         "Erro interno do programa no comando enviado ao banco de dados (tabela desconhecida: "
         "TABELA_QUE_NAO_EXISTE)"},
        {"connection", [] { return std::string("Error reading data from the connection."); }, ""},
        {"our own exception",
         [] {
             // A message raised by the database's own code is already Portuguese, so only its
             // wrapping goes: the exception number, its name and the trigger position.
             return std::string(
                 "exception 3\nE_ESTOQUE\nEstoque insuficiente para o produto 000116\nAt trigger "
                 "'TRG_ITEMS' line: 12, col: 5");
         },
         "Estoque insuficiente para o produto 000116"},
        {"file", [] { return std::string("Cannot open file \"/tmp/x.ini\". No such file or directory"); },
         "Não foi possível abrir o arquivo \"/tmp/x.ini\""},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string original = c.mensagem();
        // Guards against an empty proof: if the word list knew no word of the original, the check
        // on the translated text would pass without any translation. A failure here ends the whole
        // test, so later cases do not run.
        ASSERT_FALSE(ui::test::PalavrasInglesas(original).empty()) << "the layer's own text: " << original;
        const std::string mostrado = ui::TextoParaEquipe(original);
        EXPECT_EQ(ui::test::PalavrasInglesas(mostrado), std::vector<std::string>{}) << mostrado;
        // An empty expected text starts with the terminator and skips the exact comparison.
        if (*c.esperado) {
            EXPECT_EQ(mostrado, c.esperado);
        }
    }
}

TEST(MensagensEquipe, PortugueseTextsPassUnchanged) {
    // "Data inválida" is also the translation expected for the encode case, so a text translated
    // once must survive a second pass. The empty string must stay empty.
    for (const char* t : {"CNPJ inválido", "Data inválida", "Quer substituir o registro atual?",
                          "O orçamento Nº 22 já foi aprovado em outra estação.", "Cliente: 10 - ANA LIMA", ""}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(ui::TextoParaEquipe(t), t);
    }
}

// The error box of the application-wide handler and any box of the dialog
// service show the Portuguese sentence; the exception keeps its own text.
TEST(MensagensEquipe, TheErrorBoxAndTheDialogServiceShowThePortugueseSentence) {
    ui::test::ScriptedDialogs dialogos;
    // The expected boxes are set up before either is shown. The first sentence ends in a full stop
    // that the table's translation lacks, while the second, shown through ShowMessageBox, has
    // none.
    dialogos.ExpectMessage(ui::MsgIcon::Error, ui::ApplicationTitle(), "'abc' não é um número válido.")
        .ExpectMessage(ui::MsgIcon::Error, "Erro aplicando alterações",
                       "O registro foi excluído ou alterado em outra estação enquanto estava aberto aqui; abra-o de "
                       "novo e refaça a alteração");
    const db::EUpdateFailed falha;
    try {
        rtl::StrToFloat("abc");
    } catch (const std::exception& e) {
        // Checked before the box is shown: the exception still carries the English text, so
        // translation belongs to the display step.
        EXPECT_EQ(std::string(e.what()), "'abc' is not a valid floating point value");
        ui::ShowExceptionBox(e);
    }
    // Pins the full sentence for "Update Failed", which the table above only checks for English
    // words.
    ui::ShowMessageBox(falha.what(), "Erro aplicando alterações", ui::MsgIcon::Error, ui::mbOk);
    // Fails if a scripted box was never shown, for instance when StrToFloat raises nothing.
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(std::string(falha.what()), "Update Failed");
}

}  // namespace
